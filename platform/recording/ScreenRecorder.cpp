#include "platform/recording/ScreenRecorder.h"
#include "platform/system/SerialQueue.h"
#include "platform/recording/MediaFolders.h"
#include "platform/recording/RecordingFiles.h"
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/recording/VideoEncoder.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/MainThread.h"
#include <QElapsedTimer>
#include <atomic>
#include <unistd.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace tarvo {

namespace {
// Each waiting frame is a window-sized picture. Four ride out the encoder's start (its module and
// codec opening on the worker while the first frames arrive) and a slow frame on a busy machine; with
// two, a recording started under load lost most of its first frames.
constexpr int kMostFramesWaiting = 4;

PlatformError recorderError(int code, std::string message) {
    return PlatformError{kScreenRecorderErrorDomain, code, std::move(message)};
}

// Hands the heap's free pages back to the system: a recording's encoder and its libraries take some
// 40 MiB while it runs, on top of what the screens visited before it left free but resident, and
// give theirs back when it ends.
void returnFreeMemory() {
#if defined(M_TRIM_THRESHOLD)
    malloc_trim(0);
#endif
}
} // namespace

// One recording: touched by the GUI thread (flags, clock) and the worker (encoder).
struct ScreenRecorder::Recording {
    std::filesystem::path file;   // the hidden working file, renamed when finished (worker only)
    std::string stem;             // the name the finished recording gets
    RecordingFileLock lock;       // held while the file is written, then by the preview
    VideoEncoder encoder;         // worker only
    QElapsedTimer clock;          // GUI only
    QImage poster;                // GUI only: the first picture handed in
    double lastSeconds = 0;       // GUI only
    std::atomic<int> waiting = 0; // frames queued for the worker
    std::atomic<int> encoded = 0;
    std::atomic<int> skipped = 0;
    std::atomic<bool> failed = false; // the encoder failed; later frames are ignored
};

ScreenRecorder::ScreenRecorder() : queue_(std::make_shared<SerialQueue>("tarvo.recorder")) {}

ScreenRecorder::~ScreenRecorder() {
    if (current_) {
        auto recording = current_;
        queue_->sync([recording] { recording->encoder.abandon(); });
    }
}

ScreenRecorder& ScreenRecorder::sharedRecorder() {
    static ScreenRecorder recorder;
    return recorder;
}

int ScreenRecorder::encodedFrameCount() const {
    const auto& r = current_ ? current_ : last_;
    return r ? r->encoded.load() : 0;
}

int ScreenRecorder::skippedFrameCount() const {
    const auto& r = current_ ? current_ : last_;
    return r ? r->skipped.load() : 0;
}

void ScreenRecorder::startRecordingWithHandler(StartHandler handler) {
    auto answer = [handler](std::optional<PlatformError> error) {
        runOnMainThread([handler, error] {
            if (handler)
                handler(error);
        });
    };
    if (!available_) {
        answer(recorderError(ScreenRecorderErrorDisabled, "Screen recording is switched off on this computer."));
        return;
    }
    if (recording_ || starting_) {
        answer(recorderError(ScreenRecorderErrorRecordingInProgress, "A screen recording is already running."));
        return;
    }
    starting_ = true;
    auto recording = std::make_shared<Recording>();
    const std::filesystem::path folder = recordingsWorkingDirectory();
    const QSize size = frameSize_;
    VideoEncoder::Options options;
    options.framesPerSecond = fps_;
    options.codecName = codecName_;
    QPointer<ScreenRecorder> self(this);
    queue_->async([self, recording, folder, size, options, handler] {
        returnFreeMemory();
        std::string error;
        bool opened = makePrivateFolder(folder, &error);
        if (opened) {
            // written under a hidden name, renamed to the recording's own name only when complete
            recording->stem = mediaFileStem();
            recording->file = createPartialRecording(folder, recording->stem, &recording->lock, &error);
            opened = !recording->file.empty() && recording->encoder.open(recording->file, size, options, &error);
            if (!opened && !recording->file.empty()) {
                ::unlink(recording->file.c_str());
                recording->lock.release();
            }
        }
        runOnMainThread([self, recording, opened, error, handler] {
            if (!self) {
                return;
            }
            self->starting_ = false;
            if (!opened) {
                emit self->recordingFailed(
                    QStringLiteral("The screen recording could not start. %1").arg(QString::fromStdString(error)));
                if (handler)
                    handler(recorderError(ScreenRecorderErrorFailedToStart, error));
                return;
            }
            recording->clock.start();
            self->current_ = recording;
            self->last_.reset();
            self->recording_ = true;
            if (handler)
                handler(std::nullopt);
        });
    });
}

