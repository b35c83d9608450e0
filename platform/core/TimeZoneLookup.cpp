/*
 * Builds the open-sea zones once and keeps the process-wide lookup behind a mutex. nauticalZone
 * turns a longitude into an index into the prebuilt table, and shared and setShared swap the
 * installed pointer.
 */
#include "platform/core/TimeZoneLookup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>

namespace tarvo {
namespace {

// Rounds longitude/15 to the nearest hour, halves away from zero, then clamps: 97.5 gives 6.5 and
// then 7, and 200 gives 13, held to 12.
int nauticalHours(double longitude) {
    if (!std::isfinite(longitude))
        return 0;
    return static_cast<int>(std::clamp(std::lround(longitude / 15.0), -12L, 12L));
}

const std::array<TimeZone, 25>& nauticalZones() {
    static const std::array<TimeZone, 25> zones = [] {
        std::array<TimeZone, 25> z;
        for (int hours = -12; hours <= 12; ++hours) {
            // POSIX signs: Etc/GMT-3 is three hours east of Greenwich.
            const std::string id = hours == 0  ? "Etc/GMT"
                                   : hours > 0 ? "Etc/GMT-" + std::to_string(hours)
                                               : "Etc/GMT+" + std::to_string(-hours);
            // The slot hours+12 maps -12..12 onto 0..24. When the named lookup fails, a fixed
            // offset with the same east-positive seconds stands in.
            z[static_cast<std::size_t>(hours + 12)] = TimeZone::named(id).value_or(TimeZone::fixedOffset(hours * 3600));
        }
        return z;
    }();
    return zones;
}

struct SharedLookup {
    std::mutex mutex;
    std::shared_ptr<const TimeZoneLookup> lookup;
};

SharedLookup& sharedLookup() {
    static SharedLookup state;
    return state;
}

} // namespace

std::shared_ptr<const TimeZoneLookup> TimeZoneLookup::shared() {
    auto& state = sharedLookup();
    std::lock_guard lock(state.mutex);
    // Hands back a copy of the pointer, so the caller's lookup stays alive even if setShared
    // replaces it meanwhile.
    return state.lookup;
}

TimeZone TimeZoneLookup::nauticalZone(double longitude) {
    return nauticalZones()[static_cast<std::size_t>(nauticalHours(longitude) + 12)];
}

void TimeZoneLookup::setShared(std::shared_ptr<const TimeZoneLookup> lookup) {
    auto& state = sharedLookup();
    std::lock_guard lock(state.mutex);
    state.lookup = std::move(lookup);
}

} // namespace tarvo
