/*
 * Draws a body's path across the camera view as one stroked line through its projected samples,
 * with optional filled dots at the major samples. A sample with no coordinate, or one that
 * projects to a hidden point, breaks the line, and the path starts a new piece where it next
 * appears. The built path is kept in bezierPath_, and pathVisible_ records whether any sample was
 * shown.
 */
#include "camera/TRAROverlayPath.h"
#include <QPen>

namespace tarvo {

TRAROverlayPath::TRAROverlayPath() : pathColor_(QColor::fromRgbF(1.0f, 1.0f, 0.0f, 0.65f)) {}

// The two offsets are ignored; paths are never shifted.
void TRAROverlayPath::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double,
                           double)
{
    draw(context, rect, projectionTransform);
}

void TRAROverlayPath::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform)
{
    if (pathPositions_.empty())
        return;
    ARPolyline line(rect);
    pathVisible_ = false;
    bool previousShown = false;
    // Without its own dot colour, each dot takes the path colour.
    const QColor dotColor = majorPositionColor_.value_or(pathColor_);
    const float diameter = 2.0f * majorPositionRadius_;
    const QRectF& bounds = line.clipRect();

    for (const TRARSkyObjectPosition& sample : pathPositions_) {
        QPointF p = ARHiddenPoint();
        if (sample.coordinate())
            p = ARUtilities::getViewLocationOfHorizontalCoordinate(*sample.coordinate(), rect, projectionTransform,
                                                                   false);
        const bool shown = ARPointIsShown(p);
        if (shown) {
            // A new piece starts only at the first shown sample after a hidden one. For example,
            // shown, hidden, shown gives two separate pieces.
            if (!previousShown)
                line.breakLine();
            line.lineTo(p);
            pathVisible_ = true;
            if (shouldStrokeMajorPositions_ && sample.isMajorPosition()) {
                const QPointF c = line.finite(p);
                // A dot is drawn only at a finite point inside the clip rectangle.
                if (bounds.contains(c)) {
                    const QRectF dot(c.x() - majorPositionRadius_, c.y() - majorPositionRadius_, diameter, diameter);
                    context.save();
                    context.setPen(Qt::NoPen);
                    context.setBrush(dotColor);
                    context.drawEllipse(dot);
                    context.restore();
                }
            }
        }
        previousShown = shown;
    }
    bezierPath_ = line.path();
    // The stroke happens only when some sample was shown, though bezierPath_ is updated either
    // way.
    if (pathVisible_) {
        context.save();
        QPen pen(pathColor_, kLineWidth);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        context.setPen(pen);
        context.setBrush(Qt::NoBrush);
        context.drawPath(bezierPath_);
        context.restore();
    }
}

} // namespace tarvo
