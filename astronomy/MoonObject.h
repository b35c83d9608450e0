#pragma once
// The moon as a sky body: position, distance, rise/set altitude, phases, apsides and the
// lunar day record.
#include "astronomy/SkyObject.h"
#include "astronomy/TRLunarEphemeris.h"
#include <string>

namespace tarvo {

class MoonObject : public SkyObject {
public:
    MoonObject() = default;

    // Topocentric altitude (no refraction) and azimuth from north through east, radians.
    // Changes in whole-minute steps. Always given; an input that is not a number gives NaN.
    std::optional<HorizontalCoordinate> horizontalCoordinatesForTime(Instant time,
                                                                     const Location& location) const override;
    // The same position for a Julian date (universal time).
    std::optional<HorizontalCoordinate> horizontalCoordinatesForJulianDate(double julianDate,
                                                                           const Location& location) const override;
    // Geocentric ecliptic position in degrees; the longitude is not reduced.
    std::optional<EclipticCoordinate> eclipticCoordinatesForTime(Instant time) const override;
    std::optional<EclipticCoordinate> eclipticCoordinatesForJulianDate(double julianDate) const override;

    // Kepler's equation, angles in degrees. Stops when two steps agree within 0.001 degrees
    // (at most 50 steps); a mean anomaly or eccentricity that is not a number gives NaN.
    static double eccentricAnomalyForMeanAnomaly(double meanAnomaly, double eccentricity);

    // The day's rise, transit and set for the place, and the moon's state at the day's
    // reference instant: the transit, or else the middle between the rise (or the start of the
    // local day of `date`, bounded by `offsets` as for riseSetTimesForDate) and the set (or the
    // start of the following day).
    // A place whose coordinate is not valid gets no rise, transit or set; an instant that is
    // not finite or lies outside the engine's calendar gives an unfilled record (NaN numbers,
    // invalid instants, empty texts).
    TRLunarEphemeris fullEphemerisForDate(Instant date, const Location& location, DayOffsets offsets) const;

    // The instant a day's phase is read at: the transit, or else the middle between the rise (or
    // the start of the day of `date` in the process default zone) and the set (or the start of
    // the day after the rise).
    static Instant phaseReferenceInstant(const TRRiseSetTimes& times, Instant date);
    // The same within a known local day: the transit, or else the middle between the rise (or
    // `dayStart`) and the set (or `dayEnd`, the first instant of the following day).
    static Instant phaseReferenceInstant(const TRRiseSetTimes& times, Instant dayStart, Instant dayEnd);

    SkyObjectType skyObjectType() const override { return SkyObjectTypeMoon; }
    double hValueForKindAtTime(Instant time) const override { return hValueForTime(time); }

    // Altitude of the moon's centre at rise and set, degrees (about +0.09 to +0.18).
    static double hValueForTime(Instant time);

    // Phase picture asset name, illuminated fraction (0 to 1) and phase name at an instant.
    static std::string phaseImageForDate(Instant date);
    static double illuminatedFractionForDate(Instant date);
    static std::string phaseNameForDate(Instant date);

    // Julian Ephemeris Day of the phase of the lunation the instant's decimal year points to
    // (may lie before or after the instant).
    static double newMoonForDate(Instant date);
    static double fullMoonForDate(Instant date);
    static double firstQuarterForDate(Instant date);
    static double lastQuarterForDate(Instant date);

    // The last new moon not after the instant, and the first phase not before it (the series'
    // dynamical times turned into universal time, ΔT earlier). An invalid instant for invalid input.
    static Instant mostRecentNewMoonForDate(Instant date);
    static Instant nextNewMoonForDate(Instant date);
    static Instant nextFirstQuarterForDate(Instant date);
    static Instant nextLastQuarterForDate(Instant date);
    static Instant nextFullMoonForDate(Instant date);
    // Seconds since mostRecentNewMoonForDate; never negative.
    static double ageOfMoonForDate(Instant date);

    // Distance between the centres of the Earth and the moon, km.
    static double distanceFromEarthForDate(Instant date);

    // The first true apogee or perigee at or after the instant (in universal time, like the
    // phases). An invalid instant for invalid input.
    static Instant timeOfNextApogeeFromDate(Instant date);
    static Instant timeOfNextPerigeeFromDate(Instant date);
};

} // namespace tarvo
