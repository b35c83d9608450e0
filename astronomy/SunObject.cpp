/*
 * Computes the sun's position from a short series in days since a fixed Julian date, its full day
 * record and the year's equinoxes and solstices. The static sun methods do the work, and the
 * virtual overrides forward to them. fullEphemerisForDate prepares one RiseSetSearch, asks it for
 * crossings at several altitudes and pairs those crossings into periods. Each season instant comes
 * from a mean polynomial per event, corrected by periodic terms and shifted from dynamical to
 * universal time.
 */
#include "astronomy/SunObject.h"

#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/RiseSetSearch.h"
#include "astronomy/SeasonTables.h"
#include "platform/core/Angles.h"

#include <cmath>
#include <limits>

namespace tarvo {

namespace {

// Reduces degrees to [0, 360), negatives included: -30 gives -30 - 360*floor(-0.083) = 330, and
// 725 gives 5.
double reduced360(double x) { return x - 360.0 * std::floor(x / 360.0); }

// The instant of one season event in the GMT calendar year of `date`, or an invalid instant when
// no calendar date can be read from it.
Instant seasonForYear(Instant date, seasons::SeasonEvent event) {
    const auto day = GmtCalendar::date(date);
    if (!day) {
        return Instant(std::numeric_limits<double>::quiet_NaN());
    }
    const double year = static_cast<double>(day->year);
    // Picks the coefficient table and its year scale by era: 2024 gives y = 0.024 from the table
    // for years from 1000, and 999 gives y = 0.999 from the one before.
    const bool modern = year >= 1000.0;
    const double y = modern ? (year - 2000.0) / 1000.0 : year / 1000.0;
    const auto& c = modern ? seasons::kMeanInstantsFrom1000[event] : seasons::kMeanInstantsBefore1000[event];
    // Horner form of c0 + c1*y + c2*y^2 + c3*y^3 + c4*y^4, in days of dynamical time.
    const double jde0 = c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * c[4])));
    return SunObject::equinoxOrSolsticeForJDE0(jde0, y);
}

// Turns an invalid season instant into an absent field of the record.
std::optional<Instant> finiteOrNone(Instant t) { return t.isValid() ? std::optional<Instant>(t) : std::nullopt; }

} // namespace

EclipticCoordinate SunObject::sunEclipticCoordinatesForJulianDate(double julianDate) {
    // Days from Julian date 2451545.0; the mean longitude and mean anomaly grow linearly in them
    // and are reduced to one turn, the anomaly then taken to radians for the sines.
    const double n = julianDate - 2451545.0;
    const double meanLongitude = reduced360(280.46 + 0.9856474 * n);
    const double meanAnomaly = reduced360(357.528 + 0.9856003 * n) * kRadiansPerDegree;
    // The longitude is the mean longitude plus two sine terms of the mean anomaly, not reduced
    // again; the latitude is taken as 0.
    const double lambda = meanLongitude + 1.915 * std::sin(meanAnomaly) + 0.020 * std::sin(2.0 * meanAnomaly);
    return EclipticCoordinate(0.0, lambda);
}

HorizontalCoordinate SunObject::sunHorizontalCoordinatesForJulianDate(double julianDate, const Location& location) {
    const EquatorialCoordinate equatorial = AstroUtilities::equatorialCoordinatesForEclipticCoordinate(
        sunEclipticCoordinatesForJulianDate(julianDate), julianDate);
    return AstroUtilities::horizontalCoordinatesForEquatorialCoordinate(equatorial, julianDate, location);
}

std::optional<HorizontalCoordinate> SunObject::horizontalCoordinatesForJulianDate(double julianDate,
                                                                                  const Location& location) const {
    return sunHorizontalCoordinatesForJulianDate(julianDate, location);
}

std::optional<HorizontalCoordinate> SunObject::horizontalCoordinatesForTime(Instant time,
                                                                            const Location& location) const {
    return sunHorizontalCoordinatesForJulianDate(AstroUtilities::julianDateForDate(time), location);
}

std::optional<EquatorialCoordinate> SunObject::equatorialCoordinatesForJulianDate(double julianDate,
                                                                                  const Location&) const {
    return AstroUtilities::equatorialCoordinatesForEclipticCoordinate(sunEclipticCoordinatesForJulianDate(julianDate),
                                                                      julianDate);
}

std::optional<EclipticCoordinate> SunObject::eclipticCoordinatesForJulianDate(double julianDate) const {
    return sunEclipticCoordinatesForJulianDate(julianDate);
}

