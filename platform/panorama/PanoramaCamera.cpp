/*
 * Normalises the panorama camera's angles and projects between directions and view points like a
 * pinhole camera, with focalLength shared by both directions of the projection. Two free functions
 * give great-circle distance and initial bearing between latitude/longitude pairs.
 */
#include "platform/panorama/PanoramaCamera.h"
#include "platform/core/Angles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo {

namespace {}

PanoramaCamera PanoramaCamera::normalized() const {
    PanoramaCamera c = *this;
    if (!std::isfinite(c.heading))
        c.heading = 0;
    // fmod keeps the sign of its argument, so adding 360 and taking fmod again maps negatives into
    // range: -30 stays -30, then becomes 330.
    c.heading = std::fmod(std::fmod(c.heading, 360.0) + 360.0, 360.0);
    c.pitch = std::isfinite(c.pitch) ? std::clamp(c.pitch, -kMaximumPitch, kMaximumPitch) : 0.0;
    c.fieldOfView =
        std::isfinite(c.fieldOfView) ? std::clamp(c.fieldOfView, kMinimumFieldOfView, kMaximumFieldOfView) : 90.0;
    return c;
}

double PanoramaCamera::focalLength(double width) const {
    // Half the width over the tangent of half the field of view: 90 degrees in an 800-point view
    // gives 400.
    return width / 2.0 / std::tan(fieldOfView * kRadiansPerDegree / 2.0);
}

QPointF PanoramaCamera::pointForOrientation(PanoramaOrientation o, QSizeF size) const {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(o.heading) || !std::isfinite(o.pitch) || size.isEmpty())
        return {nan, nan};
    const double h = o.heading * kRadiansPerDegree, p = o.pitch * kRadiansPerDegree;
    const double ch = heading * kRadiansPerDegree, cp = pitch * kRadiansPerDegree;
    // Directions in east, north, up.
    const double dx = std::cos(p) * std::sin(h), dy = std::cos(p) * std::cos(h), dz = std::sin(p);
    // The camera's forward, right and up axes; right has no vertical part because the camera has
    // no roll.
    const double fx = std::cos(cp) * std::sin(ch), fy = std::cos(cp) * std::cos(ch), fz = std::sin(cp);
    const double rx = std::cos(ch), ry = -std::sin(ch);
    const double ux = -std::sin(cp) * std::sin(ch), uy = -std::sin(cp) * std::cos(ch), uz = std::cos(cp);
    const double zc = dx * fx + dy * fy + dz * fz;
    // zc is the depth along the forward axis; the negated test also rejects NaN, and the margin
    // keeps the division below finite near 90 degrees off axis.
    if (!(zc > 1e-6))
        return {nan, nan};
    const double xc = dx * rx + dy * ry;
    const double yc = dx * ux + dy * uy + dz * uz;
    const double f = focalLength(size.width());
    // Screen y grows downwards, hence the minus. A level camera facing north, 90-degree field, 800
    // wide, looking at heading 45: zc and xc are both about 0.707, so x is 400 + 400 = 800, the
    // right edge.
    return {size.width() / 2.0 + f * xc / zc, size.height() / 2.0 - f * yc / zc};
}

PanoramaOrientation PanoramaCamera::orientationForPoint(QPointF point, QSizeF size) const {
    const double f = focalLength(size.width());
    const double xc = (point.x() - size.width() / 2.0) / f;
    const double yc = (size.height() / 2.0 - point.y()) / f;
    const double ch = heading * kRadiansPerDegree, cp = pitch * kRadiansPerDegree;
    const double fx = std::cos(cp) * std::sin(ch), fy = std::cos(cp) * std::cos(ch), fz = std::sin(cp);
    const double rx = std::cos(ch), ry = -std::sin(ch);
    const double ux = -std::sin(cp) * std::sin(ch), uy = -std::sin(cp) * std::cos(ch), uz = std::cos(cp);
    // The ray through the point, not normalised; atan2 below needs only ratios.
    const double dx = fx + xc * rx + yc * ux, dy = fy + xc * ry + yc * uy, dz = fz + yc * uz;
    PanoramaOrientation o;
    o.heading = std::fmod(std::atan2(dx, dy) / kRadiansPerDegree + 360.0, 360.0);
    o.pitch = std::atan2(dz, std::hypot(dx, dy)) / kRadiansPerDegree;
    return o;
}

double panoramaDistanceMetres(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kRadiansPerDegree, p2 = lat2 * kRadiansPerDegree;
    const double dp = p2 - p1, dl = (lon2 - lon1) * kRadiansPerDegree;
    const double a =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Haversine formula on the Earth's mean radius; the min keeps rounding from pushing asin's
    // argument past 1.
    return 2.0 * 6371008.8 * std::asin(std::min(1.0, std::sqrt(a)));
}

double panoramaBearingDegrees(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kRadiansPerDegree, p2 = lat2 * kRadiansPerDegree, dl = (lon2 - lon1) * kRadiansPerDegree;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    // atan2 answers -180..180; adding 360 and taking fmod gives 0..360, so due east along the
    // equator gives 90.
    return std::fmod(std::atan2(y, x) / kRadiansPerDegree + 360.0, 360.0);
}

} // namespace tarvo
