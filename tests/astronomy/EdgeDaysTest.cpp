// Events at the edges of a local day: a moon transit just after midnight, events within seconds
// of midnight, midnights that repeat, blue and golden hours that run past midnight, days with
// two sunsets, and a year of days at five places in which every event lands on exactly one day.
//
// Where the reference values come from:
// - "ref:" times are published by an independent ephemeris (astronomy-engine 2.1.19 from npm,
//   checked against JPL Horizons; astronomy_engine_reference.mjs beside this file prints them),
//   local clock times as given there, converted to GMT in the comments. The moon's
//   agree within 1.5 minutes with the Astronomical Almanac's low-precision formulas for the Moon
//   (section D), topocentric, worked out apart from this code.
// - The sun's altitude for day lengths and for the year scan is computed here from the
//   low-precision solar formulas of the Astronomical Almanac (section C, "Low precision
//   formulas for the Sun") and the sidereal time of Meeus (eq. 12.4), sampled directly: no
//   interpolation, culminations or day windows of the search under test.
// - The moon's year scan walks the engine's own position series minute by minute, which checks
//   the search (its days, windows and culminations), not the series.
#include "platform/core/Angles.h"
#include "SunTestSupport.h"
#include "astronomy/AstroUtilities.h"
#include "astronomy/MoonObject.h"
#include "astronomy/RiseSetSearch.h"
#include "astronomy/SunObject.h"
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {
namespace edgedays {

using testing::describe;
using testing::eventNear;
using testing::gmtInstant;
using testing::kDay;
using testing::kHour;

// The sun's geometric altitude in degrees from the Almanac's low-precision formulas.
double almanacSunAltitude(const Location& place, Instant t) {
    const double n = t.secondsSince1970() / kDay + 2440587.5 - 2451545.0;
    const double L = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * kRadiansPerDegree;
    const double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * kRadiansPerDegree;
    const double epsilon = (23.439 - 0.0000004 * n) * kRadiansPerDegree;
    const double ra = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
    const double dec = std::asin(std::sin(epsilon) * std::sin(lambda));
    const double gmst = 280.46061837 + 360.98564736629 * n;
    const double hourAngle = (gmst + place.longitude()) * kRadiansPerDegree - ra;
    const double phi = place.latitude() * kRadiansPerDegree;
    return std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(hourAngle)) /
           kRadiansPerDegree;
}

// Seconds in [from, to) in which f is positive, sampled every 20 s with the crossings interpolated.
double secondsPositive(const std::function<double(Instant)>& f, Instant from, Instant to) {
    constexpr double step = 20.0;
    double total = 0.0;
    double before = f(from);
    for (Instant t = from; t < to; t += step) {
        const double span = std::min(step, to - t);
        const double now = f(t + span);
        if (before > 0.0 && now > 0.0)
            total += span;
        else if ((before > 0.0) != (now > 0.0))
            total += span * (before > 0.0 ? before : now) / std::fabs(now - before);
        before = now;
    }
    return total;
}

struct Place {
    const char* name;
    const char* zone;
    Location location;
};

const Place kNewYork{"New York", "America/New_York", Location(40.7128, -74.0060)};
const Place kPagoPago{"Pago Pago", "Pacific/Pago_Pago", Location(-14.2756, -170.7020)};
const Place kBaker{"Baker Island", "Etc/GMT+12", Location(0.1936, -176.4769)};
const Place kSingapore{"Singapore", "Asia/Singapore", Location(1.3521, 103.8198)};
const Place kUtqiagvik{"Utqiagvik", "America/Anchorage", Location(71.2906, -156.7886)};
const Place kGaza{"Gaza", "Asia/Gaza", Location(31.5017, 34.4668)};
const Place kLongyearbyen{"Longyearbyen", "Arctic/Longyearbyen", Location(78.2232, 15.6267)};
const Place kTromso{"Tromso", "Europe/Oslo", Location(69.6492, 18.9553)};
const Place kHonolulu{"Honolulu", "Pacific/Honolulu", Location(21.3069, -157.8583)};
const Place kNukualofa{"Nuku'alofa", "Pacific/Tongatapu", Location(-21.1394, -175.2018)};

// The search of one local day, as the day records make it.
RiseSetSearch dayOf(const SkyObject& body, const Place& place, int year, int month, int day) {
    const Instant noon = gmtInstant(year, month, day, 12);
    return RiseSetSearch(body, noon, place.location, testing::zoneDay(place.zone, noon));
}

// The day record of the place's local day year-month-day.
template <typename Body> auto recordOf(const Body& body, const Place& place, int year, int month, int day) {
    const Instant noon = gmtInstant(year, month, day, 12);
    return body.fullEphemerisForDate(noon, place.location, testing::zoneDay(place.zone, noon));
}

TEST(EdgeDays, AMoonTransitJustAfterMidnightIsOnItsDay) {
    const MoonObject moon;
    const struct {
        const Place& place;
        int year, month, day;
        Instant transit;
    } cases[] = {
        {kNewYork, 2028, 3, 11, gmtInstant(2028, 3, 11, 5, 8)},    // ref: 00:08 EST
        {kNewYork, 2028, 3, 12, gmtInstant(2028, 3, 12, 6, 0)},    // ref: 01:00 EST
        {kPagoPago, 2027, 7, 18, gmtInstant(2027, 7, 18, 11, 21)}, // ref: 00:21 SST
        {kBaker, 2030, 3, 20, gmtInstant(2030, 3, 20, 12, 24)},    // ref: 00:24 at -12 h
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " " + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_TRUE(eventNear(dayOf(moon, c.place, c.year, c.month, c.day).transit(), c.transit, 120.0));
        // The evening before has none: the moon crossed the meridian just before its midnight
        // the day before that.
        const auto before = dayOf(moon, c.place, c.year, c.month, c.day - 1).transit();
        EXPECT_FALSE(before && std::fabs(*before - c.transit) < kHour) << describe(before);
    }
    // The 10th of March 2028 in New York has no transit at all.
    EXPECT_FALSE(dayOf(moon, kNewYork, 2028, 3, 10).transit());
    // The lunar record and the calendar's query give the same transit.
    const Instant march11 = gmtInstant(2028, 3, 11, 12);
    EXPECT_TRUE(eventNear(recordOf(moon, kNewYork, 2028, 3, 11).transit(), gmtInstant(2028, 3, 11, 5, 8), 120.0));
    EXPECT_TRUE(eventNear(
        moon.riseSetTimesForDate(march11, kNewYork.location, testing::zoneDay(kNewYork.zone, march11)).transit(),
        gmtInstant(2028, 3, 11, 5, 8), 120.0));
}

TEST(EdgeDays, AnEventAtMidnightBelongsToExactlyOneDay) {
    const MoonObject moon;
    const struct {
        const Place& place;
        int year, month, day; // the first of the two days
        Instant rise;
    } cases[] = {
        {kSingapore, 2024, 3, 31, gmtInstant(2024, 3, 31, 16, 0, 18)}, // ref: 00:00:18 SGT on 1 April
        {kUtqiagvik, 2030, 5, 15, gmtInstant(2030, 5, 16, 7, 58, 53)}, // ref: 23:58:53 AKDT on 15 May
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.name);
        const RiseSetSearch first = dayOf(moon, c.place, c.year, c.month, c.day);
        const RiseSetSearch second = dayOf(moon, c.place, c.year, c.month, c.day + 1);
        ASSERT_EQ(first.dayEnd(), second.dayStart());
        int days = 0;
        for (const RiseSetSearch* search : {&first, &second}) {
            const RiseSetSearch::Crossings crossings = search->bodyCrossings();
            for (int i = 0; i < crossings.riseCount; ++i)
                if (std::fabs(crossings.rises[static_cast<std::size_t>(i)] - c.rise) < 120.0)
                    ++days;
        }
        EXPECT_EQ(days, 1);
    }
}