void ScreenRecorder::appendFrame(const QImage& frame) {
    if (!recording_ || !current_)
        return;
    appendFrame(frame, static_cast<double>(current_->clock.nsecsElapsed()) / 1e9);
}

void ScreenRecorder::appendFrame(const QImage& frame, double seconds) {
    if (!recording_ || !current_ || frame.isNull())
        return;
    const auto recording = current_;
    if (recording->failed)
        return;
    if (recording->poster.isNull())
        recording->poster = frame;
    recording->lastSeconds = std::max(recording->lastSeconds, seconds);
    if (recording->waiting.load() >= kMostFramesWaiting) {
        ++recording->skipped;
        return;
    }
    ++recording->waiting;
    QPointer<ScreenRecorder> self(this);
    queue_->async([self, recording, frame, seconds] {
        --recording->waiting;
        if (recording->failed || !recording->encoder.isOpen())
            return;
        std::string error;
        if (recording->encoder.encode(frame, seconds, &error)) {
            ++recording->encoded;
            return;
        }
        recording->failed = true; // the encoder has removed its file
        runOnMainThread([self, recording, error] {
            if (self)
                self->failRecording(recording, error);
        });
    });
}

void ScreenRecorder::failRecording(const std::shared_ptr<Recording>& recording, const std::string& message) {
    if (recording != current_)
        return;
    recording_ = false;
    last_ = current_;
    current_.reset();
    emit recordingFailed(
        QStringLiteral("The screen recording stopped and was not kept. %1").arg(QString::fromStdString(message)));
}

void ScreenRecorder::stopRecordingWithHandler(StopHandler handler) {
    if (!recording_ || !current_) {
        runOnMainThread([handler] {
            if (handler)
                handler(nullptr, recorderError(ScreenRecorderErrorNotRecording, "No screen recording is running."));
        });
        return;
    }
    auto recording = current_;
    last_ = current_;
    current_.reset();
    recording_ = false;
    QPointer<ScreenRecorder> self(this);
    queue_->async([self, recording, handler] {
        std::string error;
        bool finished = false;
        if (recording->failed)
            error = "The screen recording failed.";
        else
            finished = recording->encoder.finish(&error);
        returnFreeMemory();
        if (finished) {
            // complete: under its own name now (the same folder, so a rename; the lock stays with it)
            const std::filesystem::path partial = recording->file;
            recording->file =
                placeFileWithoutReplacing(partial, partial.parent_path(), recording->stem, ".mp4", &error);
            finished = !recording->file.empty();
            if (!finished) {
                ::unlink(partial.c_str());
                recording->lock.release();
            }
        }
        runOnMainThread([self, recording, handler, finished, error] {
            if (!finished) {
                // a failure while recording has been said already
                if (self && !recording->failed)
                    emit self->recordingFailed(QStringLiteral("The screen recording could not be finished. %1")
                                                   .arg(QString::fromStdString(error)));
                if (handler)
                    handler(nullptr, recorderError(ScreenRecorderErrorFailed, error));
                return;
            }
            auto* preview =
                new RecordingPreviewViewController(recording->file, recording->poster, recording->lastSeconds);
            preview->holdFileLock(std::move(recording->lock));
            if (handler)
                handler(preview, std::nullopt);
            else
                delete preview; // nobody took it: the recording goes with it
        });
    });
}

Alert recordingFailureAlert(const QString& message) {
    Alert alert;
    alert.title = "Recording Failed";
    alert.message = message.toStdString();
    alert.addAction("Okay", AlertActionStyle::Cancel);
    return alert;
}

} // namespace tarvo
