#pragma once
// The abstract sky body with the rise, transit and set search.
#include "astronomy/Coordinates.h"
#include "astronomy/RiseSetSearch.h"
#include "astronomy/TRRiseSetTimes.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include <cstdint>
#include <optional>

namespace tarvo {

enum SkyObjectType : int32_t {
    SkyObjectTypeSun = 0,
    SkyObjectTypeMoon = 1,
};

class SkyObject {
public:
    virtual ~SkyObject() = default;

    // The rise, transit and set through the body's own altitude (hValueForKindAtTime) on the
    // local day the caller names: the GMT calendar date of `date`, bounded by the zone offsets the
    // caller gives for its start and end (DayOffsets::forZone of the screen's zone; constant for
    // a day without a clock change). The engine looks up no zone of its own.
    TRRiseSetTimes riseSetTimesForDate(Instant date, const Location& location, DayOffsets offsets) const;
    // The same through `altitude` (degrees).
    TRRiseSetTimes altitudeTimesForDate(Instant date, const Location& location, float altitude,
                                        DayOffsets offsets) const;

    virtual std::optional<HorizontalCoordinate> horizontalCoordinatesForTime(Instant time,
                                                                             const Location& location) const;
    virtual std::optional<HorizontalCoordinate> horizontalCoordinatesForJulianDate(double julianDate,
                                                                                   const Location& location) const;
    virtual std::optional<EclipticCoordinate> eclipticCoordinatesForTime(Instant time) const;
    virtual std::optional<EclipticCoordinate> eclipticCoordinatesForJulianDate(double julianDate) const;
    virtual std::optional<EquatorialCoordinate> equatorialCoordinatesForJulianDate(double julianDate,
                                                                                   const Location& location) const;

    // The kind answers with its constant whatever the stored field holds.
    virtual SkyObjectType skyObjectType() const { return skyObjectType_; }
    void setSkyObjectType(SkyObjectType type) { skyObjectType_ = type; }

    // The class-level hValueForTime: of the receiver's kind (degrees); the base answers 0.
    virtual double hValueForKindAtTime(Instant time) const;

    static double hValue() { return 0.0; }
    static double hValueForTime(Instant) { return 0.0; }

protected:
    SkyObject() = default;

private:
    SkyObjectType skyObjectType_ = SkyObjectTypeSun;
};

} // namespace tarvo