TEST(EdgeDays, ARepeatedMidnightStartsTheDayAtItsFirstOccurrence) {
    // The offsets (hours) at the start and the end of local days whose clocks change at midnight
    // east of Greenwich, from the zone database's rules. Gaza fell back from 01:00 to 00:00 on
    // 24 October 2020: midnight came twice, first at 21:00 GMT. Beirut goes back from 00:00 to
    // 23:00 on the last Sunday of October (the hour before midnight repeats, midnight comes once,
    // at 22:00 GMT) and forward from 00:00 to 01:00 on the last Sunday of March (the day starts
    // at 01:00, 22:00 GMT).
    const struct {
        const char* zone;
        int year, month, day;
        double atStart, atEnd;
    } days[] = {
        {"Asia/Gaza", 2020, 10, 23, 3, 3},   {"Asia/Gaza", 2020, 10, 24, 3, 2},  {"Asia/Beirut", 2024, 10, 26, 3, 2},
        {"Asia/Beirut", 2024, 10, 27, 2, 2}, {"Asia/Beirut", 2024, 3, 30, 2, 2}, {"Asia/Beirut", 2024, 3, 31, 2, 3},
    };
    for (const auto& d : days) {
        const DayOffsets offsets =
            DayOffsets::forZone(*TimeZone::named(d.zone), gmtInstant(d.year, d.month, d.day, 12));
        EXPECT_EQ(offsets.atStart, d.atStart * kHour) << d.zone << " " << d.month << "-" << d.day;
        EXPECT_EQ(offsets.atEnd, d.atEnd * kHour) << d.zone << " " << d.month << "-" << d.day;
    }

    // The moonset at 00:03 in Gaza (+3 h, 21:03 GMT; ref: 00:03) is the 24th's.
    const MoonObject moon;
    const Instant moonset = gmtInstant(2020, 10, 23, 21, 3);
    EXPECT_TRUE(eventNear(recordOf(moon, kGaza, 2020, 10, 24).set(), moonset, 120.0));
    const auto before = recordOf(moon, kGaza, 2020, 10, 23).set();
    EXPECT_FALSE(before && std::fabs(*before - moonset) < kHour) << describe(before);
}

