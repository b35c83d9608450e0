#pragma once
// The camera sky view. It holds the body whose path is shown, the selected place, the day and the
// selected instant; computes the day's path (49 half-hourly samples, a marker at every whole and half
// hour), the selected body's marker with its foot on the horizon and, for the sun, the equinox and
// solstice paths; and runs a frame loop that turns the device attitude into the camera matrix, places
// the markers, hands the matrix to the overlay and points an arrow toward the body when no marker of
// the day is well inside the screen.
//
// Children, bottom to top: the camera picture (added by the capture code below this view's other
// children), the overlay (ARDrawingView) and the marker layer, which paints the foot marker, the arrow
// background, the arrow, the day's markers and the selected marker in that order.
#include "astronomy/SkyObject.h"
#include "camera/ARDrawingView.h"
#include "camera/ARItemView.h"
#include "camera/ARMarkerLayer.h"
#include "camera/ARUtilities.h"
#include "camera/SkyObjectView.h"
#include "platform/core/Calendar.h"
#include "platform/motion/DeviceMotionManager.h"
#include "platform/motion/DisplayLink.h"
#include "platform/system/NotificationCenter.h"
#include "services/TRLocation.h"
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class ARView : public QWidget {
    Q_OBJECT
public:
    explicit ARView(QWidget* parent = nullptr);
    ~ARView() override;

    // ---- projection ----
    // The camera view's projection: the calibration offset is added to the azimuth.
    QPointF getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate,
                                                  bool allowingPointsBehind) const;
    double azimuthOffset() const { return azimuthOffset_; }
    void setAzimuthOffset(double radians) { azimuthOffset_ = radians; }
    // Perspective set-up at camera activation: the field of view the camera reports (degrees; 0 =
    // unknown) and its zoom factor, with the view's aspect at this moment.
    void configureProjection(float fieldOfView, double zoomFactor);
    double horizontalFOV() const { return horizontalFOV_; }
    const ARMatrix4& projectionTransform() const { return projectionTransform_; }
    void setProjectionTransform(const ARMatrix4& m) { projectionTransform_ = m; }
    const ARMatrix4& cameraTransform() const { return cameraTransform_; }
    const ARMatrix4& projectionCameraTransform() const { return projectionCameraTransform_; }

    // ---- running ----
    // Starts the location request, device motion and the display link / stops motion and the link.
    void start();
    void stop();
    bool isStarted() const { return started_; }
    void startLocation();
    void startDeviceMotion();
    void stopDeviceMotion();
    void startDisplayLink();
    void stopDisplayLink();
    // The per-tick step: the attitude becomes the camera matrix and a frame is drawn.
    void onDisplayLink(DisplayLink& link);
    // The per-frame step (only while in the foreground): markers, overlay matrix, arrow.
    void drawFrame();

    // ---- notices ----
    void locationManagerDidUpdateLocation(const Notification& notification);
    void locationManagerDidFail(const Notification& notification);
    void locationManagerDidUpdateHeading(const Notification& notification);

    // ---- model ----
    const std::shared_ptr<SkyObject>& skyObject() const { return skyObject_; }
    void setSkyObject(std::shared_ptr<SkyObject> body);
    const std::shared_ptr<TRLocation>& selectedLocation() const { return selectedLocation_; }
    void setSelectedLocation(std::shared_ptr<TRLocation> place);
    const std::vector<std::shared_ptr<SkyObjectView>>& skyObjectViews() const { return skyObjectViews_; }
    void setSkyObjectViews(std::vector<std::shared_ptr<SkyObjectView>> views);
    const std::optional<Instant>& date() const { return date_; }
    void setDate(std::optional<Instant> date);
    const std::optional<Instant>& selectedPositionTime() const { return selectedPositionTime_; }
    void setSelectedPositionTime(std::optional<Instant> time);
    bool inForeground() const { return inForeground_; }
    void setInForeground(bool inForeground) { inForeground_ = inForeground; }

    void calculateSkyObjectPositions();
    void calculatePositionForSelectedTime();
    void calculateEquinoxAndSolstices();

    // ---- arrow ----
    // Pictures by catalogue name, cross-dissolved in (0.2 s for the background, 0.25 s for the arrow).
    void setArrowBackground(const QString& imageName);
    void setArrowImage(const QString& imageName);
    void showArrowWithAngle(double radians);
    void hideArrow();

    // ---- display switches, passed on to the overlay ----
    bool showsEquinoxPath() const { return showsEquinoxPath_; }
    void setShowsEquinoxPath(bool shows);
    bool showsSummerSolsticePath() const { return showsSummerSolsticePath_; }
    void setShowsSummerSolsticePath(bool shows);
    bool showsWinterSolsticePath() const { return showsWinterSolsticePath_; }
    void setShowsWinterSolsticePath(bool shows);
    bool showsEquinoxSolsticeDates() const { return showsEquinoxSolsticeDates_; }
    void setShowsEquinoxSolsticeDates(bool shows);
    bool showsHorizon() const { return showsHorizon_; }
    void setShowsHorizon(bool shows);

    // The screen's rise and set refresh, called when the place changes.
    void setUpdateRiseSetTimes(std::function<void()> update) { updateRiseSetTimes_ = std::move(update); }

    // ---- parts, for the screen and for those who look at what is shown ----
    ARDrawingView* arDrawingView() const { return arDrawingView_; }
    ARMarkerLayer* markerLayer() const { return markerLayer_; }
    const std::shared_ptr<DeviceMotionManager>& motionManager() const { return motionManager_; }
    DisplayLink* displayLink() const { return displayLink_.get(); }
    const std::shared_ptr<ARImageView>& arrowView() const { return arrowView_; }
    const std::shared_ptr<ARImageView>& arrowBackground() const { return arrowBackground_; }
    const std::optional<HorizontalCoordinate>& currentSkyObjectPosition() const { return currentSkyObjectPosition_; }
    const std::shared_ptr<SkyObjectView>& currentSkyObjectView() const { return currentSkyObjectView_; }
    const std::shared_ptr<SkyObjectView>& currentSkyObjectHorizonProjection() const
    {
        return currentSkyObjectHorizonProjection_;
    }
    bool isArrowAppearing() const { return arrowAppearing_; }

    // The calendar the samples are computed in (one for the process).
    static Calendar& sampleCalendar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Overlay and marker layer fill the view; the arrow keeps its place relative to the view's size.
    void layoutSubviews();
    void applySampleCalendarZone();
    std::vector<TRARSkyObjectPosition> daySamples(const DateComponents& day,
                                                  std::vector<std::shared_ptr<SkyObjectView>>* views);
    void removeSelectedMarkers();
    void placementStatusChanged();
    double arrowY() const;

    ARDrawingView* arDrawingView_ = nullptr;
    ARMarkerLayer* markerLayer_ = nullptr;
    std::unique_ptr<DisplayLink> displayLink_;
    std::shared_ptr<DeviceMotionManager> motionManager_;
    std::shared_ptr<ARImageView> arrowView_;
    std::shared_ptr<ARImageView> arrowBackground_;
    std::optional<HorizontalCoordinate> currentSkyObjectPosition_;
    std::shared_ptr<SkyObjectView> currentSkyObjectView_;
    std::shared_ptr<SkyObjectView> currentSkyObjectHorizonProjection_;
    bool inForeground_ = false;
    bool showsEquinoxPath_ = false;
    bool showsSummerSolsticePath_ = false;
    bool showsWinterSolsticePath_ = false;
    bool showsEquinoxSolsticeDates_ = false;
    bool showsHorizon_ = false;
    std::shared_ptr<SkyObject> skyObject_;
    std::shared_ptr<TRLocation> selectedLocation_;
    std::vector<std::shared_ptr<SkyObjectView>> skyObjectViews_;
    std::optional<Instant> date_;
    std::optional<Instant> selectedPositionTime_;

    ARMatrix4 projectionTransform_{};
    ARMatrix4 cameraTransform_{};
    ARMatrix4 projectionCameraTransform_{};
    double horizontalFOV_ = 0;
    double azimuthOffset_ = 0;
    bool started_ = false;
    bool arrowAppearing_ = false;
    bool arrowEverShown_ = false;
    int backgroundAnimation_ = 0;
    int arrowAnimation_ = 0;
    int arrowImageTransition_ = 0;
    int arrowBackgroundTransition_ = 0;
    std::function<void()> updateRiseSetTimes_;

    // Last: observations end before anything they call into goes away.
    ObservationToken placemarkStatusObservation_;
    ObservationToken selectedLocationObservation_;
    ObservationToken headingObservation_;
    ObservationToken failObservation_;
};

} // namespace tarvo
