#pragma once
// The sun: its position from the low-precision solar formulas, its day record and the
// instants of the year's equinoxes and solstices.
#include "astronomy/SkyObject.h"
#include "astronomy/TRSolarEphemeris.h"

namespace tarvo {

class SunObject : public SkyObject {
public:
    SunObject() = default;

    std::optional<HorizontalCoordinate> horizontalCoordinatesForJulianDate(double julianDate,
                                                                           const Location& location) const override;
    std::optional<HorizontalCoordinate> horizontalCoordinatesForTime(Instant time,
                                                                     const Location& location) const override;
    std::optional<EquatorialCoordinate> equatorialCoordinatesForJulianDate(double julianDate,
                                                                           const Location& location) const override;
    std::optional<EclipticCoordinate> eclipticCoordinatesForJulianDate(double julianDate) const override;

    // The day's solar events for the local day of `date` bounded by `offsets` (as for
    // riseSetTimesForDate), and the four season instants of its GMT year.
    TRSolarEphemeris fullEphemerisForDate(Instant date, const Location& location, DayOffsets offsets) const;

    SkyObjectType skyObjectType() const override { return SkyObjectTypeSun; }
    double hValueForKindAtTime(Instant time) const override { return hValueForTime(time); }

    // Name of the sun's picture in the asset catalogue.
    static const char* sunImage() { return "sun_image"; }
    // Altitude of the sun's centre at sunrise and sunset, degrees.
    static double hValue() { return -0.83333; }
    static double hValueForTime(Instant) { return hValue(); }

    // The sun's ecliptic position (latitude 0) and horizontal position, always given.
    static EclipticCoordinate sunEclipticCoordinatesForJulianDate(double julianDate);
    static HorizontalCoordinate sunHorizontalCoordinatesForJulianDate(double julianDate, const Location& location);

    // Seasons of the instant's GMT year, in universal time (the series' dynamical time less ΔT).
    // An instant that is not finite gives an instant that is not finite.
    static Instant equinoxOrSolsticeForJDE0(double jde0, double y);
    static Instant vernalEquinoxForYear(Instant date);
    static Instant summerSolsticeForYear(Instant date);
    static Instant autumnalEquinoxForYear(Instant date);
    static Instant winterSolsticeForYear(Instant date);
};

} // namespace tarvo