struct AlmanacPeriod {
    std::optional<Instant> start;
    std::optional<Instant> end;
};

// The evening period from the Almanac's sun: the first time in [dayStart, dayEnd) the sun sinks
// through `from`, and the next time it sinks through `to` before it climbs back through `from`.
AlmanacPeriod almanacEvening(const Location& place, Instant dayStart, Instant dayEnd, double from, double to) {
    constexpr double step = 30.0;
    AlmanacPeriod p;
    double before = almanacSunAltitude(place, dayStart);
    for (Instant t = dayStart + step; t < dayEnd + 14 * kHour; t += step) {
        const double now = almanacSunAltitude(place, t);
        if (!p.start && t - step < dayEnd && before >= from && now < from) {
            p.start = t - step * (now - from) / (now - before);
        } else if (p.start && before >= to && now < to) {
            p.end = t - step * (now - to) / (now - before);
            return p;
        } else if (p.start && before < from && now >= from) {
            return p; // turned back: no end
        }
        before = now;
    }
    return p;
}

TEST(EdgeDays, BlueAndGoldenHoursEndOnTheirOwnNight) {
    const SunObject sun;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const Place& place;
        int year, month, day;
        bool blue; // else golden
        Instant referenceStart;
        Instant referenceEnd; // NaN: the period does not end
    } cases[] = {
        // ref: evening golden hour 20:28 CEST, ending with the sunset at 00:01 the next day.
        {kLongyearbyen, 2027, 8, 25, false, gmtInstant(2027, 8, 25, 18, 28), gmtInstant(2027, 8, 25, 22, 1)},
        // ref: the sun goes below +6 degrees at 21:20 CEST and does not set that night.
        {kTromso, 2027, 5, 18, false, gmtInstant(2027, 5, 18, 19, 20), Instant(nan)},
        // Almanac only: the evening blue hour ends after midnight, a night after the clocks changed.
        {kLongyearbyen, 2029, 3, 28, true, Instant(nan), Instant(nan)},
        {kTromso, 2027, 8, 1, false, Instant(nan), Instant(nan)},
        {kTromso, 2027, 3, 15, true, Instant(nan), Instant(nan)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " " + std::to_string(c.month) + "-" + std::to_string(c.day));
        const TRSolarEphemeris r = recordOf(sun, c.place, c.year, c.month, c.day);
        const RiseSetSearch day = dayOf(sun, c.place, c.year, c.month, c.day);
        const AlmanacPeriod almanac =
            c.blue ? almanacEvening(c.place.location, day.dayStart(), day.dayEnd(), -4.0, -8.0)
                   : almanacEvening(c.place.location, day.dayStart(), day.dayEnd(), 6.0, SunObject::hValue());
        const auto start = c.blue ? r.eveningBlueHourStart() : r.eveningGoldenHourStart();
        const auto end = c.blue ? r.eveningBlueHourEnd() : r.eveningGoldenHourEnd();
        const bool open = c.blue ? r.eveningBlueHourOpen() : r.eveningGoldenHourOpen();
        ASSERT_TRUE(almanac.start);
        EXPECT_TRUE(eventNear(start, *almanac.start, 120.0));
        if (c.referenceStart.isValid()) {
            EXPECT_TRUE(eventNear(start, c.referenceStart, 120.0));
        }
        if (almanac.end) {
            EXPECT_TRUE(eventNear(end, *almanac.end, 120.0));
            EXPECT_FALSE(open);
        } else {
            EXPECT_FALSE(end) << describe(end);
            EXPECT_TRUE(open);
        }
        if (c.referenceEnd.isValid()) {
            EXPECT_TRUE(eventNear(end, c.referenceEnd, 120.0));
        }
    }

    // Longyearbyen, 29 March 2029 (ref: evening blue hour 21:45 CEST ending 00:53 the next
    // morning; shown until now as "21:45 - 00:01", the night before's crossing). That night the
    // sun just touches -8 degrees: the Almanac's sun turns back at -7.999, the reference's just
    // below -8, a difference under the 0.01 degree the solar series are good for. Either answer
    // is a true one; pairing with another night is not.
    const TRSolarEphemeris grazing = recordOf(sun, kLongyearbyen, 2029, 3, 29);
    EXPECT_TRUE(eventNear(grazing.eveningBlueHourStart(), gmtInstant(2029, 3, 29, 19, 45), 120.0));
    EXPECT_TRUE(grazing.eveningBlueHourOpen() ||
                eventNear(grazing.eveningBlueHourEnd(), gmtInstant(2029, 3, 29, 22, 53), 300.0));
}

