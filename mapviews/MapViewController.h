#pragma once
// The map module: a map centred on the selected place with the plan-view overlay on top (the day's
// path of the sun or the moon, the sun's equinox and solstice paths, a compass ring and the rise, set
// and current directions), and below it the time slider, day steps, date and now buttons, the
// sun/moon switch, rotation tracking, the ephemeris page, the display settings, the body's elevation,
// azimuth, rise and set, and a legend of the path colours. Scene "MapViewController"; a front screen
// of the side-menu container. Runs tutorial steps 6 to 8; a drag of the map selects a new place.
#include "astronomy/SkyObject.h"
#include "skydrawing/TRARSkyObjectPosition.h"
#include "platform/core/Instant.h"
#include "platform/map/MapView.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "services/SelectedPlace.h"
#include "services/SkyDisplaySwitches.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TimePanel.h"
#include "shell/SkipTutorialDelegate.h"
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace tarvo {

class Button;
class MapOverlayView;
class MinuteTicker;
class TimeOfDaySlider;
class TRLocation;

class MapViewController : public ViewController,
                          public SkipTutorialDelegate,
                          public MapViewDelegate,
                          public DateSelectionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kScreenName = "Map_view";

    explicit MapViewController(QWidget* parent = nullptr);
    ~MapViewController() override;

    // --- the scene's views ------------------------------------------------------------------------
    MapView* mapView() const { return mapView_; }
    MapOverlayView* mapOverlayView() const { return mapOverlayView_; }
    Button* rotationButton() const { return rotationButton_; }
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
    QWidget* legendView() const { return legendView_; }
    QWidget* selectedDateLegendSwatch() const { return selectedDateLegendSwatch_; }

    // --- state ------------------------------------------------------------------------------------
    TimePanel* timePanel() const { return timePanel_; }
    Instant selectedDate() const { return timePanel_->instant(); }
    // A time handed to the screen: shown as chosen (following the current time ends).
    void setSelectedDate(Instant date) { timePanel_->showInstant(date); }
    // Whether the screen follows the current time (after set-up and the now button, until the user
    // chooses a time of day): it moves on at each minute, and a change of zone keeps the instant.
    bool followsCurrentTime() const { return timePanel_->followsNow(); }
    MinuteTicker* minuteTicker() const { return timePanel_->minuteTicker(); }
    void minutePassed() { timePanel_->clockAdvanced(); }
    Instant equinoxDate() const { return equinoxDate_; }
    Instant summerSolsticeDate() const { return summerSolsticeDate_; }
    Instant winterSolsticeDate() const { return winterSolsticeDate_; }
    const SkyObject& skyObject() const { return *timePanel_->bodyObject(); }
    SkyObjectType skyObjectType() const { return timePanel_->body(); }
    const Calendar& cachedCalendar() const { return timePanel_->calendar(); }
    const std::shared_ptr<TRLocation>& selectedLocation() const { return place_.place(); }
    bool trackingDeviceRotation() const { return trackingDeviceRotation_; }
    void setTrackingDeviceRotation(bool tracking);

    // The display switches, bound to the map's preferences when the screen loads; the overlay draws
    // by them, the screen shows the legend by them and the settings popup writes through them.
    const std::shared_ptr<SkyDisplaySwitches>& displaySwitches() const { return displaySwitches_; }

    // --- operations -------------------------------------------------------------------------------
    void handleWalkthrough();
    void skipTutorial() override;
    void sliderWalkthrough();
    void incrementWalkthrough();
    void nowWalkthrough();

    void moveToLocationAtDefaultZoomLevel(const Location& location);
    void moveToLocationAtCurrentZoomLevel(const Location& location);
    void updateOverlayForLocation(const std::shared_ptr<TRLocation>& location);
    void updateSkyObjectPaths();
    // The day's path with the directions of its rise and set (its curve built once), then the seasons'.
    void updateSkyObjectPaths(double angleAtRise, double angleAtSet);
    void updateMapDisplaySettings();
    // The map source the preferences name now (tile server, MBTiles file, or the basemap alone).
    void reloadTileSource();
    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    void revealButtonPressed();

    void detailsButtonTapped();
    void timeSliderActionStarted();
    void timeSliderActionFinished();
    void incrementDate() { timePanel_->stepDays(1); }
    void decrementDate() { timePanel_->stepDays(-1); }
    void performSunMoonSwitch() { timePanel_->switchBody(); }
    void dateButtonPressed();
    void rotationButtonPressed();
    void nowButtonPressed() { timePanel_->showNow(); }
    void settingsButtonTapped();

    void updateUI();
    void updateUIWithoutRecalculatingPositions();
    void updateUIIncludingTimeSlider();

    void locationManagerDidUpdateHeading(const Notification& notification);
    void dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildLayout();
    void layoutViews();
    void markSelectedLocation();
    void selectedLocationChanged(const std::shared_ptr<TRLocation>& place);
    void timeChanged(TimePanel::Change change);
    void bodyChanged();
    // A day step or the now button: the tutorial's step `key` is done (while it runs) and it goes on.
    void walkthroughControlUsed(const char* key);
    // The season dates take the shown clock time.
    void seasonsFollowTimeOfDay();
    std::vector<TRARSkyObjectPosition> hourlySamples(Instant day) const;
    double seasonAngle(std::optional<Instant> event) const;
    void applyHeading(double heading);
    void showWalkthroughStep(const std::vector<QWidget*>& views, double bubbleHeight, const QString& text);

    MapView* mapView_ = nullptr;
    MapOverlayView* mapOverlayView_ = nullptr;
    QWidget* headerHost_ = nullptr;
    QWidget* panel_ = nullptr;
    Button* rotationButton_ = nullptr;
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
    std::vector<QLabel*> captions_;
    QWidget* legendView_ = nullptr;
    std::vector<QWidget*> legendEntries_;
    QWidget* selectedDateLegendSwatch_ = nullptr;
    QWidget* equinoxLegendSwatch_ = nullptr;
    QWidget* juneSolsticeLegendSwatch_ = nullptr;
    QWidget* decemberSolsticeLegendSwatch_ = nullptr;

    TimePanel* timePanel_ = nullptr;
    Instant equinoxDate_;
    Instant summerSolsticeDate_;
    Instant winterSolsticeDate_;
    std::optional<Heading> currentDeviceHeading_;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
    bool trackingDeviceRotation_ = false;
    // The first region is fitted again while the screen is laid out, until it first appears.
    bool defaultRegionPending_ = false;

    std::vector<ObservationToken> observations_;
    SelectedPlace place_;
};

} // namespace tarvo