TRSolarEphemeris SunObject::fullEphemerisForDate(Instant date, const Location& location, DayOffsets offsets) const {
    TRSolarEphemeris record;
    // One preparation serves every altitude: the daily positions, the zone offsets and the
    // culminations do not depend on the altitude searched for.
    const RiseSetSearch search(*this, date, location, offsets);

    const RiseSetSearch::Crossings own = search.bodyCrossings();
    record.setSunrise(own.firstRise());
    record.setSolarNoon(search.transit());
    record.setSunset(own.firstSet());
    // The second crossing is read only when a second one was found; any crossings after it are not
    // stored.
    if (own.riseCount > 1) {
        record.setLaterSunrise(own.rises[1]);
    }
    if (own.setCount > 1) {
        record.setLaterSunset(own.sets[1]);
    }
    // Daylight stays unset when the search has no day, that is, when the date or place is not
    // valid.
    if (search.dayStart().isValid()) {
        record.setDaylight(search.secondsAbove(own));
    }

    // Every twilight reuses the prepared search: dawn is the day's first upward crossing and dusk
    // the first downward one, each absent when the sun does not pass that altitude that day.
    const RiseSetSearch::Crossings astronomical = search.crossings(-18.0f);
    record.setAstronomicalDawn(astronomical.firstRise());
    record.setAstronomicalDusk(astronomical.firstSet());

    const RiseSetSearch::Crossings nautical = search.crossings(-12.0f);
    record.setNauticalDawn(nautical.firstRise());
    record.setNauticalDusk(nautical.firstSet());

    const RiseSetSearch::Crossings civil = search.crossings(-6.0f);
    record.setCivilDawn(civil.firstRise());
    record.setCivilDusk(civil.firstSet());

    // Each blue and golden hour runs from its start on the day to the next crossing of its
    // other altitude in the same direction, never to a crossing of another night.
    const RiseSetSearch::Crossings blueOuter = search.crossings(-8.0f);
    const RiseSetSearch::Crossings blueInner = search.crossings(-4.0f);
    const RiseSetSearch::Crossings golden = search.crossings(6.0f);

    // The morning blue hour runs from the day's first rise through -8 to the next rise through -4,
    // and the evening one from the first fall through -4 to the next fall through -8.
    const RiseSetSearch::Period morningBlue = search.period(blueOuter, blueInner, true);
    record.setMorningBlueHourStart(morningBlue.start);
    record.setMorningBlueHourEnd(morningBlue.end);
    record.setMorningBlueHourOpen(morningBlue.open);

    const RiseSetSearch::Period eveningBlue = search.period(blueInner, blueOuter, false);
    record.setEveningBlueHourStart(eveningBlue.start);
    record.setEveningBlueHourEnd(eveningBlue.end);
    record.setEveningBlueHourOpen(eveningBlue.open);

    // Golden hours run between the sun's own rise and set altitude and 6 degrees, rising in the
    // morning and falling in the evening.
    const RiseSetSearch::Period morningGolden = search.period(own, golden, true);
    record.setMorningGoldenHourStart(morningGolden.start);
    record.setMorningGoldenHourEnd(morningGolden.end);
    record.setMorningGoldenHourOpen(morningGolden.open);

    const RiseSetSearch::Period eveningGolden = search.period(golden, own, false);
    record.setEveningGoldenHourStart(eveningGolden.start);
    record.setEveningGoldenHourEnd(eveningGolden.end);
    record.setEveningGoldenHourOpen(eveningGolden.open);

    // The season instants belong to the whole GMT calendar year of `date`, not to the local day.
    record.setVernalEquinox(finiteOrNone(vernalEquinoxForYear(date)));
    record.setSummerSolstice(finiteOrNone(summerSolsticeForYear(date)));
    record.setAutumnalEquinox(finiteOrNone(autumnalEquinoxForYear(date)));
    record.setWinterSolstice(finiteOrNone(winterSolsticeForYear(date)));
    return record;
}

Instant SunObject::equinoxOrSolsticeForJDE0(double jde0, double) {
    // t is Julian centuries from Julian date 2451545.0, the variable of the periodic terms; w
    // gives the divisor that scales their sum before it is added in days.
    const double t = (jde0 - 2451545.0) / 36525.0;
    const double w = (35999.373 * t - 2.47) * kRadiansPerDegree;
    const double deltaLambda = 1.0 + 0.0334 * std::cos(w) + 0.0007 * std::cos(2.0 * w);
    double s = 0.0;
    for (const auto& term : seasons::kPeriodicTerms) {
        s += term.a * std::cos((term.b + term.c * t) * kRadiansPerDegree);
    }
    // The series gives dynamical time; the instant is in universal time, ΔT earlier.
    const double jde = jde0 + 0.00001 * s / deltaLambda;
    const double deltaT = AstroUtilities::deltaTForTime(AstroUtilities::dateForJulianDate(jde));
    // deltaT is in seconds, so dividing by 86400 turns it into days of the Julian date.
    return AstroUtilities::dateForJulianDate(jde - deltaT / 86400.0);
}

Instant SunObject::vernalEquinoxForYear(Instant date) { return seasonForYear(date, seasons::MarchEquinox); }

Instant SunObject::summerSolsticeForYear(Instant date) { return seasonForYear(date, seasons::JuneSolstice); }

Instant SunObject::autumnalEquinoxForYear(Instant date) { return seasonForYear(date, seasons::SeptemberEquinox); }

Instant SunObject::winterSolsticeForYear(Instant date) { return seasonForYear(date, seasons::DecemberSolstice); }

} // namespace tarvo
