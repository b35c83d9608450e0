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

    // The day's rise, transit and set through the body's own altitude (hValueForKindAtTime).
    TRRiseSetTimes riseSetTimesForDate(Instant date, const Location& location) const;
    // The same with the zone's offsets at the local day's start and end given (a year of days).
    TRRiseSetTimes riseSetTimesForDate(Instant date, const Location& location, DayOffsets offsets) const;
    TRRiseSetTimes altitudeTimesForDate(Instant date, const Location& location, float altitude) const;
    // The same with the zone's offsets at the local day's start and end given instead of looked up
    // (clock-change days; callers that run many searches for one place, e.g. a year of days).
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
