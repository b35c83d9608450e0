/*
 * Computes the moon's sky position, distance, Kepler solution and daily ephemeris record.
 * Positions come from the orbital-element model in LunarPosition and pass through the
 * ecliptic-to-equatorial and equatorial-to-horizontal transforms. The altitude is then lowered for
 * parallax. The distance comes from a periodic-term series over four angles. fullEphemerisForDate
 * ties these together: it finds the day's rise, transit and set, picks one reference instant, and
 * reads phase, age, distance, apsides and next phases at that instant.
 */
#include "astronomy/MoonObject.h"
#include "platform/core/Angles.h"
#include "astronomy/AngleMultiples.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/LunarPhaseNames.h"
#include "astronomy/LunarPosition.h"
#include "astronomy/MeeusLunarTables.h"
#include "astronomy/RiseSetSearch.h"
#include "platform/core/Calendar.h"
#include "platform/core/TimeZone.h"
#include <cmath>
#include <limits>
#include <numbers>

namespace tarvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Kepler's equation converges in one or two steps for the moon; the bound only matters for
// inputs that are not numbers or eccentricities near 1.
constexpr int kMaxKeplerSteps = 50;

// fmod keeps the sign of x, so results lie in (-360, 360), not [0, 360).
double reducedDegrees(double x) { return std::fmod(x, 360.0); }

std::optional<HorizontalCoordinate> topocentric(HorizontalCoordinate h, double parallaxDistance) {
    // The parallax comes from the perturbed distance in Earth radii: a distance of 60 gives
    // asin(1/60), about 0.0167 rad (0.95 degrees). Scaling by cos(altitude) lowers a body on the
    // horizon by the full amount and one at the zenith by nothing.
    const double p = std::asin(1.0 / parallaxDistance);
    h.setAltitude(h.altitude() - p * std::cos(h.altitude()));
    return h;
}

// The device-zone calendar of the day record, kept and moved along with the process default zone.
Calendar& deviceCalendar() {
    // There is one calendar per thread, built once; each call compares its zone with the current
    // default and switches it, so a changed default zone is picked up on the next call.
    thread_local Calendar calendar{TimeZone::defaultZone()};
    const TimeZone zone = TimeZone::defaultZone();
    if (!(calendar.timeZone() == zone))
        calendar.setTimeZone(zone);
    return calendar;
}

} // namespace

std::optional<HorizontalCoordinate> MoonObject::horizontalCoordinatesForTime(Instant time,
                                                                             const Location& location) const {
    // The Julian date drives the position model; both frame transforms are given the instant
    // itself.
    const double jd = AstroUtilities::julianDateForDate(time);
    const LunarPosition moon = lunarPositionForJulianDate(jd);
    const EclipticCoordinate ecliptic(moon.eclipticLatitude, moon.eclipticLongitude);
    const EquatorialCoordinate equatorial = AstroUtilities::equatorialCoordinatesForEclipticCoordinate(ecliptic, time);
    return topocentric(AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(equatorial, time, location),
                       moon.parallaxDistance);
}

std::optional<HorizontalCoordinate> MoonObject::horizontalCoordinatesForJulianDate(double julianDate,
                                                                                   const Location& location) const {
    const LunarPosition moon = lunarPositionForJulianDate(julianDate);
    const EclipticCoordinate ecliptic(moon.eclipticLatitude, moon.eclipticLongitude);
    const EquatorialCoordinate equatorial =
        AstroUtilities::equatorialCoordinatesForEclipticCoordinate(ecliptic, julianDate);
    return topocentric(AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(equatorial, julianDate, location),
                       moon.parallaxDistance);
}

std::optional<EclipticCoordinate> MoonObject::eclipticCoordinatesForTime(Instant time) const {
    return eclipticCoordinatesForJulianDate(AstroUtilities::julianDateForDate(time));
}

std::optional<EclipticCoordinate> MoonObject::eclipticCoordinatesForJulianDate(double julianDate) const {
    const LunarPosition moon = lunarPositionForJulianDate(julianDate);
    return EclipticCoordinate(moon.eclipticLatitude, moon.eclipticLongitude);
}

