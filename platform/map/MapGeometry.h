#pragma once
// Map geometry in Web Mercator: coordinates, spans and regions in degrees, and map points on a square
// world of kMapWorldSize points (x east from the antimeridian, y south from the top edge at about
// 85.05 degrees north), as slippy-map tiles use it.
#include <cmath>

namespace tarvo {

inline constexpr double kMapWorldSize = 268435456.0; // 2^28 map points around the world
inline constexpr double kMapMaxLatitude = 85.0511287798066;
inline constexpr double kEarthRadiusMetres = 6371008.8;

struct MapCoordinate {
    double latitude = 0.0;
    double longitude = 0.0;
    bool isValid() const {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
               std::fabs(longitude) <= 180.0;
    }
};

struct MapCoordinateSpan {
    double latitudeDelta = 0.0;
    double longitudeDelta = 0.0;
};

struct MapCoordinateRegion {
    MapCoordinate center;
    MapCoordinateSpan span;
};

struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

struct MapSize {
    double width = 0.0;
    double height = 0.0;
};

struct MapRect {
    MapPoint origin;
    MapSize size;
    double minX() const { return origin.x; }
    double maxX() const { return origin.x + size.width; }
    double minY() const { return origin.y; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
};

// The map point of a coordinate (latitudes beyond the Mercator limit are held at it).
MapPoint mapPointForCoordinate(const MapCoordinate& coordinate);
MapCoordinate coordinateForMapPoint(const MapPoint& point);
// Great-circle distance between two map points' coordinates, metres.
double metersBetweenMapPoints(const MapPoint& a, const MapPoint& b);
// Great-circle distance between two coordinates, metres.
double metersBetweenCoordinates(const MapCoordinate& a, const MapCoordinate& b);
// Map points per metre at a latitude.
double mapPointsPerMeterAtLatitude(double latitude);

} // namespace tarvo
