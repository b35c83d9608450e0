#pragma once
// Julian dates, time scales, sidereal time and the frame transforms.
#include "astronomy/Coordinates.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"

namespace tarvo {

double normalizedAngle360(double x);
double normalizedAngle180(double x);

class AstroUtilities {
public:
    AstroUtilities() = delete;

    static double obliquityForTime(Instant time);
    static double obliquityForJulianDate(double julianDate);
    static double julianDateForDate(Instant date);
    static Instant dateForJulianDate(double julianDate);
    static double deltaTForTime(Instant time);
    static double greenwichSiderealTimeForTime(Instant time);
    static double greenwichSiderealTimeForJulianDate(double julianDate);
    static double greenwichSiderealTimeInDegreesAtMidnightForTime(Instant time);
    static double localSiderealTimeForTime(Instant time, double longitude);
    static double localSiderealTimeForJulianDate(double julianDate, double longitude);
    static EquatorialCoordinate equatorialCoordinatesForEclipticCoordinate(const EclipticCoordinate& ecliptic,
                                                                           Instant time);
    static EquatorialCoordinate equatorialCoordinatesForEclipticCoordinate(const EclipticCoordinate& ecliptic,
                                                                           double julianDate);
    static HorizontalCoordinate horizontalCoordinatesForEquatorialCoordinate(const EquatorialCoordinate& equatorial,
                                                                             Instant time,
                                                                             const Location& observerLocation);
    static HorizontalCoordinate horizontalCoordinatesForEquatorialCoordinate(const EquatorialCoordinate& equatorial,
                                                                             double julianDate,
                                                                             const Location& observerLocation);
    static double shadowRatioForAltitude(double altitude);
    // The altitude at which a body at geometric altitude `altitude` (radians) is seen, radians:
    // raised by the refraction of a standard atmosphere (Saemundsson's formula, 10 C, 1010 hPa),
    // about 0.57 degrees at the horizon. Below -1 degree nothing is seen and the altitude is kept.
    static double apparentAltitude(double altitude);
    // 1 / tan(altitude) for a body above the horizon; 0 below it or for a non-finite altitude,
    // +infinity exactly on it. Never NaN or negative.
    static double shadowRatioForHorizontalCoordinate(const HorizontalCoordinate& coordinate);
    static double interpolatedValueFromYValues(const double yValues[3], double nValue);
};

} // namespace tarvo
