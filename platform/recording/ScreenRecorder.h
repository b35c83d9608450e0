#pragma once
// The screen recorder: while it records, the screen hands it pictures of the composed screen
// (`appendFrame`) and a worker thread encodes them into a video in the recordings working folder
// (see MediaFolders.h). Stopping gives a preview screen where the user keeps the recording (moved
// to the videos folder) or discards it (removed).
//
// Completions run on the GUI thread, later (never inside the call that asked). A recording that
// cannot start or whose encoder fails leaves no file behind.
#include "platform/system/AlertPresenter.h"
#include "platform/system/PlatformError.h"
#include <QImage>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvo {

class RecordingPreviewViewController;
class SerialQueue;
class VideoEncoder;

inline constexpr const char* kScreenRecorderErrorDomain = "tarvo.screenrecorder";

enum ScreenRecorderErrorCode : int {
    ScreenRecorderErrorUnknown = -5800,
    ScreenRecorderErrorUserDeclined = -5801,
    ScreenRecorderErrorDisabled = -5802,            // recording is switched off on this machine
    ScreenRecorderErrorFailedToStart = -5803,       // the working folder or the encoder cannot be made
    ScreenRecorderErrorRecordingInProgress = -5807, // a start while recording
    ScreenRecorderErrorFailed = -5804,              // the encoder failed during the recording
    ScreenRecorderErrorNotRecording = -5808,        // a stop while not recording
    ScreenRecorderErrorCarPlay = -5813,             // kept for callers that tell it apart; never given here
    ScreenRecorderErrorFailedToSave = -5823,        // keeping: the videos folder cannot be written
};

class ScreenRecorder : public QObject {
    Q_OBJECT
public:
    using StartHandler = std::function<void(const std::optional<PlatformError>& error)>;
    using StopHandler =
        std::function<void(RecordingPreviewViewController* preview, const std::optional<PlatformError>& error)>;

    ScreenRecorder();
    ~ScreenRecorder() override; // a running recording is abandoned (its file removed)

    // The process's recorder.
    static ScreenRecorder& sharedRecorder();

    bool isAvailable() const { return available_; }
    // An unavailable recorder refuses to start (ScreenRecorderErrorDisabled).
    void setAvailable(bool available) { available_ = available; }
    bool isMicrophoneEnabled() const { return microphoneEnabled_; }
    // Recordings have no sound; the setting is kept for callers that ask.
    void setMicrophoneEnabled(bool enabled) { microphoneEnabled_ = enabled; }
    // Frames per second the recording's time base counts in.
    void setFramesPerSecond(int fps) { fps_ = fps; }
    // The size of the video in pixels (pictures of another size are scaled); 780 x 1688 (the phone
    // window at twice its points) until set.
    QSize frameSize() const { return frameSize_; }
    void setFrameSize(QSize size) { frameSize_ = size; }
    // The encoder to use (empty: VideoEncoder's choice); for tests.
    void setCodecName(std::string name) { codecName_ = std::move(name); }

    // Starts a recording: the working file is made and the encoder opened on the worker thread;
    // `handler` gets no error when recording really started. True only while recording.
    void startRecordingWithHandler(StartHandler handler);
    bool isRecording() const { return recording_; }

    // Hands in one picture of the screen (on the GUI thread). Ignored while not recording. The
    // picture's time is the time since the recording started (or `seconds` when given). When the
    // worker falls behind by more than a few frames, frames are skipped rather than queued.
    void appendFrame(const QImage& frame);
    void appendFrame(const QImage& frame, double seconds);

    // Stops: the encoder finishes on the worker thread; `handler` gets the preview screen of the
    // finished recording (owned by whoever presents it), or none and an error.
    void stopRecordingWithHandler(StopHandler handler);

    // Frames encoded / skipped in the current or last recording (skipped: the worker was behind).
    int encodedFrameCount() const;
    int skippedFrameCount() const;

signals:
    // A recording the user asked for failed, said once with what failed: it could not start (the
    // folder cannot be written, the encoder is missing), the encoder failed while recording (a full
    // disk: the recording has ended and its file is gone), or it could not be finished. Refusals
    // (switched off, already recording, not recording) are only the handlers' errors.
    void recordingFailed(const QString& message);

private:
    struct Recording;
    void failRecording(const std::shared_ptr<Recording>& recording, const std::string& message);
    std::shared_ptr<Recording> last_;

    bool available_ = true;
    bool microphoneEnabled_ = false;
    int fps_ = 30;
    QSize frameSize_{780, 1688};
    std::string codecName_;
    bool starting_ = false;
    bool recording_ = false;
    std::shared_ptr<Recording> current_;
    std::shared_ptr<SerialQueue> queue_;
};

// The alert that tells the user a recording failed (`message` as `recordingFailed` gives it).
Alert recordingFailureAlert(const QString& message);

} // namespace tarvo
