#pragma once
// The panorama screen: a street-level panorama of the selected place with the sun's or the moon's
// path of the selected day drawn over it, the location header above, and below it the time
// controls (time slider, one-day steps, date picker, now, sun/moon switch, details, display
// settings) with the elevation, azimuth, rise and set of the body. Scene "StreetViewViewController",
// a front screen of the side-menu container.
//
// With no panorama at the place it falls back to the nearest within 100 m, then 500 m, tells the
// user once when it had to go as far as 500 m, and says so in its own space when nothing is found.
// Walking through the panorama makes the place under it the selected place of the application.
#include "astronomy/SkyObject.h"
#include "mapviews/TRSVOverlayView.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TimePanel.h"

#include <filesystem>
#include <memory>
#include <optional>

class QLabel;

namespace tarvo {

class Button;
class DisplayLink;
class LocationHeaderViewController;
class MinuteTicker;
class TRLocation;
class TimeOfDaySlider;

class TRSVViewController : public ViewController,
                           public PanoramaViewDelegate,
                           public DateSelectionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kScreenName = "Street_view";

    explicit TRSVViewController(QWidget* parent = nullptr);
    ~TRSVViewController() override;

    // --- what the scene holds -----------------------------------------------------------------
    PanoramaView* panoramaView() const { return panoramaView_; }
    TRSVOverlayView* overlayView() const { return overlayView_; }
    QWidget* errorView() const { return errorView_; }
    QLabel* errorLabel() const { return errorLabel_; }
    Button* openFolderButton() const { return openFolderButton_; }
    TimeOfDaySlider* timeSlider() const { return timeSlider_; }
    Button* incrementDateButton() const { return incrementDateButton_; }
    Button* decrementDateButton() const { return decrementDateButton_; }
    Button* sunMoonSwitch() const { return sunMoonSwitch_; }
    Button* selectedDateButton() const { return selectedDateButton_; }
    Button* nowButton() const { return nowButton_; }
    Button* detailsButton() const { return detailsButton_; }
    Button* settingsButton() const { return settingsButton_; }
    QLabel* selectedTimeLabel() const { return selectedTimeLabel_; }
    QLabel* elevationLabel() const { return elevationLabel_; }
    QLabel* angleLabel() const { return angleLabel_; }
    QLabel* riseTimeLabel() const { return riseTimeLabel_; }
    QLabel* setTimeLabel() const { return setTimeLabel_; }
    LocationHeaderViewController* header() const { return header_; }

    // --- state --------------------------------------------------------------------------------
    TimePanel* timePanel() const { return panel_; }
    Instant selectedDate() const { return panel_->instant(); }
    // Shows another instant as a chosen time (the slider follows; following the current time ends).
    void setSelectedDate(Instant date) { panel_->showInstant(date); }
    // Whether the screen follows the current time (after set-up and the now button, until the user
    // chooses a time of day): it moves on at each minute, and a change of zone keeps the instant.
    bool followsCurrentTime() const { return panel_->followsNow(); }
    MinuteTicker* minuteTicker() const { return panel_->minuteTicker(); }
    void minutePassed() { panel_->clockAdvanced(); }
    int skyObjectType() const { return panel_->body(); }
    const SkyObject* skyObject() const { return panel_->bodyObject().get(); }
    const Calendar& cachedCalendar() const { return panel_->calendar(); }
    bool moveIsProgrammatic() const { return moveIsProgrammatic_; }
    bool isFirstPanoramaAttempt() const { return isFirstPanoramaAttempt_; }
    bool isSecondPanoramaAttempt() const { return isSecondPanoramaAttempt_; }
    bool isThirdPanoramaAttempt() const { return isThirdPanoramaAttempt_; }
    bool shouldShowLocationPrecisionPopup() const { return shouldShowLocationPrecisionPopup_; }
    bool overlayUpdateNeeded() const { return overlayUpdateNeeded_; }
    bool skipLocationUpdate() const { return skipLocationUpdate_; }
    DisplayLink* displayLink() const { return displayLink_.get(); }

    // The overlay switches, bound to the panorama's preferences when the screen loads; the overlay
    // draws by them and the settings popup writes through them.
    const std::shared_ptr<SkyDisplaySwitches>& displaySwitches() const { return displaySwitches_; }
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }

    // --- behaviour ----------------------------------------------------------------------------
    void displayLinkEvent();
    void settingsButtonTapped();
    void calculateSkyObjectPositions();
    void calculateEquinoxAndSolstices();
    void movePanoramaToSelectedLocation();
    void showLocationPrecisionPopup();
    void revealButtonPressed();
    void detailsButtonTapped();
    void timeSliderValueChanged() { panel_->sliderMoved(); }
    void incrementDate() { panel_->stepDays(1); }
    void decrementDate() { panel_->stepDays(-1); }
    void performSunMoonSwitch() { panel_->switchBody(); }
    void dateButtonPressed();
    void nowButtonPressed() { panel_->showNow(); }
    // The body's position at the shown instant on the overlay (the paths stay).
    void updateCurrentPositionUI();
    // The day's and the seasons' paths, the position and the panel's texts.
    void updateUI();

    // PanoramaViewDelegate
    void panoramaView(PanoramaView* view, const PanoramaCamera& didMoveCamera) override;
    void panoramaView(PanoramaView* view, const Panorama& didMoveToPanorama) override;
    void panoramaView(PanoramaView* view, const PanoramaError& error,
                      const PanoramaCoordinate& onMoveNearCoordinate) override;
    void panoramaView(PanoramaView* view, QPointF didTap) override;

    // DateSelectionViewControllerDelegate
    void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) override;

    // The sentence the error view shows: where the user's photos go (`folder`) and where the sample
    // photos stand; its button opens the folder.
    static QString noPanoramaText(const std::filesystem::path& folder);
    static constexpr const char* kOpenPanoramaFolderTitle = "Open Panoramas Folder";

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void layoutParts();
    void selectedLocationChanged(const std::shared_ptr<TRLocation>& place);
    void timeChanged(TimePanel::Change change);
    void bodyChanged();
    std::vector<TRSVSkyObjectPosition> positionsForDay(int year, int month, int day, int lastHour) const;

    PanoramaView* panoramaView_ = nullptr;
    TRSVOverlayView* overlayView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    Button* openFolderButton_ = nullptr;
    std::unique_ptr<DisplayLink> displayLink_;
    bool moveIsProgrammatic_ = false;
    bool isFirstPanoramaAttempt_ = false;
    bool isSecondPanoramaAttempt_ = false;
    bool isThirdPanoramaAttempt_ = false;
    bool shouldShowLocationPrecisionPopup_ = false;
    bool overlayUpdateNeeded_ = false;
    bool skipLocationUpdate_ = false;
    TimeOfDaySlider* timeSlider_ = nullptr;
    Button* incrementDateButton_ = nullptr;
    Button* decrementDateButton_ = nullptr;
    Button* sunMoonSwitch_ = nullptr;
    Button* selectedDateButton_ = nullptr;
    Button* nowButton_ = nullptr;
    Button* detailsButton_ = nullptr;
    Button* settingsButton_ = nullptr;
    QLabel* selectedTimeLabel_ = nullptr;
    QLabel* elevationLabel_ = nullptr;
    QLabel* angleLabel_ = nullptr;
    QLabel* riseTimeLabel_ = nullptr;
    QLabel* setTimeLabel_ = nullptr;
    QWidget* controls_ = nullptr;
    QList<QLabel*> captions_;
    LocationHeaderViewController* header_ = nullptr;
    TimePanel* panel_ = nullptr;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
    SelectedPlace place_;
};

} // namespace tarvo
