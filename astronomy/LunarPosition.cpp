/*
 * Computes the moon's geocentric ecliptic position from mean orbital elements that grow linearly
 * with days, then adds the largest periodic corrections. Kepler's equation is solved by
 * MoonObject. The resulting parallax distance feeds MoonObject's topocentric altitude, and the
 * longitude and latitude feed the ecliptic-to-equatorial transform.
 */
#include "astronomy/LunarPosition.h"
#include "platform/core/Angles.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/MoonObject.h"
#include <cmath>
#include <numbers>

namespace tarvo {
namespace {

double sinDeg(double x) { return std::sin(x * kRadiansPerDegree); }
double cosDeg(double x) { return std::cos(x * kRadiansPerDegree); }

} // namespace

LunarPosition lunarPositionForJulianDate(double julianDate) {
    // Days from Julian date 2451543.5, negative before it; every element below is linear in d.
    const double d = julianDate - 2451543.5;

    // Orbital elements of the moon.
    const double N = normalizedAngle360(125.1228 - 0.0529538083 * d);
    const double i = 5.1454;
    const double w = normalizedAngle360(318.0634 + 0.1643573223 * d);
    const double a = 60.2666;
    const double e = 0.054900;
    const double M = normalizedAngle360(115.3654 + 13.0649929509 * d);

    // M is reduced to [0, 360) before the solver; the eccentricity is the same at every date.
    const double E = MoonObject::eccentricAnomalyForMeanAnomaly(M, e);

    // Position in the plane of the orbit.
    const double xv = a * (cosDeg(E) - e);
    const double yv = a * std::sqrt(1.0 - e * e) * sinDeg(E);
    // v comes from atan2, so it lies in (-180, 180] degrees; r is the unperturbed distance,
    // between a(1 - e) and a(1 + e), about 56.96 to 63.58 Earth radii.
    const double v = std::atan2(yv, xv) * kDegreesPerRadian;
    const double r = std::sqrt(xv * xv + yv * yv);

    // Position in ecliptic space.
    const double vw = v + w;
    // Turns the orbit-plane point by v + w within the plane, tilts it by i about the node line,
    // then turns it by N around the ecliptic pole.
    const double xh = r * (cosDeg(N) * cosDeg(vw) - sinDeg(N) * sinDeg(vw) * cosDeg(i));
    const double yh = r * (sinDeg(N) * cosDeg(vw) + cosDeg(N) * sinDeg(vw) * cosDeg(i));
    const double zh = r * sinDeg(vw) * sinDeg(i);
    // lon0 from atan2 lies in (-180, 180]; the corrections below add at most about 2.47 degrees,
    // which gives the header's unreduced range.
    const double lon0 = std::atan2(yh, xh) * kDegreesPerRadian;
    const double lat0 = std::atan2(zh, std::sqrt(xh * xh + yh * yh)) * kDegreesPerRadian;

    // Arguments of the main perturbations.
    const double Ms = 356.047 + 0.9856002585 * d;
    // Ms and ws are not reduced, so D and F grow large far from d = 0; sinDeg accepts any angle.
    const double ws = 282.9404 + 0.0000470935 * d;
    const double Lm = N + w + M;
    const double D = Lm - (ws + Ms);
    const double F = Lm - N;

    LunarPosition p;
    p.eclipticLongitude = lon0 - 1.274 * sinDeg(M - 2 * D) + 0.658 * sinDeg(2 * D) - 0.186 * sinDeg(Ms) -
                          0.059 * sinDeg(2 * M - 2 * D) - 0.057 * sinDeg(M - 2 * D + Ms) + 0.053 * sinDeg(M + 2 * D) +
                          0.046 * sinDeg(2 * D - Ms) + 0.041 * sinDeg(M - Ms) - 0.035 * sinDeg(D) -
                          0.031 * sinDeg(M + Ms) - 0.015 * sinDeg(2 * F - 2 * D) + 0.011 * sinDeg(M - 4 * D);
    p.eclipticLatitude = lat0 - 0.173 * sinDeg(F - 2 * D) - 0.055 * sinDeg(M - F - 2 * D) -
                         0.046 * sinDeg(M + F - 2 * D) + 0.033 * sinDeg(F + 2 * D) + 0.017 * sinDeg(2 * M + F);
    p.distance = r;
    p.meanAnomaly = M;
    p.elongation = D;
    // The two largest distance terms change r by at most 1.04 Earth radii; MoonObject uses this
    // value for the parallax.
    p.parallaxDistance = r - 0.58 * cosDeg(M - 2 * D) - 0.46 * cosDeg(2 * D);
    return p;
}

} // namespace tarvo
