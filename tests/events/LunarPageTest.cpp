// The lunar page: its texts, units, a day without moonrise, the day it shows far east of Greenwich.
#include "EphemerisPageSupport.h"

#include "astronomy/EventDay.h"
#include "astronomy/MoonObject.h"

#include <QRegularExpression>

namespace tarvo::ephemeristest {
namespace {

using LunarPageTest = EphemerisPageTest;

// Builds the pattern from Latin-1 text and tests it against the label's current text. The patterns
// below anchor with ^ and $ where the whole label must match, and each failure message prints the
// label's text.
bool matches(const QLabel* label, const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern)).match(label->text()).hasMatch();
}

// With the 24-hour format and imperial units, each label is checked by shape: the distance as six
// digits starting with 2 in miles, the perigee as a date line and a distance line joined by a
// newline, and rise, transit and set as HH:MM.
TEST_F(LunarPageTest, LondonTextsAndTheUnitPreference) {
    useTimeFormat(TRTimeFormat24Hour);
    standardStore().setInteger(TRUnitsPreferenceKey, TRUnitTypeImperial);
    auto* page = openLunar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text(page->phaseLabel()), page->ephemeris().phaseName());
    EXPECT_EQ(page->moonImageName().toStdString(), page->ephemeris().phaseImage());
    EXPECT_FALSE(page->moonImageView()->pixmap().isNull());
    EXPECT_TRUE(matches(page->illuminationLabel(), "^\\d{1,3}\\.\\d%$")) << text(page->illuminationLabel());
    EXPECT_TRUE(matches(page->ageLabel(), "^\\d{1,2}\\.\\d days$")) << text(page->ageLabel());
    EXPECT_TRUE(matches(page->distanceLabel(), "^2\\d{5} mi$")) << text(page->distanceLabel());
    EXPECT_TRUE(matches(page->perigeeLabel(), "^\\d+/\\d+/\\d\\d at \\d\\d:\\d\\d\\n2\\d{5} mi$"))
        << text(page->perigeeLabel());
    // The full moon falls at 01 or 02 o'clock London time on 22 June 2024, written as
    // month/day/two-digit year.
    EXPECT_TRUE(matches(page->fullMoonLabel(), "^6/22/24 at 0[12]:\\d\\d$")) << text(page->fullMoonLabel());
    for (const QLabel* label : {page->riseLabel(), page->transitLabel(), page->setLabel()})
        EXPECT_TRUE(matches(label, "^\\d\\d:\\d\\d$")) << text(label);

    // A changed unit shows at the next redraw, in every distance.
    standardStore().setInteger(TRUnitsPreferenceKey, TRUnitTypeMetric);
    // After the switch the same distance reads as six digits starting with 3 in km, and the
    // apogee's second line as six digits starting with 4.
    page->updateUI();
    EXPECT_TRUE(matches(page->distanceLabel(), "^3\\d{5} km$")) << text(page->distanceLabel());
    EXPECT_TRUE(matches(page->apogeeLabel(), "\\n4\\d{5} km$")) << text(page->apogeeLabel());
}

TEST_F(LunarPageTest, ADayWithoutMoonriseStillShowsTransitAndSet) {
    // The first day of July 2024 on which the moon does not rise in London.
    const MoonObject moon;
    const Location london(51.5074, -0.1278);
    // Walks July day by day with the London zone's day offsets and breaks at the first day whose
    // ephemeris has no rise. The day stays at 32 only if every day has a rise, which the assertion
    // rules out.
    int day = 1;
    for (; day <= 31; ++day)
        if (!moon.fullEphemerisForDate(
                     eventDayInstant(2024, 7, day), london,
                     DayOffsets::forZone(*TimeZone::named("Europe/London"), eventDayInstant(2024, 7, day)))
                 .rise())
            break;
    ASSERT_LE(day, 31);
    useTimeFormat(TRTimeFormat24Hour);
    auto* page = openLunar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 7, day, 12));
    ASSERT_NE(page, nullptr);
    // "---" stands in the rise label while transit and set on the same day still show times.
    EXPECT_EQ(text(page->riseLabel()), "---");
    EXPECT_TRUE(matches(page->transitLabel(), "^\\d\\d:\\d\\d$")) << text(page->transitLabel());
    EXPECT_TRUE(matches(page->setLabel(), "^\\d\\d:\\d\\d$")) << text(page->setLabel());
}

// New York, March 2028 (astronomy-engine 2.1.19, tests/astronomy/astronomy_engine_reference.mjs:
// moon transits at 00:08 EST on the 11th and 01:00 on the 12th, the one before at 23:15 on the 9th):
// the transit eight minutes after midnight is the 11th's, and the 10th has none.
TEST_F(LunarPageTest, ATransitJustAfterMidnightIsShownOnItsDay) {
    useTimeFormat(TRTimeFormat24Hour);
    auto newYork = placeIn("America/New_York", 40.7128, -74.0060, "New York");
    // Each pair is a day of March 2028 and the transit text it must show. The 10th shows none, the
    // 11th 00:07 to 00:09 and the 12th 00:59 to 01:01, which is a minute either side of the
    // reference times above.
    for (const auto& [day, pattern] : {std::pair{10, "^---$"}, {11, "^00:0[789]$"}, {12, "^0(0:59|1:0[01])$"}}) {
        auto* page = openLunar(newYork, at("America/New_York", 2028, 3, day, 12));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(matches(page->transitLabel(), pattern)) << day << ": " << text(page->transitLabel());
        // Each page is dismissed and the event loop settled before the next day's page opens.
        page->dismissViewControllerAnimated(false);
        UiHarness::settle();
    }
}

TEST_F(LunarPageTest, TongaSeesTheMoonOfTheDayItNames) {
    const std::string zone = "Pacific/Tongatapu";
    auto* page = openLunar(placeIn(zone, -21.1394, -175.2040, "Nuku'alofa"), at(zone, 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    const Calendar local(*TimeZone::named(zone));
    int events = 0;
    // Label texts are not read here. Each present event's instant becomes Tongatapu calendar
    // components, and month * 100 + day must be 621 (21 June), the day the page was opened for.
    // Absent events are skipped, but at least two of the three must be present.
    for (const auto& event : {page->ephemeris().rise(), page->ephemeris().transit(), page->ephemeris().set()}) {
        if (!event)
            continue;
        ++events;
        const DateComponents c = local.components(*event);
        EXPECT_EQ(c.month * 100 + c.day, 621);
    }
    EXPECT_GE(events, 2);
}

TEST_F(LunarPageTest, NineBellsFromMoonriseToLastQuarter) {
    auto* page = openLunar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    const QLabel* labels[] = {page->riseLabel(),         page->transitLabel(),  page->setLabel(),
                              page->perigeeLabel(),      page->apogeeLabel(),   page->newMoonLabel(),
                              page->firstQuarterLabel(), page->fullMoonLabel(), page->lastQuarterLabel()};
    // Types 13 to 21 map in order onto the nine labels at index type - 13, so 13 pairs with the
    // rise label and 21 with the last quarter label. Each button must share its label's parent
    // widget, and 12 and 22, just outside the range, have no button.
    for (int type = 13; type <= 21; ++type) {
        ASSERT_NE(page->buttonForNotificationType(type), nullptr) << type;
        EXPECT_EQ(page->buttonForNotificationType(type)->parentWidget(), labels[type - 13]->parentWidget()) << type;
    }
    EXPECT_EQ(page->buttonForNotificationType(12), nullptr);
    EXPECT_EQ(page->buttonForNotificationType(22), nullptr);
}

} // namespace
} // namespace tarvo::ephemeristest
