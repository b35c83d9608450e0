#pragma once
// The marker views of the camera view: every one knows where in the sky it belongs (`coord`), the
// instant it stands for (`time`) and the zone it shows that instant in (`timeZone`).
#include "astronomy/Coordinates.h"
#include "camera/ARItemView.h"
#include "platform/core/Instant.h"
#include "platform/core/TimeZone.h"
#include <optional>

namespace tarvo {

class SkyObjectView : public ARItemView {
public:
    const std::optional<HorizontalCoordinate>& coord() const { return coord_; }
    void setCoord(std::optional<HorizontalCoordinate> coord) { coord_ = coord; }
    const std::optional<TimeZone>& timeZone() const { return timeZone_; }
    virtual void setTimeZone(std::optional<TimeZone> zone) { timeZone_ = std::move(zone); }
    const std::optional<Instant>& time() const { return time_; }
    virtual void setTime(std::optional<Instant> time) { time_ = time; }

private:
    std::optional<HorizontalCoordinate> coord_;
    std::optional<TimeZone> timeZone_;
    std::optional<Instant> time_;
};

} // namespace tarvo
