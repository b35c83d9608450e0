/*
 * Converts between latitude/longitude and Web Mercator map points, and measures great-circle
 * distances in metres. Distances between map points go back through coordinates, so they follow
 * the sphere rather than the projected plane.
 */
#include "platform/map/MapGeometry.h"
#include "platform/core/Angles.h"
#include <algorithm>

namespace tarvo {

// The latitude is held at the Mercator limit so that tan and 1/cos stay finite. For example, (0,
// 0) gives x = y = kMapWorldSize / 2, because log(tan 0 + 1/cos 0) = log 1 = 0.
MapPoint mapPointForCoordinate(const MapCoordinate& c) {
    const double lat = std::clamp(c.latitude, -kMapMaxLatitude, kMapMaxLatitude) * kRadiansPerDegree;
    const double x = (c.longitude + 180.0) / 360.0 * kMapWorldSize;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kPi) / 2.0 * kMapWorldSize;
    return {x, y};
}

MapCoordinate coordinateForMapPoint(const MapPoint& p) {
    const double longitude = p.x / kMapWorldSize * 360.0 - 180.0;
    // n runs from pi at the top edge (y = 0) to -pi at the bottom edge (y = kMapWorldSize).
    const double n = kPi - 2.0 * kPi * p.y / kMapWorldSize;
    const double latitude = std::atan(std::sinh(n)) / kRadiansPerDegree;
    return {latitude, longitude};
}

double metersBetweenCoordinates(const MapCoordinate& a, const MapCoordinate& b) {
    const double p1 = a.latitude * kRadiansPerDegree;
    const double p2 = b.latitude * kRadiansPerDegree;
    const double dp = p2 - p1;
    const double dl = (b.longitude - a.longitude) * kRadiansPerDegree;
    // This is the haversine term.
    const double h =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can push sqrt(h) slightly past 1, and asin is undefined there.
    return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

double metersBetweenMapPoints(const MapPoint& a, const MapPoint& b) {
    return metersBetweenCoordinates(coordinateForMapPoint(a), coordinateForMapPoint(b));
}

double mapPointsPerMeterAtLatitude(double latitude) {
    // This is the length of the parallel. At latitude 60 the cosine is 0.5, so a metre spans twice
    // as many map points as at the equator. The clamp keeps the cosine above zero, which avoids
    // division by zero at the poles.
    const double circumference = 2.0 * kPi * kEarthRadiusMetres *
                                 std::cos(std::clamp(latitude, -kMapMaxLatitude, kMapMaxLatitude) * kRadiansPerDegree);
    return kMapWorldSize / circumference;
}

} // namespace tarvo
