/*
 * Converts between instants (seconds since 1970 GMT) and Julian dates, and carries ecliptic
 * coordinates through equatorial to horizontal ones for an observer, using sidereal time and
 * obliquity. It also gives ΔT, refraction, a shadow ratio and three-point interpolation. The fixed
 * instant and Julian date of J2000 tie the two time scales together. Most conversions come in an
 * Instant form and a Julian-date form; several Instant forms go through julianDateForDate, which
 * keeps only the minute. A date the calendar cannot split gives NaN.
 */
#include "astronomy/AstroUtilities.h"
#include "platform/core/Angles.h"

#include "astronomy/GmtCalendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 2000-01-01 12:00:00 GMT.
constexpr double kJ2000SecondsSince1970 = 946728000.0;
// Julian date of the instant above, so julianDate - kJ2000 counts days from it.
constexpr double kJ2000 = 2451545.0;

} // namespace

// Reduces to [0, 360): x = -30 gives -30 - 360 * floor(-0.083) = 330.
double normalizedAngle360(double x) {
    double r = x - 360.0 * std::floor(x / 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    if (r >= 360.0) { // a tiny negative x rounds up to a full turn
        r -= 360.0;
    }
    return r;
}

// Reduces to [-180, 180]: fmod keeps the sign of x, so 190 becomes -170 and -200 becomes 160,
// while exactly 180 and -180 stay.
double normalizedAngle180(double x) {
    double r = std::fmod(x, 360.0);
    while (r > 180.0) {
        r -= 360.0;
    }
    while (r < -180.0) {
        r += 360.0;
    }
    return r;
}

double AstroUtilities::obliquityForTime(Instant time) {
    const double days = GmtCalendar::wholeDaysBetween(Instant(kJ2000SecondsSince1970), time);
    return (23.4393 - 0.0000004 * days) * kRadiansPerDegree;
}

// Radians, falling 0.0000004 degrees per day from 23.4393 at J2000: 36525 days later gives
// 23.42469 degrees.
double AstroUtilities::obliquityForJulianDate(double julianDate) {
    return (23.4393 - 0.0000004 * (julianDate - kJ2000)) * kRadiansPerDegree;
}

double AstroUtilities::julianDateForDate(Instant date) {
    const auto sp = GmtCalendar::split(date);
    if (!sp) {
        return kNaN;
    }
    // Seconds and fractions of a second are dropped: the result lies on a whole minute.
    const int minuteOfDay = static_cast<int>(sp->secondsOfDay) / 60;
    // Example: 43199 seconds gives minute 719, so hour 11 and minute 59.
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    // Chronological day number of the date less 1721013.5, as the classic formula forms it
    // (exact Gregorian arithmetic, so also right outside 1901-2099).
    const double dayPart = static_cast<double>(sp->days + 719574);
    // Example: days 10957 with 43200 seconds gives 10957 + 719574 + 1721013.5 + 0.5 = 2451545,
    // which is kJ2000.
    return dayPart + 1721013.5 + hour / 24.0 + minute / 1440.0;
}

// Whole days by floor, so a negative fraction counts back from the day before: 2451544.75 gives
// days -1 and 64800 seconds. The fraction's seconds are truncated.
Instant AstroUtilities::dateForJulianDate(double julianDate) {
    const double x = julianDate - kJ2000;
    if (!std::isfinite(x)) {
        return Instant(kNaN);
    }
    const double days = std::floor(x);
    const double seconds = std::trunc((x - days) * 60.0 * 60.0 * 24.0);
    return Instant(kJ2000SecondsSince1970 + days * 86400.0 + seconds);
}

double AstroUtilities::deltaTForTime(Instant time) {
    const auto d = GmtCalendar::date(time);
    if (!d) {
        return kNaN;
    }
    return deltaTForMonth(d->year, d->month);
}

// Decimal year at mid-month, so y is never a whole number and never falls exactly on 1986 or 2005.
// Example: June 2024 gives y = 2024.458, and the 2005–2050 polynomial gives about 74.1 seconds.
// Years outside both ranges use the parabola in centuries from 1820.
double AstroUtilities::deltaTForMonth(int64_t year, int month) {
    const double y = static_cast<double>(year) + (month - 0.5) / 12.0;
    const double t = y - 2000.0;
    if (y > 1986.0 && y < 2005.0) {
        const double t2 = t * t;
        const double t3 = t2 * t;
        return 63.86 + 0.3345 * t - 0.060374 * t2 + 0.0017275 * t3 + 0.000651814 * t2 * t2 + 0.00002373599 * t3 * t2;
    }
    if (y > 2005.0 && y < 2050.0) {
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
}

double AstroUtilities::greenwichSiderealTimeForTime(Instant time) {
    return greenwichSiderealTimeForJulianDate(julianDateForDate(time));
}

// Hours in [0, 24): 18.697374558 at J2000, advancing about 24.0657 sidereal hours per day.
double AstroUtilities::greenwichSiderealTimeForJulianDate(double julianDate) {
    const double g = 18.697374558 + 24.06570982441908 * (julianDate - kJ2000);
    return g - 24.0 * std::floor(g / 24.0);
}

double AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(Instant time) {
    return greenwichSiderealTimeInDegreesAtMidnightForJulianDate(julianDateForDate(time));
}

double AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForJulianDate(double jd) {
    // 0h UT of the date. Equal to round-half-away(jd) - 0.5 for every positive Julian date,
    // and still the start of the day before the Julian period.
    const double jd0 = std::floor(jd - 0.5) + 0.5;
    // Julian centuries from that midnight; unlike the functions above, the result is in degrees.
    const double t = (jd0 - kJ2000) / 36525.0;
    const double theta0 = 100.46061837 + 36000.770053608 * t + 0.000387933 * t * t - t * t * t / 38710000.0;
    return normalizedAngle360(theta0);
}

// A longitude of 15 adds one hour; the sum is not reduced, so it may leave [0, 24).
double AstroUtilities::localSiderealTimeForTime(Instant time, double longitude) {
    return greenwichSiderealTimeForTime(time) + longitude / 15.0;
}

double AstroUtilities::localSiderealTimeForJulianDate(double julianDate, double longitude) {
    return greenwichSiderealTimeForJulianDate(julianDate) + longitude / 15.0;
}

namespace {

// Takes degrees and returns radians; atan2 keeps right ascension in [-pi, pi], and the clamp stops
// a rounded sine past ±1 from giving NaN.
EquatorialCoordinate eclipticToEquatorial(const EclipticCoordinate& ecliptic, double obliquity) {
    const double lambda = ecliptic.eclipticLongitude() * kRadiansPerDegree;
    const double beta = ecliptic.eclipticLatitude() * kRadiansPerDegree;
    const double sinE = std::sin(obliquity);
    const double cosE = std::cos(obliquity);
    const double sinL = std::sin(lambda);
    const double alpha = std::atan2(sinL * cosE - std::tan(beta) * sinE, std::cos(lambda));
    const double delta = std::asin(std::clamp(std::sin(beta) * cosE + std::cos(beta) * sinE * sinL, -1.0, 1.0));
    return EquatorialCoordinate(alpha, delta);
}

HorizontalCoordinate equatorialToHorizontal(const EquatorialCoordinate& equatorial, double localSiderealHours,
                                            const Location& observer) {
    const double phi = observer.latitude() * kRadiansPerDegree;
    const double delta = equatorial.declination();
    const double h = localSiderealHours * 15.0 * kRadiansPerDegree - equatorial.rightAscension();
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double cosH = std::cos(h);
    // Adding pi measures azimuth from north: with h = 0 and a body south of the zenith, atan2
    // gives 0 and the azimuth is pi.
    const double azimuth = std::atan2(std::sin(h), cosH * sinPhi - std::tan(delta) * cosPhi) + kPi;
    // Rounding may carry the sine a hair past 1 for a body in the zenith.
    const double altitude =
        std::asin(std::clamp(sinPhi * std::sin(delta) + cosPhi * std::cos(delta) * cosH, -1.0, 1.0));
    return HorizontalCoordinate(altitude, azimuth);
}

} // namespace

// Leaves right ascension in [-pi, pi], unlike the Julian-date form below, which moves negatives
// into [0, 2pi].
EquatorialCoordinate AstroUtilities::equatorialCoordinatesForEclipticCoordinate(const EclipticCoordinate& ecliptic,
                                                                                Instant time) {
    return eclipticToEquatorial(ecliptic, obliquityForTime(time));
}

EquatorialCoordinate AstroUtilities::equatorialCoordinatesForEclipticCoordinate(const EclipticCoordinate& ecliptic,
                                                                                double julianDate) {
    EquatorialCoordinate c = eclipticToEquatorial(ecliptic, obliquityForJulianDate(julianDate));
    if (c.rightAscension() < 0.0) {
        c.setRightAscension(c.rightAscension() + 2.0 * kPi);
    }
    return c;
}

// The sidereal time goes through julianDateForDate, so seconds within the minute do not move the
// result.
HorizontalCoordinate
AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(const EquatorialCoordinate& equatorial, Instant time,
                                                             const Location& observerLocation) {
    return equatorialToHorizontal(equatorial, localSiderealTimeForTime(time, observerLocation.longitude()),
                                  observerLocation);
}

HorizontalCoordinate
AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(const EquatorialCoordinate& equatorial, double julianDate,
                                                             const Location& observerLocation) {
    return equatorialToHorizontal(equatorial, localSiderealTimeForJulianDate(julianDate, observerLocation.longitude()),
                                  observerLocation);
}

// Cotangent of the altitude in radians: at 45 degrees the shadow equals the height, a ratio of 1.
double AstroUtilities::shadowRatioForAltitude(double altitude) { return 1.0 / std::tan(altitude); }

// Adds refraction in arc minutes for an altitude given in radians; non-finite altitudes and those
// below -1 degree come back unchanged. At the horizon the correction is 1.02 / tan(2.016 degrees),
// about 29 arc minutes.
double AstroUtilities::apparentAltitude(double altitude) {
    const double h = altitude / kRadiansPerDegree;
    if (!std::isfinite(h) || h < -1.0) {
        return altitude;
    }
    const double refractionArcMinutes = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * kRadiansPerDegree);
    return altitude + refractionArcMinutes / 60.0 * kRadiansPerDegree;
}

double AstroUtilities::shadowRatioForHorizontalCoordinate(const HorizontalCoordinate& coordinate) {
    // Every altitude gets a ratio a caller can clamp: NaN would slip through a min/max clamp.
    const double altitude = coordinate.altitude();
    if (!std::isfinite(altitude) || altitude < 0.0) {
        return 0.0; // no position, or below the horizon: no shadow on the ground
    }
    if (altitude == 0.0) {
        return std::numeric_limits<double>::infinity(); // on the horizon the shadow has no end
    }
    const double ratio = shadowRatioForAltitude(altitude);
    return ratio > 0.0 ? ratio : 0.0; // at the zenith (and past it) the shadow is under the object
}

// Quadratic through equally spaced values at -1, 0 and 1, with nValue measured from the middle
// one: {1, 2, 5} at n = 0.5 gives a = 1, b = 3, c = 2, and 2 + 0.25 * 5 = 3.25.
double AstroUtilities::interpolatedValueFromYValues(const double yValues[3], double nValue) {
    const double a = yValues[1] - yValues[0];
    const double b = yValues[2] - yValues[1];
    const double c = b - a;
    return yValues[1] + (nValue / 2.0) * (a + b + nValue * c);
}

} // namespace tarvo
