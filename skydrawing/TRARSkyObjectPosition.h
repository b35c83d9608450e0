#pragma once
// One sample of a sky path: the body's horizontal coordinate at an instant, and whether the sample
// is a major one (a whole hour that carries a mark and a label). Shared by the camera and map views.
#include "astronomy/Coordinates.h"
#include "platform/core/Instant.h"
#include <optional>

namespace tarvo {

class TRARSkyObjectPosition {
public:
    TRARSkyObjectPosition() = default;
    // The coordinate is absent when the body has no position at that instant.
    TRARSkyObjectPosition(std::optional<HorizontalCoordinate> coordinate, Instant time)
        : coordinate_(coordinate), time_(time) {}

    const std::optional<HorizontalCoordinate>& coordinate() const { return coordinate_; }
    void setCoordinate(std::optional<HorizontalCoordinate> coordinate) { coordinate_ = coordinate; }
    Instant time() const { return time_; }
    void setTime(Instant time) { time_ = time; }
    bool isMajorPosition() const { return isMajorPosition_; }
    void setIsMajorPosition(bool major) { isMajorPosition_ = major; }

    bool operator==(const TRARSkyObjectPosition&) const = default;

private:
    bool isMajorPosition_ = false;
    std::optional<HorizontalCoordinate> coordinate_;
    Instant time_;
};

} // namespace tarvo
