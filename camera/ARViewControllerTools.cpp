// The camera screen's tools: the visual azimuth calibration, screenshots with the camera picture
// beneath the overlay, and screen recording.
#include "skydrawing/ARScreenArithmetic.h"
#include "camera/ARViewController.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/core/Angles.h"
#include "platform/recording/PhotoLibrary.h"
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/Toast.h"
#include "services/TRAnalytics.h"
#include "platform/ui/TRColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <charconv>

namespace tarvo {

namespace {

constexpr double kCalibrationAnimationSeconds = 0.1;
constexpr int kRecordingFramesPerSecond = 30; // also the frame timer's rate

// A picture filling its view, cut to the view's shape (the camera picture's own gravity).
class AspectFillImageView : public QWidget {
public:
    AspectFillImageView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF source = image_.size();
        const double scale = std::max(width() / source.width(), height() / source.height());
        const QSizeF drawn = source * scale;
        p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), image_);
    }

private:
    QImage image_;
};

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void setPlateColor(QWidget* plate, const QColor& color) {
    // the plates paint the colour held in their palette's window role
    QPalette p = plate->palette();
    p.setColor(QPalette::Window, color);
    plate->setPalette(p);
    plate->update();
}

std::string numberText(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

// Takes the keys of every control of the camera screen while the calibration bar is open.
class ARViewController::CalibrationKeys : public QObject {
public:
    explicit CalibrationKeys(ARViewController* screen) : QObject(screen), screen_(screen) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != screen_ && !screen_->isAncestorOf(widget)))
            return false;
        return screen_->calibrationKeyPressed(static_cast<QKeyEvent*>(event));
    }

private:
    ARViewController* screen_;
};

// ---------------------------------------------------------------------------------------------
// Calibration

void ARViewController::visualCalibrationButtonTapped() {
    QPointer<ARViewController> self(this);
    if (!panGesture_) {
        TRAnalytics::logEvent("AR_view_tapped_visual_calibration");
        panGesture_ = std::make_unique<PanGestureRecognizer>([self](PanGestureRecognizer& pan) {
            if (self)
                self->handleCalibrationPan(pan);
        });
        panGesture_->addToView(this);
        visualCalibrationInstructionLabel_->show();
        resetCalibrationButton_->show();
        closeCalibrationButton_->show();
        // the arrows turn the calibration now, never the time underneath, whichever control of the
        // screen has the focus (a button would move the focus with them)
        timeSlider_->setFocusPolicy(Qt::NoFocus);
        calibrationKeys_ = new CalibrationKeys(this);
        if (QWidget* focus = focusWidget(); !focus || focus == timeSlider_ || focus == visualCalibrationButton_)
            closeCalibrationButton_->setFocus(Qt::OtherFocusReason);
        setCalibrationColors(0.8, 0);
        const double from = calibrationOpenness_;
        Animation::run(this, kCalibrationAnimationSeconds, [self, from](double t) {
            if (self)
                self->applyCalibrationLayout(self->calibrationOpenness_ = from + (1 - from) * t);
        });
        return;
    }
    TRAnalytics::logEvent("AR_view_changed_visual_calibration",
                          {{"Calibration_amount", numberText(arView_->azimuthOffset() * kDegreesPerRadian)}});
    panGesture_.reset();
    delete calibrationKeys_.data();
    timeSlider_->setFocusPolicy(Qt::StrongFocus);
    const bool focusInBar = visualCalibrationBackgroundView_->isAncestorOf(focusWidget());
    visualCalibrationInstructionLabel_->hide();
    resetCalibrationButton_->hide();
    closeCalibrationButton_->hide();
    setCalibrationColors(0, 0.5);
    if (focusInBar)
        visualCalibrationButton_->setFocus(Qt::OtherFocusReason); // back to the control that opened it
    const double from = calibrationOpenness_;
    Animation::run(this, kCalibrationAnimationSeconds, [self, from](double t) {
        if (self)
            self->applyCalibrationLayout(self->calibrationOpenness_ = from * (1 - t));
    });
}