TEST(EdgeDays, ADayWithTwoSunsetsShowsBothAndCountsTheTimeTheSunIsUp) {
    const SunObject sun;
    // ref: sunsets at 00:01 and 23:38 CEST on 26 August 2027; between them the sunrise at 01:58
    // CEST (the Almanac's sun: the lowest at 01:01, 1.2 degrees down).
    const TRSolarEphemeris record = recordOf(sun, kLongyearbyen, 2027, 8, 26);
    EXPECT_TRUE(eventNear(record.sunset(), gmtInstant(2027, 8, 25, 22, 1), 120.0));
    EXPECT_TRUE(eventNear(record.sunrise(), gmtInstant(2027, 8, 25, 23, 58), 120.0));
    EXPECT_TRUE(eventNear(record.laterSunset(), gmtInstant(2027, 8, 26, 21, 38), 120.0));
    EXPECT_FALSE(record.laterSunrise());
    // The 25th's golden hour ends with the first of these, the same instant.
    const TRSolarEphemeris dayBefore = recordOf(sun, kLongyearbyen, 2027, 8, 25);
    EXPECT_EQ(dayBefore.eveningGoldenHourEnd(), record.sunset());

    // The time above the horizon, from the Almanac's sun sampled over the local day.
    const struct {
        const Place& place;
        int year, month, day;
    } days[] = {
        {kLongyearbyen, 2027, 8, 26}, {kLongyearbyen, 2027, 8, 25}, {kLongyearbyen, 2029, 3, 29},
        {kTromso, 2027, 7, 30},       {kNewYork, 2027, 11, 7},      {kNukualofa, 2027, 1, 1},
    };
    for (const auto& d : days) {
        SCOPED_TRACE(std::string(d.place.name) + " " + std::to_string(d.month) + "-" + std::to_string(d.day));
        const RiseSetSearch search = dayOf(sun, d.place, d.year, d.month, d.day);
        const Location place = d.place.location;
        const double expected =
            secondsPositive([place](Instant t) { return almanacSunAltitude(place, t) - SunObject::hValue(); },
                            search.dayStart(), search.dayEnd());
        const TRSolarEphemeris r = recordOf(sun, d.place, d.year, d.month, d.day);
        ASSERT_TRUE(r.daylight());
        EXPECT_NEAR(*r.daylight(), expected, 180.0);
    }
}

// ---- a year of days ------------------------------------------------------------------------

struct Event {
    Instant at;
    int kind; // 0 rise, 1 set, 2 transit
};

