#pragma once
// Builds drawable polylines from projected points. Projected points can lie very far away (a direction
// almost square to the camera axis projects toward infinity); segments are clipped to a generous
// rectangle around the view first, so that a path neither vanishes nor smears across the screen.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace tarvo {

class ARPolyline {
public:
    // view: the rectangle being drawn; segments are clipped to it grown by margin on every side. The
    // margin only has to hide the cut ends of a line: the lines drawn are at most a few points wide,
    // and stroking lines far off screen costs more than all the rest of a frame.
    explicit ARPolyline(const QRectF& view, double margin = kDefaultMargin);

    static constexpr double kDefaultMargin = 20.0;

    // Continues the current piece to p (or starts it at p). p must be a shown point (no NaN).
    void lineTo(const QPointF& p);
    // Ends the current piece; the next point starts a new one.
    void breakLine() { hasLast_ = false; }
    const QPainterPath& path() const { return path_; }
    QPainterPath& path() { return path_; }
    void clear();

    // A point with infinite coordinates brought to a finite one far away in the same direction from
    // the view's centre; finite points come back as they are.
    QPointF finite(const QPointF& p) const;
    // Clips segment a-b to the clip rectangle (Liang-Barsky); false when nothing of it is inside.
    bool clip(QPointF& a, QPointF& b) const;
    const QRectF& clipRect() const { return clip_; }

private:
    QRectF clip_;
    QPointF centre_;
    QPainterPath path_;
    QPointF last_;  // last point given (unclipped, finite)
    QPointF penAt_; // where the path's current piece ends
    bool hasLast_ = false;
    bool penValid_ = false;
};

} // namespace tarvo