void ARViewController::setCalibrationColors(double panelAlpha, double pillAlpha) {
    setPlateColor(visualCalibrationBackgroundView_, colorWithHexAlpha(TRPalette::kPanel, panelAlpha));
    setPlateColor(calibrationOffsetLabelBackgroundView_, colorWithHexAlpha(TRPalette::kPanel, pillAlpha));
}

void ARViewController::handleCalibrationPan(PanGestureRecognizer& pan) {
    turnCalibrationBy(pan.translationInView().x());
    pan.setTranslation(QPointF(0, 0));
}

void ARViewController::turnCalibrationBy(double translationX) {
    const double offset = calibrationOffsetAfterDrag(arView_->azimuthOffset(), translationX, width());
    applyAzimuthOffset(offset);
    calibrationOffsetLabel_->setText(QString::fromStdString(calibrationOffsetText(offset)));
    setLabelColor(calibrationOffsetLabel_, Qt::white);
    if (arView_->inForeground())
        arView_->drawFrame(); // the drawing follows the finger (or the key) at once
}

bool ARViewController::calibrationKeyPressed(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    double degrees = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        degrees = -0.5;
        break;
    case Qt::Key_Right:
        degrees = 0.5;
        break;
    case Qt::Key_PageDown:
        degrees = -5;
        break;
    case Qt::Key_PageUp:
        degrees = 5;
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        resetCalibration();
        event->accept();
        return true;
    case Qt::Key_Escape:
        visualCalibrationButtonTapped();
        event->accept();
        return true;
    default:
        return false;
    }
    // as a drag of that many degrees (a drag across the whole view turns 55)
    turnCalibrationBy(degrees * width() / 55.0);
    event->accept();
    return true;
}

void ARViewController::applyAzimuthOffset(double radians) {
    // the markers and the overlay's paths, labels and horizon move together
    arView_->setAzimuthOffset(radians);
    arView_->arDrawingView()->setAzimuthOffset(radians);
}

void ARViewController::resetCalibration() {
    applyAzimuthOffset(0);
    calibrationOffsetLabel_->setText(QString::fromStdString(calibrationOffsetText(0)));
    setLabelColor(calibrationOffsetLabel_, colorWithHex(TRPalette::kMoon));
    if (arView_->inForeground())
        arView_->drawFrame();
}

// ---------------------------------------------------------------------------------------------
// Camera frames and screenshots

void ARViewController::captureOutput(CaptureVideoDataOutput&, const CameraFrame& sampleBuffer,
                                     const CaptureConnection&) {
    // On the capture queue: one reference is swapped, no pixel is copied.
    if (sampleBuffer.isValid())
        mostRecentFrame_.store(sampleBuffer);
}

QImage ARViewController::imageFromSampleBuffer(const CameraFrame& sampleBuffer) {
    if (!sampleBuffer.isValid() || !sampleBuffer.hasPixelBuffer())
        return {};
    return sampleBuffer.uprightImage();
}

void ARViewController::screenshotButtonPressed() {
    TRAnalytics::logEvent("ar_view_took_screenshot");
    saveScreenshot();
}

