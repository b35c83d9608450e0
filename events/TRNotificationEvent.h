#pragma once
// One computed event a reminder is about.
#include "platform/core/Instant.h"

#include <optional>

namespace tarvo {

class TRNotificationEvent {
public:
    std::optional<Instant> startTime() const { return startTime_; }
    void setStartTime(std::optional<Instant> t) { startTime_ = t; }
    // Set for the blue and golden hours.
    std::optional<Instant> endTime() const { return endTime_; }
    void setEndTime(std::optional<Instant> t) { endTime_ = t; }
    // Kilometres; set for the perigee and apogee (0 otherwise).
    double distance() const { return distance_; }
    void setDistance(double km) { distance_ = km; }

private:
    std::optional<Instant> startTime_;
    std::optional<Instant> endTime_;
    double distance_ = 0.0;
};

} // namespace tarvo
