// The day model the time screens draw: the position now, the shown local day's rise and set, the
// half-hourly day path and the three season days, checked against the engine's own answers at a
// place, on clock-change days, and as an injected clock, day steps, a body and a place move it.
// Reference values from the sun's geometry: at the June solstice noon stands 90 - 51.48 + 23.44 =
// 61.96 degrees high at Greenwich, due south; in mid December (declination about -23.2 degrees) the
// sun's highest altitude at Tromso is about -2.9 degrees, below the -0.83 of a sunrise. London's
// sunrise (04:43 BST) and sunset (21:21 BST) that day are the Astronomical Almanac's low-precision
// formulas (tests/astronomy/almanac_sun_reference.py).
#include "platform/core/Angles.h"
#include "services/DayModel.h"
#include "services/SkyReadout.h"
#include "services/TimeSelection.h"

#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace tarvo {
namespace {

Calendar zoneCalendar(const char* zone) { return Calendar(*TimeZone::named(zone)); }

// Every sample stands where the engine puts the body at the sample's instant, at the minute of the
// local day its index names, the whole hours (all but the closing midnight) major.
void expectEnginePath(const std::vector<TRARSkyObjectPosition>& path, const SkyObject& body, const Location& place,
                      const DateComponents& day, const Calendar& calendar) {
    ASSERT_EQ(path.size(), 49u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        const Instant t = instantAtMinuteOfDay(day, static_cast<int>(i) * 30, calendar);
        EXPECT_EQ(path[i].time(), t);
        EXPECT_EQ(path[i].coordinate(), body.horizontalCoordinatesForTime(t, place));
        EXPECT_EQ(path[i].isMajorPosition(), i % 2 == 0 && i + 1 < path.size());
    }
}

TEST(DayModel, PositionRiseSetAndPathsAreTheEnginesForTheShownLocalDay) {
    const auto sunObject = std::make_shared<const SunObject>();
    const SunObject& sun = *sunObject;
    const Calendar london = zoneCalendar("Europe/London");
    const Location greenwich(51.4779, 0.0);
    DayModel model;
    const Instant shown = london.dateFromComponents({2024, 6, 21, 13, 2, 0});
    EXPECT_TRUE(model.update(sunObject, greenwich, london, shown));
    ASSERT_TRUE(model.position());
    EXPECT_NEAR(model.position()->altitude() / kRadiansPerDegree, 62.0, 0.5);
    EXPECT_NEAR(model.position()->azimuth() / kRadiansPerDegree, 180.0, 1.5);
    ASSERT_TRUE(model.rise() && model.set());
    EXPECT_EQ(london.components(model.rise()->time()).day, 21);
    EXPECT_EQ(london.components(model.rise()->time()).hour, 4);
    EXPECT_EQ(london.components(model.set()->time()).hour, 21);
    // the rise lies on the horizon, north of east at midsummer
    EXPECT_EQ(model.rise()->coordinate(), sun.horizontalCoordinatesForTime(model.rise()->time(), greenwich));
    EXPECT_LT(model.rise()->coordinate()->azimuth() / kRadiansPerDegree, 90.0);
    expectEnginePath(model.dayPath(), sun, greenwich, {2024, 6, 21, 0, 0, 0}, london);

    // the season days of the shown year, each its own local day and the same clock time on it
    ASSERT_TRUE(model.hasSeasons());
    const Instant events[] = {SunObject::vernalEquinoxForYear(shown), SunObject::summerSolsticeForYear(shown),
                              SunObject::winterSolsticeForYear(shown)};
    for (int s = 0; s < DayModel::kSeasonCount; ++s) {
        SCOPED_TRACE(s);
        const DayModel::SeasonDay& season = model.season(static_cast<DayModel::Season>(s));
        EXPECT_EQ(season.event, events[s]);
        const DateComponents day = london.components(events[s]);
        expectEnginePath(season.path, sun, greenwich, day, london);
        const TRRiseSetTimes times = riseSetOfShownDay(sun, greenwich, events[s], london);
        ASSERT_TRUE(season.rise && season.set);
        EXPECT_EQ(season.rise->time(), times.riseTime());
        EXPECT_EQ(season.set->time(), times.setTime());
        ASSERT_TRUE(season.atShownTime);
        EXPECT_EQ(season.atShownTime->time(), london.dateFromComponents({day.year, day.month, day.day, 13, 2, 0}));
    }

    // The day is the calendar's own: 13 hours ahead of GMT the rise and set are those of the shown
    // local date, not of the GMT date it names.
    const Calendar tonga = zoneCalendar("Pacific/Tongatapu");
    model.update(sunObject, Location(-21.14, -175.2), tonga, tonga.dateFromComponents({2024, 3, 10, 9, 0, 0}));
    ASSERT_TRUE(model.rise() && model.set());
    EXPECT_EQ(tonga.components(model.rise()->time()).day, 10);
    EXPECT_EQ(tonga.components(model.set()->time()).day, 10);

    // polar night: no rise and no set, and the path all below the horizon
    const Calendar oslo = zoneCalendar("Europe/Oslo");
    model.update(sunObject, Location(69.65, 18.96), oslo, oslo.dateFromComponents({2024, 12, 14, 12, 0, 0}));
    EXPECT_FALSE(model.rise());
    EXPECT_FALSE(model.set());
    for (const TRARSkyObjectPosition& p : model.dayPath())
        EXPECT_LT(p.coordinate()->altitude(), 0.0);

    // the moon has no season days; a non-finite instant empties the model
    model.update(std::make_shared<const MoonObject>(), greenwich, london, shown);
    EXPECT_FALSE(model.hasSeasons());
    EXPECT_TRUE(model.season(DayModel::Equinox).path.empty());
    model.update(sunObject, greenwich, london, Instant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(model.hasDay() || model.position() || model.rise() || model.set());
    EXPECT_TRUE(model.dayPath().empty());
}

TEST(DayModel, ClockChangeDaysRunFromLocalMidnightToTheNext) {
    const auto sunObject = std::make_shared<const SunObject>();
    const SunObject& sun = *sunObject;
    const Location london(51.5, -0.12);
    const Calendar calendar = zoneCalendar("Europe/London");
    // spring forward (23 hours from the first sample to the last) and fall back (25)
    for (const auto& c : {std::pair{DateComponents{2024, 3, 31, 0, 0, 0}, 23.0},
                          std::pair{DateComponents{2024, 10, 27, 0, 0, 0}, 25.0}}) {
        const DateComponents& day = c.first;
        SCOPED_TRACE(day.month);
        DayModel model;
        model.update(sunObject, london, calendar,
                     calendar.dateFromComponents({day.year, day.month, day.day, 15, 0, 0}));
        const auto& path = model.dayPath();
        expectEnginePath(path, sun, london, day, calendar);
        EXPECT_EQ(calendar.components(path.front().time()).hour, 0);
        EXPECT_EQ(calendar.components(path.front().time()).day, day.day);
        EXPECT_DOUBLE_EQ((path.back().time() - path.front().time()) / 3600.0, c.second);
        // the map's and the panorama's whole hours: 00:00 to the next midnight, or to 23:00
        const auto hours = hourlySamples(path);
        ASSERT_EQ(hours.size(), 25u);
        EXPECT_EQ(hours.back().time(), path.back().time());
        EXPECT_EQ(hourlySamples(path, false).size(), 24u);
        for (const auto& h : hours)
            EXPECT_TRUE(h.isMajorPosition());
        // the season days keep the shown clock time across the change of offset
        const DateComponents march = calendar.components(model.season(DayModel::Equinox).atShownTime->time());
        EXPECT_EQ(march.hour, 15);
        EXPECT_EQ(march.minute, 0);
    }
}

// The screens move the model as the shared time panel does: the day part is computed again only when
// the day, the body, the place or the zone changed; the clock within the day moves only the position.
TEST(DayModel, ComputedOncePerDayBodyPlaceAndZoneWhileTheClockMovesThePosition) {
    Instant now = Calendar(*TimeZone::named("Europe/London")).dateFromComponents({2024, 3, 30, 23, 58, 0});
    TimeSelection time([&] { return now; }, zoneCalendar("Europe/London"));
    const auto sun = std::make_shared<const SunObject>();
    const auto moon = std::make_shared<const MoonObject>();
    Location place(51.5, -0.12);
    DayModel model;
    auto show = [&](const std::shared_ptr<const SkyObject>& body) {
        return model.update(body, place, time.calendar(), time.instant());
    };

    EXPECT_TRUE(show(sun));
    const unsigned first = model.dayGeneration();
    const auto firstPosition = model.position();
    now = now + 60; // 23:59, the same day
    ASSERT_TRUE(time.clockAdvanced());
    EXPECT_FALSE(show(sun));
    EXPECT_EQ(model.dayGeneration(), first);
    EXPECT_NE(model.position(), firstPosition);
    EXPECT_EQ(model.position(), sun->horizontalCoordinatesForTime(now, place));

    now = now + 60; // past midnight: the spring-forward day
    ASSERT_TRUE(time.clockAdvanced());
    EXPECT_TRUE(show(sun));
    EXPECT_EQ(model.day().day, 31);
    time.setMinuteOfDay(12 * 60);
    EXPECT_FALSE(show(sun));
    time.stepDays(1);
    EXPECT_TRUE(show(sun));
    EXPECT_TRUE(show(moon));
    EXPECT_FALSE(show(moon));
    place = Location(48.85, 2.35);
    EXPECT_TRUE(show(moon));
    time.setTimeZone(*TimeZone::named("Europe/Paris"));
    EXPECT_TRUE(show(moon));
    EXPECT_FALSE(show(moon));
    EXPECT_EQ(model.dayGeneration(), first + 5);

    // a view that places its own instant asks for the day alone: the same day computes nothing
    EXPECT_FALSE(model.showDay(moon, place, time.calendar(), time.instant() + 3600));
    EXPECT_EQ(model.instant(), time.instant());
}

} // namespace
} // namespace tarvo
