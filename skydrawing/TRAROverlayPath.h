#pragma once
// A sky path drawn as a projected polyline, 5 points wide, optionally with a dot at each major sample.
// A sample that is not shown breaks the line; the next shown one starts a new piece.
#include "skydrawing/ARPolyline.h"
#include "skydrawing/TRAROverlayItem.h"
#include "skydrawing/TRARSkyObjectPosition.h"
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <optional>
#include <vector>

namespace tarvo {

class TRAROverlayPath : public TRAROverlayItem {
public:
    TRAROverlayPath();

    using TRAROverlayItem::draw;
    void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform) override;
    // The same drawing; the offsets are not used.
    void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double offsetX,
              double offsetY) override;

    const std::vector<TRARSkyObjectPosition>& pathPositions() const { return pathPositions_; }
    void setPathPositions(std::vector<TRARSkyObjectPosition> positions) { pathPositions_ = std::move(positions); }
    const QColor& pathColor() const { return pathColor_; }
    void setPathColor(const QColor& color) { pathColor_ = color; }
    bool shouldStrokeMajorPositions() const { return shouldStrokeMajorPositions_; }
    void setShouldStrokeMajorPositions(bool stroke) { shouldStrokeMajorPositions_ = stroke; }
    const std::optional<QColor>& majorPositionColor() const { return majorPositionColor_; }
    void setMajorPositionColor(std::optional<QColor> color) { majorPositionColor_ = color; }
    float majorPositionRadius() const { return majorPositionRadius_; }
    void setMajorPositionRadius(float radius) { majorPositionRadius_ = radius; }

    // The drawing in two steps: projecting the samples (returns the area the drawing will cover, empty
    // when nothing is drawn) and painting what was projected.
    QRectF prepare(const QRectF& rect, const ARMatrix4& projectionTransform);
    void paint(QPainter& context) const;

    // The polyline of the last drawing and whether it placed at least one sample.
    const QPainterPath& bezierPath() const { return bezierPath_; }
    bool pathVisible() const { return pathVisible_; }
    // The centres of the dots of the last drawing (each as wide as the dot picture).
    const std::vector<QPointF>& dots() const { return dots_; }

    static constexpr double kLineWidth = 5.0;

private:
    QPainterPath bezierPath_;
    bool pathVisible_ = false;
    std::vector<QPointF> dots_;
    bool shouldStrokeMajorPositions_ = false;
    float majorPositionRadius_ = 10.0f;
    std::vector<TRARSkyObjectPosition> pathPositions_;
    QColor pathColor_;
    std::optional<QColor> majorPositionColor_;
};

// A filled circle of the colour and radius (with a one-point rim of `rim` unless it is transparent),
// drawn once per screen ratio and reused by the camera, map and panorama overlays: translucent
// antialiased fills are slow to draw one by one. GUI thread; the reference holds until the next call.
const QImage& overlayDotPicture(const QColor& color, float radius, qreal dpr, const QColor& rim = Qt::transparent);
// Device pixels per point where `painter` draws: its device's ratio times any scaling it draws with
// (a widget grabbed into a picture of ratio 2 paints on a device of ratio 1, scaled by 2). Pictures
// made at this ratio are copied pixel for pixel.
qreal overlayPictureScale(const QPainter& painter);

} // namespace tarvo
