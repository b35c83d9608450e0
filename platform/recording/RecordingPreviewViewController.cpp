/*
 * Full-screen preview of a finished screen recording that lets the user save it to the videos
 * folder, discard it, or play it in place. The controller owns the recording's file until it is
 * settled. Save moves the file with placeFileWithoutReplacing, and discard or destruction without
 * a choice deletes it; settled_ then blocks further play or removal. Playback opens a
 * VideoFileReader and a 10 ms timer; playStep shows frames by elapsed time, and stopPlaying
 * returns to the poster. Escape asks through an alert first, and every outcome ends in finish,
 * which tells the delegate.
 */
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/recording/MediaFolders.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Toast.h"
#include <QLabel>
#include <QPainter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainterPath>
#include <QTimer>
#include <cmath>
#include <unistd.h>

namespace tarvo {

namespace {
// Height of the top bar holding Discard, the title and Save; the controls are inset 8 pixels, so
// they are 40 pixels tall.
constexpr double kBarHeight = 56;
constexpr double kMargin = 16;
// How long the last frame stays up before playback stops and the poster returns.
constexpr double kLastPictureSeconds = 0.5;

QString durationText(double seconds) {
    // Rounds to whole seconds and treats NaN, infinities and non-positive lengths as 0; for
    // example, 125.6 becomes 126, shown as "2:06".
    const int whole = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::lround(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

RecordingPreviewViewController::RecordingPreviewViewController(std::filesystem::path file, QImage poster,
                                                               double seconds, QWidget* parent)
    : ViewController(parent), file_(std::move(file)), poster_(std::move(poster)), seconds_(seconds) {
    setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    discardButton_ = new Button(QStringLiteral("Discard"), this);
    saveButton_ = new Button(QStringLiteral("Save"), this);
    discardButton_->setObjectName(QStringLiteral("discardButton"));
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    for (Button* button : {discardButton_, saveButton_})
        button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    titleLabel_ = new QLabel(QStringLiteral("Screen Recording"), this);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    durationLabel_ = new QLabel(durationText(seconds_), this);
    durationLabel_->setTextFormat(Qt::PlainText);
    durationLabel_->setAlignment(Qt::AlignCenter);
    durationLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
    // the play mark as a control of its own, so the keys reach it (it draws nothing: the mark is
    // painted with the picture)
    playButton_ = new Button(this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    playButton_->setAccessibleName(QStringLiteral("Play"));
    // The same toggle as a click on the picture in mouseReleaseEvent.
    connect(playButton_, &Button::clicked, this, [this] {
        if (isPlaying())
            stopPlaying();
        else
            play();
    });
    connect(discardButton_, &Button::clicked, this, [this] { discard(); });
    connect(saveButton_, &Button::clicked, this, [this] { save(); });
    setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
    // Lays out for the current size; resizeEvent repeats this on every resize.
    layoutViews();
}

RecordingPreviewViewController::~RecordingPreviewViewController() {
    // Stops playback first, so the reader closes the file before any removal.
    stopPlaying();
    // A preview closed without a save or discard deletes its recording.
    if (!settled_ && !file_.empty())
        ::unlink(file_.c_str());
}

void RecordingPreviewViewController::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
    style_ = style;
    // Any style but Light is drawn dark, matching paintEvent.
    const bool dark = style != UserInterfaceStyle::Light;
    const QColor text = dark ? QColor(Qt::white) : QColor(0x1C, 0x1C, 0x1E);
    const QColor accent = dark ? QColor(0x40, 0x9C, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    QPalette p = titleLabel_->palette();
    p.setColor(QPalette::WindowText, text);
    titleLabel_->setPalette(p);
    // The duration label gets a dimmer grey from the same palette.
    p.setColor(QPalette::WindowText, dark ? QColor(0xAE, 0xAE, 0xB2) : QColor(0x6C, 0x6C, 0x70));
    durationLabel_->setPalette(p);
    discardButton_->setTitleColor(accent);
    saveButton_->setTitleColor(accent);
    update();
}

std::optional<std::filesystem::path> RecordingPreviewViewController::save(std::optional<PlatformError>* error) {
    // Stops playback, so the reader no longer has the file open while it is moved.
    stopPlaying();
    if (settled_)
        return savedFile_.empty() ? std::nullopt : std::optional(savedFile_);
    std::string message;
    const std::filesystem::path saved =
        placeFileWithoutReplacing(file_, videosDirectory(), file_.stem().string(), ".mp4", &message);
    if (saved.empty()) {
        // the recording stays where it is; the user may try again or discard it
        PlatformError failure{kScreenRecorderErrorDomain, ScreenRecorderErrorFailedToSave, message};
        if (error)
            *error = failure;
        Alert alert;
        alert.title = "Recording Not Saved";
        alert.message = "The recording could not be saved to your Videos folder.\n" + message;
        alert.addAction("Okay", AlertActionStyle::Cancel);
        presentViewController(new AlertController(std::move(alert)), true);
        return std::nullopt;
    }
    savedFile_ = saved;
    // From here the controller no longer owns the file: play, discard and the destructor leave it
    // alone.
    settled_ = true;
    Toast::showSavedFile(this, QStringLiteral("Recording"), saved); // outlives the preview, in its window
    finish();
    return saved;
}

void RecordingPreviewViewController::discard() {
    stopPlaying();
    if (!settled_) {
        ::unlink(file_.c_str());
        // Marks the file as gone, so the destructor does not unlink it again.
        settled_ = true;
    }
    finish();
}

void RecordingPreviewViewController::finish() {
    // Without a delegate, nothing closes the preview.
    if (delegate_)
        delegate_->previewControllerDidFinish(this);
}

void RecordingPreviewViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutViews();
}

void RecordingPreviewViewController::layoutViews() {
    const int top = safeAreaInsets().top();
    // Example: a width of 800 puts Discard at x 16 and Save at x 694, each 90 by 40, and the title
    // fills x 110 to 690.
    discardButton_->setGeometry(static_cast<int>(kMargin), top + 8, 90, static_cast<int>(kBarHeight) - 16);
    saveButton_->setGeometry(width() - static_cast<int>(kMargin) - 90, top + 8, 90, static_cast<int>(kBarHeight) - 16);
    titleLabel_->setGeometry(110, top + 8, std::max(0, width() - 220), static_cast<int>(kBarHeight) - 16);
    durationLabel_->setGeometry(0, height() - 56 - safeAreaInsets().bottom(), width(), 32);
    const QPointF centre = pictureRect().center();
    // The 64-pixel play control is centred on the picture, where paintEvent draws the mark.
    playButton_->setGeometry(static_cast<int>(std::lround(centre.x())) - 32,
                             static_cast<int>(std::lround(centre.y())) - 32, 64, 64);
}

void RecordingPreviewViewController::keyPressEvent(QKeyEvent* event) {
    // While an alert is shown, Escape goes to the alert, not to the leave question.
    if (event->key() != Qt::Key_Escape || presentedViewController()) {
        ViewController::keyPressEvent(event);
        return;
    }
    // Leaving without a choice asks, as closing an unsaved document does: the recording is only
    // removed when the user says so.
    event->accept();
    confirmLeaving();
}

void RecordingPreviewViewController::confirmLeaving(std::function<void()> stayed) {
    // After a save or discard there is nothing to ask, so the preview just closes.
    if (settled_) {
        finish();
        return;
    }
    stopPlaying();
    // The alert may outlive the controller; QPointer turns the actions into no-ops once the
    // controller is gone.
    QPointer<RecordingPreviewViewController> self(this);
    Alert alert;
    alert.title = "Save the Recording?";
    alert.message = "If you leave without saving, the recording is discarded.";
    alert.addAction("Discard", AlertActionStyle::Destructive, [self] {
        if (self)
            self->discard();
    });
    // Cancel only calls `stayed`, if one was given; the recording stays unsettled.
    alert.addAction("Cancel", AlertActionStyle::Cancel, std::move(stayed));
    alert.addAction("Save", AlertActionStyle::Default, [self] {
        if (self)
            self->save();
    });
    // Index 2 is Save, the third action added.
    alert.preferredActionIndex = 2;
    presentViewController(new AlertController(std::move(alert)), true);
}

QRectF RecordingPreviewViewController::pictureRect() const {
    // the recording's picture, fitted between the bar and the length
    const double top = safeAreaInsets().top() + kBarHeight + 8;
    // Leaves 64 pixels above the bottom inset for the duration label.
    const double bottom = height() - 64 - safeAreaInsets().bottom();
    const QRectF area(kMargin * 2, top, width() - kMargin * 4, std::max(0.0, bottom - top));
    if (poster_.isNull())
        return area;
    // Example: a 736 by 400 area and a 1920 by 1080 poster give about 711 by 400, centred with
    // about 12 pixels on either side.
    const QSizeF size = QSizeF(poster_.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void RecordingPreviewViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = style_ != UserInterfaceStyle::Light;
    painter.fillRect(rect(), dark ? QColor(0x00, 0x00, 0x00) : QColor(0xF2, 0xF2, 0xF7));
    // A frame being played replaces the poster; stopPlaying clears playing_, which brings the
    // poster back.
    const QImage& picture = playing_.isNull() ? poster_ : playing_;
    if (picture.isNull())
        return;
    const QRectF target = pictureRect();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath clip;
    // Rounds the picture's corners with a 12-pixel radius; save and restore keep the clip off the
    // play mark.
    clip.addRoundedRect(target, 12, 12);
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(target, picture);
    painter.restore();
    if (isPlaying())
        return;
    // the play mark: a tap plays the recording
    const QPointF c = target.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawEllipse(c, 30, 30);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPolygon(QPolygonF({c + QPointF(-9, -14), c + QPointF(-9, 14), c + QPointF(15, 0)}));
}

void RecordingPreviewViewController::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks outside the picture go to the base class; clicks inside toggle playback.
    if (!pictureRect().contains(event->position())) {
        ViewController::mouseReleaseEvent(event);
        return;
    }
    if (isPlaying())
        stopPlaying();
    else
        play();
}

void RecordingPreviewViewController::play() {
    stopPlaying();
    // After a save or discard, file_ no longer names a recording here to play.
    if (settled_)
        return; // the file has been moved or removed
    auto reader = std::make_unique<VideoFileReader>();
    std::string error;
    if (!reader->open(file_, &error)) {
        qWarning("Recording preview: %s", error.c_str());
        return;
    }
    // A file with no readable frame does not start playback, and the reader is dropped with this
    // scope.
    if (!reader->readFrame(&nextPicture_, &nextSeconds_))
        return;
    reader_ = std::move(reader);
    playedFrames_ = 0;
    // The timer is made once and kept for later plays; this controller owns it.
    if (!playTimer_) {
        playTimer_ = new QTimer(this);
        playTimer_->setInterval(10);
        connect(playTimer_, &QTimer::timeout, this, &RecordingPreviewViewController::playStep);
    }
    playClock_.start();
    playTimer_->start();
    updatePlayButton();
    // Runs one step now, so the first frame shows without waiting for the timer.
    playStep();
}

void RecordingPreviewViewController::playStep() {
    if (!reader_)
        return;
    // Seconds elapsed since play started, compared against each frame's time.
    const double now = static_cast<double>(playClock_.elapsed()) / 1000.0;
    bool changed = false;
    // show the newest picture whose time has come (a slow machine skips pictures, not time)
    while (!nextPicture_.isNull() && nextSeconds_ <= now) {
        playing_ = std::move(nextPicture_);
        shownSeconds_ = nextSeconds_;
        nextPicture_ = QImage();
        ++playedFrames_;
        changed = true;
        // A failed read is treated as the end of the recording.
        if (!reader_->readFrame(&nextPicture_, &nextSeconds_))
            nextPicture_ = QImage();
    }
    // after the last picture has had its moment, back to the first
    if (nextPicture_.isNull() && now >= shownSeconds_ + kLastPictureSeconds) {
        stopPlaying();
        return;
    }
    if (changed)
        update();
}

void RecordingPreviewViewController::updatePlayButton() {
    playButton_->setAccessibleName(isPlaying() ? QStringLiteral("Stop") : QStringLiteral("Play"));
}

void RecordingPreviewViewController::stopPlaying() {
    if (playTimer_)
        playTimer_->stop();
    reader_.reset();
    // Clearing the frames makes paintEvent fall back to the poster with the play mark.
    playing_ = QImage();
    nextPicture_ = QImage();
    if (playButton_)
        updatePlayButton();
    update();
}

} // namespace tarvo
