#pragma once
// The preview of a finished screen recording: the recording's first picture, which plays the
// recording when tapped, its length and two buttons, "Discard" (the file is removed) and "Save"
// (the file moves to the videos folder); Esc asks which of the two (or neither) the user wants. A
// failed save shows an alert with the reason and keeps the recording, so the user can try again.
// The delegate is told when the user is done; it dismisses the preview.
#include "platform/system/PlatformError.h"
#include "platform/recording/RecordingFiles.h"
#include "platform/recording/VideoFileReader.h"
#include "platform/ui/ViewController.h"
#include <QElapsedTimer>
#include <QImage>
#include <memory>
#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace tarvo {

class Button;
class RecordingPreviewViewController;

class RecordingPreviewViewControllerDelegate {
public:
    virtual ~RecordingPreviewViewControllerDelegate() = default;
    virtual void previewControllerDidFinish(RecordingPreviewViewController* previewController) = 0;
};

enum class UserInterfaceStyle { Unspecified = 0, Light = 1, Dark = 2 };

class RecordingPreviewViewController : public ViewController {
    Q_OBJECT
public:
    // file: the finished recording in the working folder; poster: its first picture; seconds: length.
    RecordingPreviewViewController(std::filesystem::path file, QImage poster, double seconds,
                                   QWidget* parent = nullptr);
    // A recording neither kept nor discarded is removed with its preview.
    ~RecordingPreviewViewController() override;

    RecordingPreviewViewControllerDelegate* previewControllerDelegate() const { return delegate_; }
    void setPreviewControllerDelegate(RecordingPreviewViewControllerDelegate* delegate) { delegate_ = delegate; }
    UserInterfaceStyle overrideUserInterfaceStyle() const { return style_; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style);

    const std::filesystem::path& recordingFile() const { return file_; }
    // Keeps the recording's lock (see RecordingFiles.h) for as long as the preview lives, so another
    // instance starting meanwhile does not take the recording for a stale one.
    void holdFileLock(RecordingFileLock lock) { fileLock_ = std::move(lock); }
    double duration() const { return seconds_; }

    // The user's choices (the buttons call these). Keeping returns the saved file, or an error
    // (also shown in an alert) with the recording left where it was.
    std::optional<std::filesystem::path> save(std::optional<PlatformError>* error = nullptr);
    void discard();
    // Where a kept recording went (empty before).
    const std::filesystem::path& savedFile() const { return savedFile_; }

    Button* saveButton() const { return saveButton_; }
    Button* discardButton() const { return discardButton_; }
    // Plays and stops the recording (Tab reaches it; its name says which it does now).
    Button* playButton() const { return playButton_; }
    // What Esc does: asks whether to save or discard (Cancel stays, and `stayed` is told); a settled
    // preview just closes.
    void confirmLeaving(std::function<void()> stayed = {});
    // Saved or discarded.
    bool isSettled() const { return settled_; }

    // Playing the recording in the picture's place (a tap on the picture starts and stops it).
    void play();
    void stopPlaying();
    bool isPlaying() const { return reader_ != nullptr; }
    // Pictures shown by the last playing; the area the picture fills.
    int playedFrameCount() const { return playedFrames_; }
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutViews();
    void updatePlayButton();
    void finish();
    void playStep();

    std::filesystem::path file_;
    RecordingFileLock fileLock_; // released after the destructor has removed an unsettled file
    std::filesystem::path savedFile_;
    QImage poster_;
    double seconds_ = 0;
    bool settled_ = false;
    RecordingPreviewViewControllerDelegate* delegate_ = nullptr;
    UserInterfaceStyle style_ = UserInterfaceStyle::Dark;
    Button* saveButton_ = nullptr;
    Button* discardButton_ = nullptr;
    Button* playButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    std::unique_ptr<VideoFileReader> reader_;
    QTimer* playTimer_ = nullptr;
    QElapsedTimer playClock_;
    QImage playing_;     // the picture on show while playing
    QImage nextPicture_; // decoded, waiting for its time
    double nextSeconds_ = 0;
    double shownSeconds_ = 0;
    int playedFrames_ = 0;
};

} // namespace tarvo
