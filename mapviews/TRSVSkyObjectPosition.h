#pragma once
// One sample of a path over the panorama: an instant with the body's heading (azimuth) and pitch
// (altitude) in degrees.
#include "platform/core/Instant.h"
#include <optional>

namespace tarvo {

class TRSVSkyObjectPosition {
public:
    TRSVSkyObjectPosition() = default;
    TRSVSkyObjectPosition(std::optional<Instant> time, double heading, double pitch)
        : time_(time), heading_(heading), pitch_(pitch) {}

    // Unset for the current position.
    const std::optional<Instant>& time() const { return time_; }
    void setTime(std::optional<Instant> time) { time_ = time; }
    double heading() const { return heading_; }
    void setHeading(double heading) { heading_ = heading; }
    double pitch() const { return pitch_; }
    void setPitch(double pitch) { pitch_ = pitch; }

private:
    std::optional<Instant> time_;
    double heading_ = 0;
    double pitch_ = 0;
};

} // namespace tarvo
