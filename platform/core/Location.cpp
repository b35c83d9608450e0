#include "platform/core/Location.h"
#include "platform/core/Angles.h"

#include <chrono>
#include <cmath>

namespace tarvo {

Instant Instant::now() {
    using namespace std::chrono;
    return Instant(duration<double>(system_clock::now().time_since_epoch()).count());
}

double Location::distanceFromLocation(const Location& other) const {
    constexpr double kEarthRadius = 6371000.0;
    const double lat1 = latitude() * kRadiansPerDegree, lat2 = other.latitude() * kRadiansPerDegree;
    const double dLat = lat2 - lat1, dLon = (other.longitude() - longitude()) * kRadiansPerDegree;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2.0 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1.0 - a)));
}

} // namespace tarvo
