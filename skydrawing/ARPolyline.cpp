/*
 * Turns a run of projected points into a QPainterPath. Each point is first made finite, and each
 * segment from the last point given is clipped to the grown view. The pen is moved only where a
 * clipped segment does not start where the previous one ended, so pieces that leave and re-enter
 * the view are not joined across the outside.
 */
#include "skydrawing/ARPolyline.h"
#include <cmath>

namespace tarvo {

namespace {
// This is the distance from the view centre at which far and infinite points are placed.
constexpr double kFarAway = 1e9;
}

ARPolyline::ARPolyline(const QRectF& view, double margin)
    : clip_(view.adjusted(-margin, -margin, margin, margin)), centre_(view.center()) {}

void ARPolyline::clear() {
    path_.clear();
    hasLast_ = false;
    penValid_ = false;
}

QPointF ARPolyline::finite(const QPointF& p) const {
    double dx = p.x() - centre_.x();
    double dy = p.y() - centre_.y();
    const bool infinite = std::isinf(dx) || std::isinf(dy);
    if (infinite) {
        // Only the sign of an infinite coordinate is kept: (+inf, 300) points straight right, and
        // (+inf, -inf) points along the diagonal.
        dx = std::isinf(dx) ? std::copysign(1.0, dx) : 0.0;
        dy = std::isinf(dy) ? std::copysign(1.0, dy) : 0.0;
    }
    const double r = std::hypot(dx, dy);
    if (infinite || r > kFarAway)
        return QPointF(centre_.x() + dx / r * kFarAway, centre_.y() + dy / r * kFarAway);
    return p;
}

bool ARPolyline::clip(QPointF& a, QPointF& b) const {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - clip_.left(), clip_.right() - a.x(), a.y() - clip_.top(), clip_.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge lies wholly outside when its start is beyond the edge.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    const QPointF start(a.x() + t0 * dx, a.y() + t0 * dy);
    const QPointF end(a.x() + t1 * dx, a.y() + t1 * dy);
    a = start;
    b = end;
    return true;
}

void ARPolyline::lineTo(const QPointF& point) {
    const QPointF p = finite(point);
    if (!hasLast_) {
        last_ = p;
        hasLast_ = true;
        penValid_ = false;
        // A lone point inside starts a piece, so that a single shown sample still moves the pen.
        if (clip_.contains(p)) {
            path_.moveTo(p);
            penAt_ = p;
            penValid_ = true;
        }
        return;
    }
    QPointF a = last_;
    QPointF b = p;
    // The unclipped point is kept so that the next segment is clipped from the true position.
    last_ = p;
    if (!clip(a, b)) {
        // A segment wholly outside breaks the piece, so the next shown segment starts with a move.
        penValid_ = false;
        return;
    }
    if (!penValid_ || a != penAt_)
        path_.moveTo(a);
    path_.lineTo(b);
    penAt_ = b;
    penValid_ = true;
}

} // namespace tarvo
