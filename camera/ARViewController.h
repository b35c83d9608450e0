#pragma once
// The camera sky view screen: the camera view with the day's path of the sun or the moon, under
// the location header, with the controls that choose what is shown (time slider, day steps, now,
// date picker, sun/moon switch), the body's elevation and azimuth at the chosen instant, the day's
// rise and set, the details, settings, calibration, screenshot, record and zoom buttons, and the
// first four steps of the tutorial.
//
// Scene "ARViewController". It is the front screen of the side-menu container at start-up and is
// kept for the life of the process. The application stops it when it goes to the background
// (stop) and calls resumedFromBackground when it is active again.
#include "camera/ARView.h"
#include "camera/CameraFeed.h"
#include "platform/camera/CaptureSession.h"
#include "platform/camera/LatestFrameSlot.h"
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/system/PlatformError.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/DateSelectionViewController.h"
#include "shell/SkipTutorialDelegate.h"
#include "shell/TimePanel.h"
#include "shell/WalkthroughHandling.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace tarvo {

class Button;
class MinuteTicker;
class LocationHeaderViewController;
class PanGestureRecognizer;
class TimeOfDaySlider;
class TRLocation;

class ARViewController : public ViewController,
                         public SkipTutorialDelegate,
                         public WalkthroughHandling,
                         public RecordingPreviewViewControllerDelegate,
                         public DateSelectionViewControllerDelegate,
                         public CaptureVideoDataOutputSampleBufferDelegate {
    Q_OBJECT
public:
    explicit ARViewController(QWidget* parent = nullptr);
    ~ARViewController() override;

    // The clock the screens read for "now" (tests fix it); empty goes back to the system clock.
    static void setCurrentTimeSource(std::function<Instant()> source);
    static Instant currentTime();
    // The calendar of the place's zone that all of the screen's date arithmetic uses.
    const Calendar& calendar() const { return panel_->calendar(); }

    // ---- application lifecycle ----
    // Stops the camera view (the application entering the background). Invokable by name, so the
    // application can call it on the scene without knowing this class.
    Q_INVOKABLE void stop();
    // The application is active again after a background period: the camera restarts only while
    // this screen is in front; while it follows the current time it jumps to now.
    Q_INVOKABLE void resumedFromBackground();
    // A minute boundary passed: while the screen follows the current time it moves on to it.
    void minutePassed() { panel_->clockAdvanced(); }
    // Whether this screen is the one the user sees (appeared, and no screen covers it).
    bool isInFront() const;

    // ---- place ----
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }

    // ---- actions (the scene's controls call these) ----
    void performSunMoonSwitch() { panel_->switchBody(); }
    void dateButtonAction();
    void timeSliderValueChanged() { panel_->sliderMoved(); }
    void nowButtonPressed() { panel_->showNow(); }
    // Shows `instant` as a chosen time (following the current time ends).
    void showInstant(Instant instant) { panel_->showInstant(instant); }
    void incrementDate() { panel_->stepDays(1); }
    void decrementDate() { panel_->stepDays(-1); }
    void settingsButtonTapped();
    void detailsButtonTapped();
    void zoomButtonTapped();
    void revealButtonPressed();
    void goToSettings();

    // ---- display ----
    // The time panel's texts and readouts (elevation, azimuth, rise, set) again.
    void updateUI() { panel_->refresh(); }
    // The overlay switches, bound to the camera view's preferences when the screen loads; the camera
    // view draws by them and the settings popup writes through them.
    const std::shared_ptr<SkyDisplaySwitches>& displaySwitches() const { return displaySwitches_; }

    // ---- camera ----
    // The camera whose frames this screen is handed and shows in the camera view. When it is set
    // up, the view's perspective follows the lens and the zoom button shows only with several lenses.
    CameraFeed& cameraFeed() const { return *camera_; }
    // What the camera found: without permission the "Camera Disabled" alert and the camera-disabled
    // view, whose tap opens Settings; with it the picture; without a picture the view says why.
    void cameraStateReported(CameraState state);

    // ---- calibration, screenshots, recording ----
    void visualCalibrationButtonTapped();
    void handleCalibrationPan(PanGestureRecognizer& pan);
    void resetCalibration();
    // The calibration's own keys while its bar is open: Left/Right turn by half a degree (Page
    // Up/Down by five), Home or 0 resets, Esc closes the bar. The time slider takes no keys meanwhile.
    bool calibrationKeyPressed(QKeyEvent* event);
    // Turns the calibration as a drag of `translationX` points across the screen does.
    void turnCalibrationBy(double translationX);
    bool isCalibrating() const { return panGesture_ != nullptr; }
    void screenshotButtonPressed();
    // The screen as shown, with the latest camera frame beneath the overlay, at `devicePixelRatio`
    // pixels per point (0: the screen's own).
    QImage captureScreenshot(double devicePixelRatio = 0);
    void saveScreenshot();
    // The photo library's answer: an access error asks the user to allow it; success flashes the
    // confirmation; any other error shows nothing.
    void screenshotSaveDidFinish(const std::optional<PlatformError>& error);
    void flashScreenshotConfirmation();
    // The camera frame upright (a null image for no buffer or no pixels).
    static QImage imageFromSampleBuffer(const CameraFrame& sampleBuffer);
    void recordButtonTapped();
    void startRecording();
    void stopRecording();
    bool currentlyRecording() const { return currentlyRecording_; }
    // A start or a stop asked of the recorder whose answer has not come yet (taps are ignored).
    bool recordingChangePending() const { return recordingChangePending_; }
    void previewControllerDidFinish(RecordingPreviewViewController* previewController) override;
    // Closing the window (its close button, Alt+F4, Ctrl+Q) while a recording runs or its preview
    // waits for a choice: the close is held, the recording stopped and its preview asks, as its Esc
    // does, whether to save or discard it; either choice then closes the window, Cancel keeps it.
    bool closeWaitsForRecording() const { return closeAfterRecording_; }
    // Each camera frame, on the capture queue: kept as the latest one (a reference, no copy).
    void captureOutput(CaptureVideoDataOutput& output, const CameraFrame& sampleBuffer,
                       const CaptureConnection& connection) override;
    CameraFrame mostRecentFrame() const { return mostRecentFrame_.load(); }

    // ---- tutorial and what's new ----
    void handleWalkthrough() override;
    void skipTutorial() override;
    void walkthroughLocation();
    void walkthroughDate();
    void walkthroughSunMoon();
    void walkthroughHamburger();
    void prepareForNewWalkthroughScreen();
    CustomWalkthroughView* walkthroughView() const { return walkthroughView_; }
    // The version the what's-new check compares: the application's own, else the build's.
    static QString currentShortVersion();
    static constexpr const char* kLastInstalledVersionKey = "TRLastInstalledVersion";

    // ---- presentation (keeps the tutorial going around popups) ----
    void presentViewController(ViewController* vc, bool animated, std::function<void()> completion = {}) override;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;
    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override;

    // ---- date picker ----
    void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) override;
    void dateSelectionViewControllerDidCancel(DateSelectionViewController* picker) override;

    // ---- parts, for tests and for the screens that look at this one ----
    TimePanel* timePanel() const { return panel_; }
    ARView* arView() const { return arView_; }
    LocationHeaderViewController* locationHeader() const { return locationHeader_; }
    TimeOfDaySlider* timeSlider() const { return timeSlider_; }
    Button* incrementDateButton() const { return incrementDateButton_; }
    Button* decrementDateButton() const { return decrementDateButton_; }
    Button* sunMoonSwitch() const { return sunMoonSwitch_; }
    Button* selectedDateButton() const { return selectedDateButton_; }
    Button* nowButton() const { return nowButton_; }
    Button* detailsButton() const { return detailsButton_; }
    Button* settingsButton() const { return settingsButton_; }
    Button* zoomButton() const { return zoomButton_; }
    Button* recordButton() const { return recordButton_; }
    Button* screenshotButton() const { return screenshotButton_; }
    Button* visualCalibrationButton() const { return visualCalibrationButton_; }
    Button* resetCalibrationButton() const { return resetCalibrationButton_; }
    Button* closeCalibrationButton() const { return closeCalibrationButton_; }
    QLabel* selectedTimeLabel() const { return selectedTimeLabel_; }
    QLabel* elevationLabel() const { return elevationLabel_; }
    QLabel* angleLabel() const { return angleLabel_; }
    QLabel* riseTimeLabel() const { return riseTimeLabel_; }
    QLabel* setTimeLabel() const { return setTimeLabel_; }
    QLabel* visualCalibrationInstructionLabel() const { return visualCalibrationInstructionLabel_; }
    QLabel* calibrationOffsetLabel() const { return calibrationOffsetLabel_; }
    QWidget* visualCalibrationBackgroundView() const { return visualCalibrationBackgroundView_; }
    QWidget* cameraDisabledView() const { return cameraDisabledView_; }
    QLabel* cameraDisabledMessageLabel() const { return cameraDisabledMessageLabel_; }
    QWidget* screenshotConfirmationView() const { return screenshotConfirmationView_; }
    // The day picker, made when the date is first tapped (nullptr before).
    DateSelectionViewController* dateVC() const { return dateVC_; }
    int currentSkyObject() const { return panel_->body(); }
    bool usingCurrentTime() const { return panel_->followsNow(); }
    MinuteTicker* minuteTicker() const { return panel_->minuteTicker(); }
    const std::optional<Instant>& riseTime() const { return panel_->readout().rise; }
    const std::optional<Instant>& setTime() const { return panel_->readout().set; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CalibrationKeys;
    QPointer<QObject> calibrationKeys_; // the calibration's key filter while its bar is open
    void buildLayout();
    void layoutParts();
    void applyCalibrationLayout(double openness);
    void timeChanged(TimePanel::Change change);
    void bodyChanged();
    // The camera view shows the selection's instant (its day's path drawn again only for another day,
    // or always when `newDay`).
    void showSelectedTime(bool newDay = false);
    // The camera view's selected marker stands where the panel's readout has the body.
    void showSelectedPosition();
    void logEvent(const char* name);
    void startWalkthroughIfNeeded();
    // The tutorial's check half a second after the switch or the day picker (the bubble shown again).
    void checkWalkthroughSoon();
    void showBubble(const QString& text, double height, QPointF center);
    void startCamera();
    void setCalibrationColors(double panelAlpha, double pillAlpha);
    void applyAzimuthOffset(double radians);
    void setRecordButtonImage(const char* name);
    void recordingEnded();
    // True (the close is held) when a recording must be settled before the window closes.
    bool holdCloseForRecording();
    void askAboutRecordingBeforeClosing(RecordingPreviewViewController* preview);
    void closeWindowAfterRecording();
    void appendRecordingFrame();
    void presentWhatsNew();
    void pictureShapeMayHaveChanged();

    // the scene's views
    ARView* arView_ = nullptr;
    QWidget* headerContainer_ = nullptr;
    LocationHeaderViewController* locationHeader_ = nullptr;
    QWidget* infoBar_ = nullptr;
    QLabel* elevationLabel_ = nullptr;
    QLabel* angleLabel_ = nullptr;
    QLabel* riseTimeLabel_ = nullptr;
    QLabel* setTimeLabel_ = nullptr;
    QWidget* toolColumn_ = nullptr;
    Button* settingsButton_ = nullptr;
    Button* visualCalibrationButton_ = nullptr;
    Button* screenshotButton_ = nullptr;
    Button* recordButton_ = nullptr;
    Button* zoomButton_ = nullptr;
    QWidget* visualCalibrationBackgroundView_ = nullptr;
    QLabel* visualCalibrationInstructionLabel_ = nullptr;
    QWidget* calibrationOffsetLabelBackgroundView_ = nullptr;
    QLabel* calibrationOffsetLabel_ = nullptr;
    Button* resetCalibrationButton_ = nullptr;
    Button* closeCalibrationButton_ = nullptr;
    QWidget* controlPanel_ = nullptr;
    Button* decrementDateButton_ = nullptr;
    Button* selectedDateButton_ = nullptr;
    Button* incrementDateButton_ = nullptr;
    Button* nowButton_ = nullptr;
    Button* detailsButton_ = nullptr;
    Button* sunMoonSwitch_ = nullptr;
    QLabel* selectedTimeLabel_ = nullptr;
    TimeOfDaySlider* timeSlider_ = nullptr;
    QWidget* cameraDisabledView_ = nullptr;
    QLabel* cameraDisabledMessageLabel_ = nullptr;
    QWidget* screenshotConfirmationView_ = nullptr;
    QPointer<QWidget> screenshotBackgroundPhoto_;
    QTimer* recordingFrameTimer_ = nullptr;
    QMetaObject::Connection recorderFailure_;
    QMetaObject::Connection pictureShapeConnection_;

    // state
    std::unique_ptr<CameraFeed> camera_;
    TimePanel* panel_ = nullptr;
    QPointer<DateSelectionViewController> dateVC_;
    std::unique_ptr<PanGestureRecognizer> panGesture_;
    double calibrationOpenness_ = 0;
    double pictureAspect_ = 0; // width / height of the camera's upright picture; 0 until known
    QPointer<CustomWalkthroughView> walkthroughView_;
    bool currentlyRecording_ = false;
    bool recordingChangePending_ = false;
    bool closeAfterRecording_ = false; // the window's close waits for the recording to be settled
    bool cameraOpensSettings_ = false;
    bool whatsNewPending_ = false;
    LatestFrameSlot mostRecentFrame_;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;

    // Last: observations end before anything they call into goes away.
    SelectedPlace place_;
    std::vector<ObservationToken> locationObservations_; // the service's failures and headings, for the view
};

} // namespace tarvo
