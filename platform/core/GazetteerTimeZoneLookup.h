#pragma once
// The time zone of a coordinate: the zone of the nearest populated place of the gazetteer; at sea
// (no place within kMaxLandDistance) the nautical zone of the longitude.
#include "platform/core/Gazetteer.h"
#include "platform/core/TimeZoneLookup.h"

#include <memory>

namespace tarvo {

class GazetteerTimeZoneLookup : public TimeZoneLookup {
public:
    static constexpr double kMaxLandDistance = 300000.0; // metres

    // Uses Gazetteer::shared(), loaded on the first lookup rather than here.
    GazetteerTimeZoneLookup();
    explicit GazetteerTimeZoneLookup(std::shared_ptr<const Gazetteer> gazetteer);
    ~GazetteerTimeZoneLookup() override;

    // nullopt for an invalid coordinate (NaN, out of range) or an empty gazetteer.
    std::optional<TimeZone> timeZoneForCoordinate(double latitude, double longitude) const override;

    // Etc/GMT-N east of Greenwich and Etc/GMT+N west of it (the POSIX sign), N = round(longitude / 15)
    // in [-12, 12]; "Etc/GMT" near Greenwich and for a non-finite longitude.
    static TimeZone nauticalZone(double longitude);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