double MoonObject::eccentricAnomalyForMeanAnomaly(double meanAnomaly, double eccentricity) {
    const double M = meanAnomaly;
    const double e = eccentricity;
    if (!std::isfinite(M) || !std::isfinite(e))
        return kNaN;
    // The starting guess is in degrees: M + e·sin M·(1 + e·cos M), with the sine term scaled to
    // degrees. For e = 0.0549 and M = 90 it is 93.1455; one Newton step gives 93.1408, a change of
    // 0.0047, so a second step runs.
    double E0 =
        M + kDegreesPerRadian * e * std::sin(M * kRadiansPerDegree) * (1.0 + e * std::cos(M * kRadiansPerDegree));
    double E1 = E0;
    for (int step = 0; step < kMaxKeplerSteps; ++step) {
        // Newton step on E - e·sin E - M = 0 with the e·sin E term in degrees; the derivative 1 -
        // e·cos E stays near 1 for a small eccentricity.
        E1 = E0 - (E0 - kDegreesPerRadian * e * std::sin(E0 * kRadiansPerDegree) - M) /
                      (1.0 - e * std::cos(E0 * kRadiansPerDegree));
        // The negated test also stops on a NaN step; the last E1 is returned whether the loop
        // stopped early or ran out of steps.
        if (!(std::fabs(E1 - E0) > 0.001))
            break;
        E0 = E1;
    }
    return E1;
}

double MoonObject::hValueForTime(Instant time) {
    const double distance = distanceFromEarthForDate(time);
    const double parallax = 0.0024427778 / (distance / 149598000.0);
    return 0.7275 * parallax - 0.5666666;
}

double MoonObject::distanceFromEarthForDate(Instant date) {
    // The Julian Ephemeris Day is the universal-time Julian date plus ΔT converted from seconds to
    // days; T counts Julian centuries from 2451545.0.
    const double jde = AstroUtilities::julianDateForDate(date) + AstroUtilities::deltaTForTime(date) / 86400.0;
    const double T = (jde - 2451545.0) / 36525.0;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;

    // Each angle is reduced with fmod, which keeps the sign, so for T before 2000 it may be
    // negative; only its sines and cosines are used.
    const double D =
        reducedDegrees(297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868.0 - T4 / 113065000.0);
    const double M = reducedDegrees(357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000.0);
    const double Mp =
        reducedDegrees(134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699.0 - T4 / 14712000.0);
    const double F =
        reducedDegrees(93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000.0 + T4 / 863310000.0);
    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;

    // Checks at compile time that every term's multiples stay within the bounds the tables below
    // are built for (4 for D and M', 2 for M and F), so each at() asks only for a precomputed
    // multiple.
    static_assert(multiplesWithin(meeus::kLunarDistanceTerms, 4, [](const auto& t) { return t.d; }) &&
                  multiplesWithin(meeus::kLunarDistanceTerms, 2, [](const auto& t) { return t.m; }) &&
                  multiplesWithin(meeus::kLunarDistanceTerms, 4, [](const auto& t) { return t.mp; }) &&
                  multiplesWithin(meeus::kLunarDistanceTerms, 2, [](const auto& t) { return t.f; }));
    const AngleMultiples<4> d(D);
    const AngleMultiples<2> m(M);
    const AngleMultiples<4> mp(Mp);
    const AngleMultiples<2> f(F);
    double sigmaR = 0.0;
    for (const meeus::LunarDistanceTerm& term : meeus::kLunarDistanceTerms) {
        // The argument dD + mM + m'M' + fF is assembled from precomputed sine/cosine pairs by the
        // angle-addition rules instead of one cos call per term; a and b hold its two halves.
        const UnitPair a = d.at(term.d).plus(m.at(term.m));
        const UnitPair b = mp.at(term.mp).plus(f.at(term.f));
        double coefficient = term.sigmaR;
        // Terms with M are scaled by E once for a multiple of ±1 and by E squared for ±2.
        if (term.m == 1 || term.m == -1)
            coefficient *= E;
        else if (term.m == 2 || term.m == -2)
            coefficient *= E * E;
        sigmaR += coefficient * (a.c * b.c - a.s * b.s); // cos(dD + mM + m'M' + fF)
    }
    // The series sum is divided by 1000 before it is added to the constant mean distance, giving
    // kilometres.
    return 385000.56 + sigmaR / 1000.0;
}

