#pragma once
// The time zone of a coordinate guessed from the gazetteer: the zone of the nearest populated place; at
// sea (no place within kMaxLandDistance) the nautical zone of the longitude. Only a stand-in for when
// the boundary data (BoundaryTimeZoneLookup) is missing: far from towns it is often wrong.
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
