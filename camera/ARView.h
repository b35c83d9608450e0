#pragma once
// The camera sky view. It holds the body whose path is shown, the selected place, the day and the
// selected instant; computes the day's path (49 half-hourly samples, a marker at every whole and half
// hour), the selected body's marker with its foot on the horizon and, for the sun, the equinox and
// solstice paths; and runs a frame loop that turns the device attitude into the camera matrix, places
// the markers, hands the matrix to the overlay and points an arrow toward the body when no marker of
// the day is well inside the screen.
//
// Children, bottom to top: the camera picture (TRCameraPreviewView, kept below every other child),
// the overlay (ARDrawingView) and the marker layer, which paints the foot marker, the arrow
// background, the arrow, the day's markers and the selected marker in that order.
//
// The view owns no camera: the screen sets the picture's frame source (captureView) and the lens's
// perspective (configureProjection); without them the view paints its sky over no picture.
#include "astronomy/SkyObject.h"
#include "camera/ARDrawingView.h"
#include "camera/ARItemView.h"
#include "camera/ARMarkerLayer.h"
#include "skydrawing/ARUtilities.h"
#include "camera/SkyObjectView.h"
#include "camera/TRCameraPreviewView.h"
#include "platform/core/Calendar.h"
#include "platform/motion/DeviceMotionManager.h"
#include "platform/motion/DisplayLink.h"
#include "platform/system/LocationProvider.h"
#include "services/TRLocation.h"
#include <QPointer>
#include <QString>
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
    void setAzimuthOffset(double radians) {
        azimuthOffset_ = radians;
        wakeDisplayLink();
    }
    // Perspective set-up at camera activation: the field of view the camera reports (degrees; 0 =
    // unknown) and its zoom factor. The perspective follows the view's aspect from then on: every
    // resize makes it anew for the view's current size.
    void configureProjection(float fieldOfView, double zoomFactor);
    // The part of the view the screen shows (in the view's coordinates; the whole view unless the
    // screen says otherwise): a view larger than its screen, shaped like the camera's picture, is
    // cut off at the screen's edges. The arrow stands at the bottom of this part, and the day's
    // markers count as on screen by its edges.
    QRectF visibleRect() const;
    void setVisibleRect(const std::optional<QRectF>& rect);
    // The height at the bottom of the shown part that the screen's controls cover.
    void setCoveredBottom(double points);
    // Where the arrow and its disc stand: at the middle of the shown part, 0.67 of its height
    // down or 72.5 points above its bottom, whichever is higher; in a low window, the disc whole
    // above the covered bottom where there is room for it, and smaller (with its arrow) where the
    // band between the middle, where a level device's horizon and compass letters are, and the
    // covered bottom is too short for it.
    QPointF arrowCenter() const;
    // The disc's side: 105 points, less in a low window.
    double arrowDiscSide() const;
    double horizontalFOV() const { return horizontalFOV_; }
    const ARMatrix4& projectionTransform() const { return projectionTransform_; }
    void setProjectionTransform(const ARMatrix4& m) { projectionTransform_ = m; }
    const ARMatrix4& cameraTransform() const { return cameraTransform_; }
    const ARMatrix4& projectionCameraTransform() const { return projectionCameraTransform_; }

    // ---- running ----
    // start: device motion and the display link. stop: motion and the link. The place comes from
    // the screen (setSelectedLocation, setPlaceTimeZone).
    void start();
    void stop();
    bool isStarted() const { return started_; }

    // The camera picture, kept below every other child; the screen's camera shows its frames here.
    TRCameraPreviewView* captureView() const { return captureView_; }

    void startDeviceMotion();
    void stopDeviceMotion();
    void startDisplayLink();
    void stopDisplayLink();
    // The frame loop sleeps (its link paused, so the frame clock can stop) while the device lies
    // still and nothing the frame shows changes; a movement or any change wakes it.
    void wakeDisplayLink();
    // The per-tick step: the attitude becomes the camera matrix and a frame is drawn, unless
    // nothing the frame shows has changed since the last one (a device lying still costs no paint).
    void onDisplayLink(DisplayLink& link);
    // The per-frame step (only while in the foreground): markers, overlay matrix, arrow.
    void drawFrame();
    // Something the next frame shows has changed outside the view's own setters: the next tick
    // draws even when the device has not moved.
    void setNeedsFrame() {
        ++frameGeneration_;
        overlayChanged_ = true;
        wakeDisplayLink();
    }
    // Only the markers of the chosen time or the arrow changed (not the pose, the paths or the
    // labels): the next tick repaints only where they were and are, and the labels that make way.
    void setNeedsMarkerFrame() {
        ++frameGeneration_;
        wakeDisplayLink();
    }
    // Frames drawn so far (tests and measurements).
    int framesDrawn() const { return framesDrawn_; }

    // ---- what the screen hears from the location service ----
    // No position can be had: the day's markers go (the path stays).
    void locationDidFail();
    // A heading below zero (none) stops the frame loop; a valid one brings back a loop it stopped
    // while the view runs.
    void headingDidChange(const Heading& heading);

    // ---- model ----
    const std::shared_ptr<SkyObject>& skyObject() const { return skyObject_; }
    void setSkyObject(std::shared_ptr<SkyObject> body);
    const std::shared_ptr<TRLocation>& selectedLocation() const { return selectedLocation_; }
    // The shown place; the zone of its address when it is known already (else the zone comes later,
    // through setPlaceTimeZone).
    void setSelectedLocation(std::shared_ptr<TRLocation> place);
    // The zone of the shown place's address is known: the hour labels and the day's samples follow it.
    void setPlaceTimeZone(const TimeZone& zone);
    const std::vector<std::shared_ptr<SkyObjectView>>& skyObjectViews() const {
        settle();
        return skyObjectViews_;
    }
    void setSkyObjectViews(std::vector<std::shared_ptr<SkyObjectView>> views);
    const std::optional<Instant>& date() const { return date_; }
    void setDate(std::optional<Instant> date);
    const std::optional<Instant>& selectedPositionTime() const { return selectedPositionTime_; }
    // The selected instant and the body's position then, as the screen's readout has it (none where
    // the body has no position): the selected marker and its foot stand there.
    void setSelectedPosition(Instant time, std::optional<HorizontalCoordinate> position);
    bool inForeground() const { return inForeground_; }
    void setInForeground(bool inForeground) {
        inForeground_ = inForeground;
        wakeDisplayLink();
    }

    // The day's path with its markers and the season paths follow the body, the day, the place and
    // its zone, which arrive one after another: a change marks them stale, and they are computed
    // once when next needed (before the window paints, at a frame, or when one of the parts below
    // is read). These compute at once.
    void calculateSkyObjectPositions();
    // (the selected marker and its foot, made when missing, placed at the handed position)
    void calculatePositionForSelectedTime();
    void calculateEquinoxAndSolstices();
    // Computes the stale paths now (nothing when they are up to date).
    void updatePathsIfNeeded();

    // ---- arrow ----
    // Pictures by catalogue name, cross-dissolved in (0.2 s for the background, 0.25 s for the arrow).
    void setArrowBackground(const QString& imageName);
    void setArrowImage(const QString& imageName);
    void showArrowWithAngle(double radians);
    void hideArrow();

    // ---- display switches: the overlay's; a change of one draws the next frame ----
    SkyDisplaySwitches& displaySwitches() const { return arDrawingView_->displaySwitches(); }
    // Hands the screen's switches to the overlay (the view starts with its own, all off).
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches);

    // The screen's rise and set refresh, called when the place changes.
    void setUpdateRiseSetTimes(std::function<void()> update) { updateRiseSetTimes_ = std::move(update); }
    // The controls the screen lays over this view (in its coordinates, asked at every frame): the
    // overlay's labels make way for them as for the markers.
    void setCoveringControls(std::function<std::vector<QRectF>()> controls) { coveringControls_ = std::move(controls); }

    // ---- parts, for the screen and for those who look at what is shown ----
    ARDrawingView* arDrawingView() const {
        settle();
        return arDrawingView_;
    }
    ARMarkerLayer* markerLayer() const {
        settle();
        return markerLayer_;
    }
    const std::shared_ptr<DeviceMotionManager>& motionManager() const { return motionManager_; }
    DisplayLink* displayLink() const { return displayLink_.get(); }
    const std::shared_ptr<ARImageView>& arrowView() const { return arrowView_; }
    const std::shared_ptr<ARImageView>& arrowBackground() const { return arrowBackground_; }
    const std::optional<HorizontalCoordinate>& currentSkyObjectPosition() const {
        settle();
        return currentSkyObjectPosition_;
    }
    const std::shared_ptr<SkyObjectView>& currentSkyObjectView() const {
        settle();
        return currentSkyObjectView_;
    }
    const std::shared_ptr<SkyObjectView>& currentSkyObjectHorizonProjection() const {
        settle();
        return currentSkyObjectHorizonProjection_;
    }
    bool isArrowAppearing() const { return arrowAppearing_; }

    // The calendar the view's samples are computed in: the process default zone when the view is
    // made, then the zone of the shown place's address. Each view has its own.
    const Calendar& sampleCalendar() const { return sampleCalendar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the paths depend on has changed: they are computed when next needed.
    void setNeedsPaths();
    // Reading the parts brings stale paths up to date first.
    void settle() const { const_cast<ARView*>(this)->updatePathsIfNeeded(); }
    // Overlay and marker layer fill the view; the arrow keeps its place relative to the view's size.
    void layoutSubviews();
    void placeArrow();
    void applySampleCalendarZone();
    std::vector<TRARSkyObjectPosition> daySamples(const DateComponents& day,
                                                  std::vector<std::shared_ptr<SkyObjectView>>* views);
    void removeSelectedMarkers();
    struct ArrowPlace {
        QPointF center;
        double side;
    };
    ArrowPlace arrowPlace() const;
    // The arrow's size on a disc of the current side.
    QSizeF arrowSize() const;
    // The disc's frame behind the arrow at the arrow's place.
    QRectF arrowDiscFrame() const;
    // Where the disc shrinks to while the arrow is hidden: the middle of the shown part.
    QRectF arrowDiscHiddenFrame() const;
    // Tells the overlay where the marker layer and the screen's controls lie over its labels.
    void reserveLabelRoom();

    ARDrawingView* arDrawingView_ = nullptr;
    ARMarkerLayer* markerLayer_ = nullptr;
    std::unique_ptr<DisplayLink> displayLink_;
    bool dozing_ = false;
    std::shared_ptr<void> movementWatch_; // wakes the frame loop when the device moves
    std::shared_ptr<DeviceMotionManager> motionManager_;
    std::shared_ptr<ARImageView> arrowView_;
    std::shared_ptr<ARImageView> arrowBackground_;
    std::optional<HorizontalCoordinate> currentSkyObjectPosition_;
    std::shared_ptr<SkyObjectView> currentSkyObjectView_;
    std::shared_ptr<SkyObjectView> currentSkyObjectHorizonProjection_;
    bool inForeground_ = false;
    ObservationToken displaySwitchesObservation_;
    std::shared_ptr<SkyObject> skyObject_;
    Calendar sampleCalendar_;
    std::shared_ptr<TRLocation> selectedLocation_;
    std::optional<TimeZone> placeZone_; // of the shown place's address, once known
    std::vector<std::shared_ptr<SkyObjectView>> skyObjectViews_;
    std::optional<Instant> date_;
    std::optional<Instant> selectedPositionTime_;
    bool pathsStale_ = false;
    QPointer<QWidget> paintWatchedWindow_; // whose paints bring stale paths up to date first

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
    std::function<std::vector<QRectF>()> coveringControls_;
    // What the last drawn frame was drawn from; a tick that finds the same draws nothing.
    struct FrameInputs {
        ARMatrix4 camera{};
        ARMatrix4 projection{};
        double roll = 0;
        double azimuthOffset = 0;
        QSize size;
        unsigned generation = 0;
        bool foreground = false;
        bool operator==(const FrameInputs&) const = default;
        // The same projection of the sky: all but the model's generation alike.
        bool sameView(const FrameInputs& o) const {
            return camera == o.camera && projection == o.projection && roll == o.roll &&
                   azimuthOffset == o.azimuthOffset && size == o.size && foreground == o.foreground;
        }
    };
    // What the marker layer paints that moves without the pose: the chosen time's marker, its
    // foot, the arrow and its disc.
    std::vector<QRectF> movingMarkerRects() const;
    FrameInputs frameInputs(double roll) const;
    std::optional<FrameInputs> drawnInputs_;
    unsigned frameGeneration_ = 0;
    bool overlayChanged_ = true;
    int framesDrawn_ = 0;

    TRCameraPreviewView* captureView_ = nullptr;
    std::optional<std::pair<float, double>> projectionSetting_; // the lens the perspective is made for
    QSize projectionSize_;                                      // and the view size it was made for
    std::optional<QRectF> visibleRect_;
    double coveredBottom_ = 0;
    bool arrowHiding_ = false; // the disc shrinks away
};

} // namespace tarvo
