#pragma once
// The map module: a map centred on the selected place with the plan-view overlay on top (the day's
// path of the sun or the moon, the sun's equinox and solstice paths, a compass ring and the rise, set
// and current directions), and below it the time slider, day steps, date and now buttons, the
// sun/moon switch, rotation tracking, the ephemeris page, the display settings, the body's elevation,
// azimuth, rise and set, and a legend of the path colours. Scene "MapViewController"; a front screen
// of the side-menu container. Runs tutorial steps 6 to 8; a drag of the map selects a new place.
#include "mapviews/TimeScreenViewController.h"
#include "platform/map/MapView.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/NotificationCenter.h"
#include "services/SkyDisplaySwitches.h"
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

class MapViewController : public TimeScreenViewController, public SkipTutorialDelegate, public MapViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kScreenName = "Map_view";

    explicit MapViewController(QWidget* parent = nullptr);
    ~MapViewController() override;

    // --- the scene's views ------------------------------------------------------------------------
    MapView* mapView() const { return mapView_; }
    MapOverlayView* mapOverlayView() const { return mapOverlayView_; }
    Button* rotationButton() const { return rotationButton_; }
    QWidget* legendView() const { return legendView_; }
    QWidget* selectedDateLegendSwatch() const { return selectedDateLegendSwatch_; }

    // --- state ------------------------------------------------------------------------------------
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
    // The day's path with its rise and set (its curve built once), then the seasons', from the day model.
    void updateSkyObjectPaths();
    void updateMapDisplaySettings();
    // The map source the preferences name now (tile server, MBTiles file, or the basemap alone).
    void reloadTileSource();
    void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) override;
    void revealButtonPressed();

    void timeSliderActionStarted();
    void timeSliderActionFinished();
    void rotationButtonPressed();
    void settingsButtonTapped();

    void updateUI();
    void updateUIWithoutRecalculatingPositions();
    void updateUIIncludingTimeSlider();

    void locationManagerDidUpdateHeading(const Notification& notification);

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
    void timeChanged(TimePanel::Change change) override;
    void bodyChanged() override;
    // A day step or the now button: the tutorial's step `key` is done (while it runs) and it goes on.
    void walkthroughControlUsed(const char* key);
    void applyHeading(double heading);
    void showWalkthroughStep(const std::vector<QWidget*>& views, double bubbleHeight, const QString& text);

    MapView* mapView_ = nullptr;
    MapOverlayView* mapOverlayView_ = nullptr;
    QWidget* headerHost_ = nullptr;
    QWidget* panel_ = nullptr;
    Button* rotationButton_ = nullptr;
    std::vector<QLabel*> captions_;
    QWidget* legendView_ = nullptr;
    std::vector<QWidget*> legendEntries_;
    QWidget* selectedDateLegendSwatch_ = nullptr;
    QWidget* equinoxLegendSwatch_ = nullptr;
    QWidget* juneSolsticeLegendSwatch_ = nullptr;
    QWidget* decemberSolsticeLegendSwatch_ = nullptr;

    std::optional<Heading> currentDeviceHeading_;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
    bool trackingDeviceRotation_ = false;
    // The first region is fitted again while the screen is laid out, until it first appears.
    bool defaultRegionPending_ = false;

    std::vector<ObservationToken> observations_;
};

} // namespace tarvo
