#pragma once
// A location fix: a coordinate with altitude, accuracy and the time it was taken.
#include "platform/core/Instant.h"
#include <cmath>

namespace tarvo {

struct Coordinate2D {
    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0; // degrees, east positive
    bool isValid() const {
        return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90.0 && latitude <= 90.0 &&
               longitude >= -180.0 && longitude <= 180.0;
    }
    bool operator==(const Coordinate2D&) const = default;
};

class Location {
public:
    Location() = default;
    Location(double latitude, double longitude) : coordinate_{latitude, longitude} {}
    Location(Coordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
             Instant timestamp)
        : coordinate_(coordinate), altitude_(altitude), horizontalAccuracy_(horizontalAccuracy),
          verticalAccuracy_(verticalAccuracy), timestamp_(timestamp) {}

    Coordinate2D coordinate() const { return coordinate_; }
    double latitude() const { return coordinate_.latitude; }
    double longitude() const { return coordinate_.longitude; }
    double altitude() const { return altitude_; }                     // metres
    double horizontalAccuracy() const { return horizontalAccuracy_; } // metres; negative = invalid
    double verticalAccuracy() const { return verticalAccuracy_; }
    Instant timestamp() const { return timestamp_; }

    // Great-circle distance in metres (mean Earth radius 6371 km).
    double distanceFromLocation(const Location& other) const;

    bool operator==(const Location&) const = default;

private:
    Coordinate2D coordinate_;
    double altitude_ = 0.0;
    double horizontalAccuracy_ = 0.0;
    double verticalAccuracy_ = -1.0;
    Instant timestamp_;
};

} // namespace tarvo