Instant MoonObject::phaseReferenceInstant(const TRRiseSetTimes& times, Instant date) {
    if (times.transit())
        return *times.transit();
    Calendar& calendar = deviceCalendar();
    // Without a transit, the midpoint runs from the rise (or the start of the date's day in the
    // device zone) to the set (or the start of the day after that first bound). A rise at 20:00
    // with no set gives 22:00.
    const Instant a = times.riseTime() ? *times.riseTime() : calendar.startOfDay(date);
    const Instant b = times.setTime() ? *times.setTime() : calendar.startOfDay(calendar.addingDays(a, 1));
    return a + (b - a) / 2.0;
}

Instant MoonObject::phaseReferenceInstant(const TRRiseSetTimes& times, Instant dayStart, Instant dayEnd) {
    if (times.transit())
        return *times.transit();
    // This applies the same rule with the day's bounds given, so no calendar is needed; with
    // neither rise nor set the result is the middle of the day.
    const Instant a = times.riseTime() ? *times.riseTime() : dayStart;
    const Instant b = times.setTime() ? *times.setTime() : dayEnd;
    return a + (b - a) / 2.0;
}

TRLunarEphemeris MoonObject::fullEphemerisForDate(Instant date, const Location& location, DayOffsets offsets) const {
    TRLunarEphemeris record;
    // Returns the default record before any search for instants the engine calendar cannot split.
    if (!GmtCalendar::split(date)) // not finite, or millions of years away
        return record;

    // A place off the globe has no rise, transit or set; the moon's state is still given for
    // the middle of the day.
    TRRiseSetTimes times;
    Instant reference;
    if (location.coordinate().isValid()) {
        // The reference instant: the transit, or else the middle between the rise (or the start
        // of the place's local day the record is of) and the set (or the end of that day).
        const RiseSetSearch search(*this, date, location, offsets);
        times = search.bodyTimes();
        // The search supplies both the events and the local day bounds, so the reference follows
        // the place's zone and the offsets.
        reference = phaseReferenceInstant(times, search.dayStart(), search.dayEnd());
    } else {
        // Without a valid place, the day is the GMT day of date, moved by the offsets. For
        // example, 1,000,000,000 s floors to day 11574, midnight 999,993,600; with zero offsets
        // and no events the reference is midday, 1,000,036,800.
        const Instant midnight(std::floor(date.secondsSince1970() / 86400.0) * 86400.0);
        reference = phaseReferenceInstant(times, midnight - offsets.atStart, midnight + 86400.0 - offsets.atEnd);
    }
    record.setRise(times.riseTime());
    record.setTransit(times.transit());
    record.setSet(times.setTime());

    // The name and picture follow from the fraction and the age; each is computed once.
    const double fraction = illuminatedFractionForDate(reference);
    const double age = ageOfMoonForDate(reference);
    record.setPhaseName(lunar_phase::phaseName(fraction, age));
    record.setPhaseImage(lunar_phase::phaseImage(fraction, age));
    record.setIlluminatedFraction(fraction);
    record.setAge(age);
    record.setDistance(distanceFromEarthForDate(reference));

    // Apsides and next phases are searched from the reference instant, not from date; each apsis
    // distance is evaluated at its own found instant.
    const Instant perigee = timeOfNextPerigeeFromDate(reference);
    record.setPerigeeDate(perigee);
    record.setPerigeeDistance(distanceFromEarthForDate(perigee));
    const Instant apogee = timeOfNextApogeeFromDate(reference);
    record.setApogeeDate(apogee);
    record.setApogeeDistance(distanceFromEarthForDate(apogee));

    record.setNextNewMoon(nextNewMoonForDate(reference));
    record.setNextFullMoon(nextFullMoonForDate(reference));
    record.setNextFirstQuarter(nextFirstQuarterForDate(reference));
    record.setNextLastQuarter(nextLastQuarterForDate(reference));
    return record;
}

} // namespace tarvo
