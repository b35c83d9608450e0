#pragma once
// The overlay laid over the camera picture. At every frame of the camera view it receives the combined
// projection matrix and redraws, turned with the device's tilt: the horizon line, the equinox and
// solstice paths (sun only), the day path, and the compass, hour and season labels.
#include "astronomy/SkyObject.h"
#include "skydrawing/ARUtilities.h"
#include "skydrawing/TRAROverlayPath.h"
#include "skydrawing/TRAROverlayText.h"
#include "skydrawing/TRARSkyObjectPosition.h"
#include "platform/motion/DeviceMotionManager.h"
#include "services/DateFormatter.h"
#include "services/SkyDisplaySwitches.h"
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

class ARDrawingView : public QWidget {
    Q_OBJECT
public:
    explicit ARDrawingView(QWidget* parent = nullptr);

    // Rectangles no label is drawn over (the markers and the arrow drawn above the overlay); a
    // change redraws the overlay.
    void setReservedLabelRects(std::vector<QRectF> rects);
    const std::vector<QRectF>& reservedLabelRects() const { return reservedLabelRects_; }
    // Where the last drawing put its labels (those left out for want of room are not there).
    const std::vector<QRectF>& drawnLabelRects() const { return drawnLabelRects_; }

    // The frame drawing into `context` for the rectangle `rect` (the overlay's bounds).
    void drawRect(QPainter& context, const QRectF& rect);
    void drawHorizon(QPainter& context);

    QPointF getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate,
                                                  bool allowingPointsBehind) const;
    // The matrix the overlay projects with: the one it was given, turned by the calibration offset.
    const ARMatrix4& projectionCameraTransform() const { return projectionCameraTransform_; }
    void setProjectionCameraTransform(const ARMatrix4& matrix);
    // The visual calibration (radians), added to every azimuth the overlay projects, as the camera
    // view adds it to its markers' azimuths, so that paths, labels and horizon move with them.
    double azimuthOffset() const { return azimuthOffset_; }
    void setAzimuthOffset(double radians);

    // Samples of the four paths; each setter also makes the labels of the whole-hour samples.
    const std::vector<TRARSkyObjectPosition>& skyObjectPositions() const { return skyObjectPositions_; }
    void setSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& equinoxSkyObjectPositions() const { return equinoxSkyObjectPositions_; }
    void setEquinoxSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& summerSolsticeSkyObjectPositions() const {
        return summerSolsticeSkyObjectPositions_;
    }
    void setSummerSolsticeSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& winterSolsticeSkyObjectPositions() const {
        return winterSolsticeSkyObjectPositions_;
    }
    void setWinterSolsticeSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions);

    // The zone the labels' times are shown in (the shown place's, handed by its view); until one is
    // handed, the zone of the formatters as they are.
    void setTimeZone(const TimeZone& zone) { timeZone_ = zone; }
    // The overlay's formatters (process-wide), moved to the view's zone first.
    DateFormatter& timeFormatter() const;
    DateFormatter& dateLabelFormatter() const;

    SkyObjectType skyObjectType() const { return skyObjectType_; }
    // Stores the kind and colours the paths for it.
    void setSkyObjectType(SkyObjectType type);

    const std::shared_ptr<DeviceMotionManager>& motionManager() const { return motionManager_; }
    void setMotionManager(std::shared_ptr<DeviceMotionManager> manager) { motionManager_ = std::move(manager); }

    // What the overlay draws: the screen's switches, handed by the camera view (until then its own,
    // in memory, all off).
    SkyDisplaySwitches& displaySwitches() const { return *displaySwitches_; }
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) { displaySwitches_ = std::move(switches); }

    // The drawing items, for those who look at what is drawn.
    const TRAROverlayPath& skyObjectPath() const { return skyObjectPath_; }
    const TRAROverlayPath& equinoxPath() const { return equinoxPath_; }
    const TRAROverlayPath& summerSolsticePath() const { return summerSolsticePath_; }
    const TRAROverlayPath& winterSolsticePath() const { return winterSolsticePath_; }
    const std::vector<TRAROverlayText>& skyObjectLabels() const { return skyObjectLabels_; }
    const std::vector<TRAROverlayText>& equinoxLabels() const { return equinoxLabels_; }
    const std::vector<TRAROverlayText>& summerSolsticeLabels() const { return summerSolsticeLabels_; }
    const std::vector<TRAROverlayText>& winterSolsticeLabels() const { return winterSolsticeLabels_; }
    const std::vector<TRAROverlayText>& horizonLabels() const { return horizonLabels_; }
    // The horizon polyline of the last drawing (empty when nothing of it was used).
    const QPainterPath& horizonPath() const { return horizonPath_; }

    // The label rotation of the current device tilt: -(atan2(g.y, g.x) + pi/2), single precision.
    float labelRotation() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Draws the paths in order. Paths that share one translucency are drawn opaque into a layer that
    // is then laid over at that translucency: much faster than translucent antialiased strokes, and
    // crossings of the paths show the later path instead of a blend of the two.
    void drawPaths(QPainter& context, const QRectF& rect, const std::vector<TRAROverlayPath*>& paths);
    // Paints opaque drawing into the layer, then lays it over the context at `alpha`: only the tiles
    // of the layer that `areas` (in the view's coordinates) meet are cleared and laid over.
    void drawThroughLayer(QPainter& context, const QRectF& view, const std::vector<QRectF>& areas, double alpha,
                          const std::function<void(QPainter&)>& paint);

    std::vector<TRAROverlayText> seasonLabels(const std::vector<TRARSkyObjectPosition>& positions) const;

    std::vector<HorizontalCoordinate> horizonCoordinates_;
    ARMatrix4 projectionCameraTransform_{};
    ARMatrix4 givenProjectionCameraTransform_{};
    double azimuthOffset_ = 0;
    TRAROverlayPath skyObjectPath_;
    TRAROverlayPath equinoxPath_;
    TRAROverlayPath summerSolsticePath_;
    TRAROverlayPath winterSolsticePath_;
    std::vector<TRAROverlayText> skyObjectLabels_;
    std::vector<TRAROverlayText> equinoxLabels_;
    std::vector<TRAROverlayText> summerSolsticeLabels_;
    std::vector<TRAROverlayText> winterSolsticeLabels_;
    std::vector<TRAROverlayText> horizonLabels_;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_ = std::make_shared<SkyDisplaySwitches>();
    std::optional<TimeZone> timeZone_;
    SkyObjectType skyObjectType_ = SkyObjectTypeSun;
    std::vector<TRARSkyObjectPosition> skyObjectPositions_;
    std::vector<TRARSkyObjectPosition> equinoxSkyObjectPositions_;
    std::vector<TRARSkyObjectPosition> summerSolsticeSkyObjectPositions_;
    std::vector<TRARSkyObjectPosition> winterSolsticeSkyObjectPositions_;
    std::shared_ptr<DeviceMotionManager> motionManager_;
    QPainterPath horizonPath_;
    QImage pathLayer_;
    std::vector<QRectF> reservedLabelRects_;
    std::vector<QRectF> drawnLabelRects_;
    std::vector<QRectF> labelPlaces_; // where the last drawing's labels would stand, drawn or not
};

} // namespace tarvo