// Every rise, set and transit in [from, to) of a body whose altitude above its rise altitude and
// hour angle (degrees, -180 to 180) are given, found by stepping a minute at a time.
std::vector<Event> eventsByWalking(const std::function<double(Instant)>& above,
                                   const std::function<double(Instant)>& hourAngle, Instant from, Instant to) {
    std::vector<Event> events;
    constexpr double step = 60.0;
    double a0 = above(from);
    double h0 = hourAngle(from);
    for (Instant t = from + step; t < to; t += step) {
        const double a1 = above(t);
        const double h1 = hourAngle(t);
        if ((a0 < 0.0) != (a1 < 0.0))
            events.push_back({t - step * a1 / (a1 - a0), a0 < 0.0 ? 0 : 1});
        if (h0 < 0.0 && h1 >= 0.0 && h1 - h0 < 90.0)
            events.push_back({t - step * h1 / (h1 - h0), 2});
        a0 = a1;
        h0 = h1;
    }
    return events;
}

// The moon's geocentric altitude above its rise altitude (degrees), from the engine's own series:
// the search works on the geocentric altitude, the topocentric one plus the parallax.
double moonAboveItsRiseAltitude(const MoonObject& moon, const Location& place, Instant t) {
    const double jd = AstroUtilities::julianDateForDate(t) + std::fmod(t.secondsSince1970(), 60.0) / kDay;
    const double parallax = std::asin(6378.14 / MoonObject::distanceFromEarthForDate(t)) / kRadiansPerDegree;
    return moon.horizontalCoordinatesForJulianDate(jd, place)->altitude() / kRadiansPerDegree + parallax -
           MoonObject::hValueForTime(t);
}

// Near the poles the moon can be up (or down) for only minutes, its highest (or lowest) altitude
// a few hundredths of a degree past its rise altitude, and up to half an hour off the meridian:
// the interpolated positions of the search lost such pairs. Each pair is on its day, as the
// series walked minute by minute has it.
TEST(EdgeDays, AMoonSkimmingTheHorizonRisesAndSetsOnItsDay) {
    const Place kMcMurdo{"McMurdo", "Antarctica/McMurdo", Location(-77.85, 166.67)};
    const MoonObject moon;
    const struct {
        const Place& place;
        int year, month, day;
    } cases[] = {
        {kTromso, 2024, 8, 31},   // down 21:13-21:34 GMT (23:13-23:34 CEST)
        {kTromso, 2024, 11, 21},  // down 15:45-16:13 GMT (16:45-17:13 CET)
        {kUtqiagvik, 2028, 6, 3}, // up 07:31-07:41 GMT on the 4th (23:31-23:41 AKDT on the 3rd)
        {kMcMurdo, 2028, 8, 20},  // up 00:32-01:08 GMT (12:32-13:08 NZST)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + " " + std::to_string(c.month) + "-" + std::to_string(c.day));
        const RiseSetSearch day = dayOf(moon, c.place, c.year, c.month, c.day);
        const Location where = c.place.location;
        std::vector<Event> truth = eventsByWalking([&](Instant t) { return moonAboveItsRiseAltitude(moon, where, t); },
                                                   [](Instant) { return 0.0; }, day.dayStart(), day.dayEnd());
        const RiseSetSearch::Crossings crossings = day.bodyCrossings();
        ASSERT_GE(truth.size(), 2u);
        ASSERT_EQ(static_cast<std::size_t>(crossings.riseCount + crossings.setCount), truth.size());
        int rise = 0;
        int set = 0;
        for (const Event& e : truth) {
            const Instant given = e.kind == 0 ? crossings.rises[static_cast<std::size_t>(rise++)]
                                              : crossings.sets[static_cast<std::size_t>(set++)];
            // The search holds the moon's rise altitude (its parallax) for the day; the walk
            // follows it minute by minute: a skimming moon's times differ by a minute or so.
            EXPECT_TRUE(eventNear(given, e.at, 180.0)) << "kind " << e.kind;
        }
    }
}

double normalized180(double degrees) { return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0); }

double hourAngleOf(const SkyObject& body, const Location& place, Instant t) {
    const double jd = AstroUtilities::julianDateForDate(t) + std::fmod(t.secondsSince1970(), 60.0) / kDay;
    const auto equatorial = body.equatorialCoordinatesForJulianDate(jd, place);
    const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
    return normalized180(gmst + place.longitude() - equatorial->rightAscension() / kRadiansPerDegree);
}

