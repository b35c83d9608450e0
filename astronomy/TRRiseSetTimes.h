#pragma once
// Rise, transit and set of one local day; each absent when it does not fall in that day.
#include "platform/core/Instant.h"
#include <optional>

namespace tarvo {

class TRRiseSetTimes {
public:
    std::optional<Instant> riseTime() const { return riseTime_; }
    void setRiseTime(std::optional<Instant> t) { riseTime_ = t; }
    std::optional<Instant> transit() const { return transit_; }
    void setTransit(std::optional<Instant> t) { transit_ = t; }
    std::optional<Instant> setTime() const { return setTime_; }
    void setSetTime(std::optional<Instant> t) { setTime_ = t; }

    bool operator==(const TRRiseSetTimes&) const = default;

private:
    std::optional<Instant> riseTime_;
    std::optional<Instant> transit_;
    std::optional<Instant> setTime_;
};

} // namespace tarvo
