#include "platform/core/Location.h"
#include "platform/core/Angles.h"

#include <cmath>
#include <ctime>

namespace tarvo {

// Read from the system's clock as seconds and nanoseconds: std::chrono::system_clock counts
// nanoseconds in 64 bits, which overflows past the year 2262 (the dates then shown were of 1677-1831).
Instant Instant::now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Instant(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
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