// At five places (two above 64 degrees, one at UTC-10, one at +13) every rise, set and transit of
// the sun and the moon in 2027 is given by exactly one local day, none is invented, and no blue or
// golden hour ends before it starts.
TEST(EdgeDays, AYearOfDaysGivesEveryEventOnExactlyOneDay) {
    const Place places[] = {kLongyearbyen, kTromso, kHonolulu, kNukualofa, kNewYork};
    const SunObject sun;
    const MoonObject moon;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const Location where = place.location;
        for (const SkyObject* body : {static_cast<const SkyObject*>(&sun), static_cast<const SkyObject*>(&moon)}) {
            const bool isSun = body == &sun;
            SCOPED_TRACE(isSun ? "sun" : "moon");
            // The days' own answers, with the day each came from.
            std::vector<std::pair<Event, int>> given;
            const Instant yearStart = dayOf(*body, place, 2027, 1, 1).dayStart();
            Instant yearEnd;
            for (int d = 1; d <= 365; ++d) {
                const RiseSetSearch search = dayOf(*body, place, 2027, 1, d);
                yearEnd = search.dayEnd();
                const RiseSetSearch::Crossings c = search.bodyCrossings();
                for (int i = 0; i < c.riseCount; ++i)
                    given.push_back({{c.rises[static_cast<std::size_t>(i)], 0}, d});
                for (int i = 0; i < c.setCount; ++i)
                    given.push_back({{c.sets[static_cast<std::size_t>(i)], 1}, d});
                Instant transits[RiseSetSearch::kMaxPerDay];
                const int n = search.transits(transits, RiseSetSearch::kMaxPerDay);
                for (int i = 0; i < n; ++i)
                    given.push_back({{transits[i], 2}, d});
                if (isSun) {
                    const TRSolarEphemeris r = recordOf(sun, place, 2027, 1, d);
                    const std::pair<TRSolarEphemeris::Event, TRSolarEphemeris::Event> periods[] = {
                        {r.morningBlueHourStart(), r.morningBlueHourEnd()},
                        {r.morningGoldenHourStart(), r.morningGoldenHourEnd()},
                        {r.eveningGoldenHourStart(), r.eveningGoldenHourEnd()},
                        {r.eveningBlueHourStart(), r.eveningBlueHourEnd()},
                    };
                    for (const auto& [start, end] : periods)
                        if (start && end) {
                            ASSERT_GT(*end, *start) << "day " << d << " " << describe(start);
                            ASSERT_LT(*end - *start, 14 * kHour) << "day " << d << " " << describe(start);
                        }
                }
            }
            const auto above = [&](Instant t) {
                return isSun ? almanacSunAltitude(where, t) - SunObject::hValue()
                             : moonAboveItsRiseAltitude(moon, where, t);
            };
            const auto hourAngle = [&](Instant t) { return hourAngleOf(*body, where, t); };
            const std::vector<Event> truth = eventsByWalking(above, hourAngle, yearStart, yearEnd);
            const auto tolerance = [&](const Event&) { return isSun ? 120.0 : 180.0; };

            // Each event of the year on exactly one day, and that day is the one it happens in.
            for (const Event& e : truth) {
                int days = 0;
                for (const auto& [g, d] : given)
                    if (g.kind == e.kind && std::fabs(g.at - e.at) < tolerance(e)) {
                        ++days;
                        const RiseSetSearch search = dayOf(*body, place, 2027, 1, d);
                        EXPECT_TRUE((g.at >= search.dayStart() && g.at < search.dayEnd()));
                        const bool nearMidnight = std::fabs(e.at - search.dayStart()) < tolerance(e) ||
                                                  std::fabs(e.at - search.dayEnd()) < tolerance(e);
                        EXPECT_TRUE(nearMidnight || (e.at >= search.dayStart() && e.at < search.dayEnd()))
                            << describe(e.at) << " on day " << d;
                    }
                EXPECT_EQ(days, 1) << "kind " << e.kind << " at " << describe(e.at);
            }
            // None invented.
            for (const auto& [g, d] : given) {
                bool real = false;
                for (const Event& e : truth)
                    real = real || (g.kind == e.kind && std::fabs(g.at - e.at) < tolerance(e));
                EXPECT_TRUE(real) << "kind " << g.kind << " at " << describe(g.at) << " on day " << d;
            }
        }
    }
}

} // namespace edgedays
} // namespace tarvo