QImage ARViewController::captureScreenshot(double devicePixelRatio) {
    const CameraFrame frame = mostRecentFrame_.load();
    if (frame.isValid()) {
        // the copy is converted and dropped here, so the camera's buffer is never held meanwhile
        const QImage photo = imageFromSampleBuffer(frame.deepCopy());
        if (!photo.isNull()) {
            auto* view = new AspectFillImageView(photo, arView_);
            view->setObjectName(QStringLiteral("screenshotBackgroundPhoto"));
            view->setGeometry(arView_->rect());
            view->stackUnder(arView_->arDrawingView()); // above the live picture, under the overlay
            view->show();
            screenshotBackgroundPhoto_ = view;
        }
    }
    if (!(devicePixelRatio > 0))
        devicePixelRatio = devicePixelRatioF();
    QImage image(QSize(static_cast<int>(std::ceil(width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        // still inside the drawing: the photo goes as soon as the hierarchy is drawn
        delete screenshotBackgroundPhoto_.data();
    }
    return image;
}

void ARViewController::saveScreenshot() {
    QPointer<ARViewController> self(this);
    PhotoLibrary::saveImageToPhotosAlbum(captureScreenshot(), [self](const PhotoSaveResult& result) {
        if (!self)
            return;
        self->screenshotSaveDidFinish(result.error);
        if (!result.error && !result.file.empty())
            Toast::showSavedFile(self, QStringLiteral("Screenshot"), result.file); // where it went, to open
    });
}

void ARViewController::screenshotSaveDidFinish(const std::optional<PlatformError>& error) {
    if (!error) {
        flashScreenshotConfirmation();
        return;
    }
    // A folder that cannot be written, a full disk...: said, with the folder and what failed.
    presentViewController(new AlertController(screenshotFailureAlert(*error)), true);
}

void ARViewController::flashScreenshotConfirmation() {
    QPointer<ARViewController> self(this);
    QWidget* view = screenshotConfirmationView_;
    view->show();
    view->raise();
    Animation::fade(view, 1.0, 0.25, [self, view] {
        if (!self)
            return;
        view->show();
        QTimer::singleShot(Animation::scaledMilliseconds(0.5), self, [self, view] {
            if (self)
                Animation::fade(view, 0.0, 0.5, [view] { view->hide(); });
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Screen recording

void ARViewController::recordButtonTapped() {
    // A tap while the recorder has not answered the last start or stop (a double click) is ignored:
    // otherwise a stop could overtake the start and leave a recording no tap can end.
    if (recordingChangePending_)
        return;
    TRAnalytics::logEvent("ar_view_user_tapped_screen_recording");
    if (currentlyRecording_) {
        stopRecording();
    } else {
        currentlyRecording_ = true;
        startRecording();
    }
}

void ARViewController::setRecordButtonImage(const char* name) {
    recordButton_->setImage(AssetCatalog::icon(QString::fromLatin1(name)), Button::ControlState::Normal,
                            QSizeF(24, 24));
}

void ARViewController::startRecording() {
    setRecordButtonImage(kImageRecordCircleFill);
    ScreenRecorder& recorder = ScreenRecorder::sharedRecorder();
    recorder.setMicrophoneEnabled(false);
    recorder.setFramesPerSecond(kRecordingFramesPerSecond);
    // The video has the size of the pictures it is made of (the window in points, see
    // appendRecordingFrame): scaled up, the encoder would hold pictures of four times the size for no
    // more detail.
    recorder.setFrameSize(window()->size());
    if (!recorderFailure_)
        recorderFailure_ = connect(&recorder, &ScreenRecorder::recordingFailed, this, [this](const QString& message) {
            if (currentlyRecording_)
                recordingEnded(); // the recording has ended and its file is gone
            presentViewController(new AlertController(recordingFailureAlert(message)), true);
        });
    QPointer<ARViewController> self(this);
    recordingChangePending_ = true;
    recorder.startRecordingWithHandler([self](const std::optional<PlatformError>& error) {
        if (!self)
            return;
        self->recordingChangePending_ = false;
        // logged after every attempt, whatever its outcome
        TRAnalytics::logEvent("ar_view_started_screen_recording");
        if (ScreenRecorder::sharedRecorder().isRecording()) {
            if (self->closeAfterRecording_) { // the window was closed while it started
                self->stopRecording();
                return;
            }
            // started (or one was running already): the screen shows the recorder's state
            self->currentlyRecording_ = true;
            self->setRecordButtonImage(kImageRecordCircleFill);
            self->recordingFrameTimer_->start();
            return;
        }
        self->recordingEnded();
        if (self->closeAfterRecording_)
            self->closeWindowAfterRecording(); // nothing was recorded
        if (!error)
            return;
        QString message;
        if (error->code == ScreenRecorderErrorCarPlay)
            message = QStringLiteral("Unable to record while CarPlay is in use.");
        else if (error->code == ScreenRecorderErrorDisabled)
            message = QStringLiteral("Parental Controls have disabled screen recording on this device.");
        if (!message.isEmpty()) {
            Alert alert;
            alert.title = "Error";
            alert.message = message.toStdString();
            alert.addAction("Okay");
            self->presentViewController(new AlertController(std::move(alert)), true);
        }
    });
}

void ARViewController::recordingEnded() {
    currentlyRecording_ = false;
    recordingFrameTimer_->stop();
    setRecordButtonImage(kImageRecordCircle);
}

void ARViewController::appendRecordingFrame() {
    ScreenRecorder& recorder = ScreenRecorder::sharedRecorder();
    if (!recorder.isRecording())
        return;
    // the composed screen as the user sees it: the whole window, at one pixel per point
    QWidget* screen = window();
    QImage frame(screen->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    {
        QPainter painter(&frame);
        screen->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    recorder.appendFrame(frame);
}

void ARViewController::stopRecording() {
    currentlyRecording_ = false; // until the recorder answers
    recordingFrameTimer_->stop();
    setRecordButtonImage(kImageRecordCircle);
    QPointer<ARViewController> self(this);
    recordingChangePending_ = true;
    ScreenRecorder::sharedRecorder().stopRecordingWithHandler(
        [self](RecordingPreviewViewController* preview, const std::optional<PlatformError>&) {
            if (self) {
                self->recordingChangePending_ = false;
                self->currentlyRecording_ = ScreenRecorder::sharedRecorder().isRecording();
            }
            if (!preview) {
                if (self && self->closeAfterRecording_)
                    self->closeWindowAfterRecording(); // nothing to keep
                return;
            }
            if (!self) {
                delete preview;
                return;
            }
            preview->setPreviewControllerDelegate(self);
            preview->setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
            preview->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
            self->presentViewController(preview, true);
            if (self->closeAfterRecording_)
                self->askAboutRecordingBeforeClosing(preview);
        });
}

void ARViewController::previewControllerDidFinish(RecordingPreviewViewController*) {
    if (!closeAfterRecording_) {
        dismissViewControllerAnimated(true);
        return;
    }
    // saved or discarded as the window closed: the close goes on
    QPointer<ARViewController> self(this);
    dismissViewControllerAnimated(false, [self] {
        if (self)
            self->closeWindowAfterRecording();
    });
}

bool ARViewController::holdCloseForRecording() {
    auto* preview = qobject_cast<RecordingPreviewViewController*>(presentedViewController());
    const bool previewWaits = preview && !preview->isSettled();
    if (!currentlyRecording_ && !recordingChangePending_ && !previewWaits)
        return false;
    const bool asked = closeAfterRecording_;
    closeAfterRecording_ = true;
    if (previewWaits) {
        if (!preview->presentedViewController()) // (not while it asks, or says why a save failed)
            askAboutRecordingBeforeClosing(preview);
    } else if (!asked && currentlyRecording_ && !recordingChangePending_) {
        stopRecording(); // its preview then asks
    }
    // (a start or stop under way goes on from its answer)
    return true;
}

void ARViewController::askAboutRecordingBeforeClosing(RecordingPreviewViewController* preview) {
    QPointer<ARViewController> self(this);
    preview->confirmLeaving([self] {
        if (self)
            self->closeAfterRecording_ = false; // Cancel: the window stays
    });
}

void ARViewController::closeWindowAfterRecording() {
    closeAfterRecording_ = false;
    if (QWidget* w = window())
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
}

} // namespace tarvo
