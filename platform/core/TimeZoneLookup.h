#pragma once
// Maps a coordinate to the time zone in force there.
#include "platform/core/TimeZone.h"
#include <memory>
#include <optional>

namespace tarvo {

class TimeZoneLookup {
public:
    virtual ~TimeZoneLookup() = default;
    // nullopt when no zone can be given (invalid coordinate, no data).
    virtual std::optional<TimeZone> timeZoneForCoordinate(double latitude, double longitude) const = 0;

    // The lookup the engine uses; none installed means every place is taken as GMT.
    static std::shared_ptr<const TimeZoneLookup> shared();
    static void setShared(std::shared_ptr<const TimeZoneLookup> lookup);

    // The zone of the open sea: Etc/GMT-N east of Greenwich and Etc/GMT+N west of it (the POSIX
    // sign), N = round(longitude / 15) in [-12, 12]; "Etc/GMT" near Greenwich and for a non-finite
    // longitude.
    static TimeZone nauticalZone(double longitude);
};

} // namespace tarvo
