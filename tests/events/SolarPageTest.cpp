// The solar page: the day it shows, its texts in both time formats, polar days, stepping, places
// and zones, back behaviour.
#include "EphemerisPageSupport.h"

#include "astronomy/EventDay.h"
#include "events/EphemerisTexts.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/NavigationController.h"

#include <QRegularExpression>

namespace tarvo::ephemeristest {
namespace {

using SolarPageTest = EphemerisPageTest;

std::string localDate(const std::string& zone, Instant at) {
    const DateComponents c = Calendar(*TimeZone::named(zone)).components(at);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

TEST_F(SolarPageTest, PlacesFarEastOfGreenwichShowTheEventsOfTheDayTheyName) {
    // Tonga +13 h and Kiritimati +14 h: 12:00 local is 23:00 and 22:00 GMT of the day before.
    for (const auto& [zone, lat, lon] :
         {std::tuple{"Pacific/Tongatapu", -21.1394, -175.2040}, std::tuple{"Pacific/Kiritimati", 1.8721, -157.4278},
          std::tuple{"Pacific/Auckland", -36.8485, 174.7633}}) {
        const int month = std::string(zone) == "Pacific/Auckland" ? 1 : 6;
        auto* page = openSolar(placeIn(zone, lat, lon, zone), at(zone, 2024, month, 21, 12));
        ASSERT_NE(page, nullptr) << zone;
        const auto sunrise = page->ephemeris().sunrise();
        ASSERT_TRUE(sunrise) << zone;
        EXPECT_EQ(localDate(zone, *sunrise), month == 1 ? "2024-01-21" : "2024-06-21") << zone;
        EXPECT_EQ(text(page->eventLabel(4)), page->timeFormat()->stringFromDate(*sunrise)) << zone;
        page->dismissViewControllerAnimated(false);
        UiHarness::settle();
    }
}

TEST_F(SolarPageTest, LondonMidsummerInBothTimeFormats) {
    useTimeFormat(TRTimeFormat24Hour);
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    const QRegularExpression hhmm(QStringLiteral("^\\d\\d:\\d\\d$"));
    // The Astronomical Almanac's low-precision sun (tests/astronomy/almanac_sun_reference.py).
    EXPECT_EQ(text(page->eventLabel(4)), "04:43"); // sunrise, BST
    EXPECT_EQ(text(page->eventLabel(8)), "21:21"); // sunset
    EXPECT_EQ(text(page->dayLengthLabel()), "16h 38m");
    EXPECT_TRUE(hhmm.match(page->eventLabel(6)->text()).hasMatch()) << text(page->eventLabel(6));
    // London never gets astronomically dark at midsummer.
    EXPECT_EQ(text(page->eventLabel(0)), "---");
    EXPECT_EQ(text(page->eventLabel(12)), "---");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d - \\d\\d:\\d\\d$"))
                    .match(page->eventLabel(5)->text())
                    .hasMatch())
        << text(page->eventLabel(5));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^6/20/24 at 21:5\\d$"))
                    .match(page->summerSolsticeLabel()->text())
                    .hasMatch())
        << text(page->summerSolsticeLabel());
    EXPECT_EQ(text(page->dateLabel()), "6/21/24");

    // The preference changes while the page is open: the texts follow at once.
    useTimeFormat(TRTimeFormat12Hour);
    EXPECT_EQ(text(page->eventLabel(4)), "4:43am");
    EXPECT_EQ(text(page->eventLabel(8)), "9:21pm");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^6/20/24 at 9:5\\dpm$"))
                    .match(page->summerSolsticeLabel()->text())
                    .hasMatch())
        << text(page->summerSolsticeLabel());
}

TEST_F(SolarPageTest, PolarDayAndPolarNightBothShowTheirSolarNoon) {
    auto tromso = placeIn("Europe/Oslo", 69.6492, 18.9553, "Tromsø");
    auto* summer = openSolar(tromso, at("Europe/Oslo", 2024, 6, 21, 12));
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(text(summer->dayLengthLabel()), "24h");
    EXPECT_EQ(text(summer->eventLabel(4)), "---");
    EXPECT_EQ(text(summer->eventLabel(8)), "---");
    EXPECT_NE(text(summer->eventLabel(6)), "---");
    summer->dismissViewControllerAnimated(false);
    UiHarness::settle();

    auto* winter = openSolar(tromso, at("Europe/Oslo", 2024, 12, 21, 12));
    ASSERT_NE(winter, nullptr);
    EXPECT_EQ(text(winter->dayLengthLabel()), "0h");
    // The sun still crosses the meridian (below the horizon) about 10:4x GMT: 11:4x in Tromso.
    ASSERT_TRUE(winter->ephemeris().solarNoon());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^11:4\\d")).match(winter->eventLabel(6)->text()).hasMatch())
        << text(winter->eventLabel(6));
    EXPECT_NE(text(winter->eventLabel(2)), "---"); // civil dawn still comes
}

// Longyearbyen, late August 2027 (ref., an independent ephemeris: sunsets at 00:01 and 23:38
// CEST on the 26th, the 25th's golden hour 20:28 until the sunset at 00:01).
TEST_F(SolarPageTest, ADayWithTwoSunsetsAndAGoldenHourEndingTheNextDay) {
    useTimeFormat(TRTimeFormat24Hour);
    auto longyearbyen = placeIn("Arctic/Longyearbyen", 78.2232, 15.6267, "Longyearbyen");
    auto* page = openSolar(longyearbyen, at("Arctic/Longyearbyen", 2027, 8, 26, 12));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^00:0\\d, 23:3\\d$")).match(page->eventLabel(8)->text()).hasMatch())
        << text(page->eventLabel(8));
    // The sun is up from its rise to 23:38 and for the first minute after midnight.
    const auto& record = page->ephemeris();
    ASSERT_TRUE(record.sunrise() && record.laterSunset() && record.sunset());
    const double up =
        (*record.laterSunset() - *record.sunrise()) + (*record.sunset() - at("Arctic/Longyearbyen", 2027, 8, 26, 0));
    EXPECT_EQ(text(page->dayLengthLabel()), ephemeristext::hoursAndMinutes(up));
    page->dismissViewControllerAnimated(false);
    UiHarness::settle();

    auto* before = openSolar(longyearbyen, at("Arctic/Longyearbyen", 2027, 8, 25, 12));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^20:2\\d - 00:0\\d \\+1$")).match(before->eventLabel(7)->text()).hasMatch())
        << text(before->eventLabel(7));
}

TEST_F(SolarPageTest, SteppingADayRecomputesForTheNextDate) {
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 3, 30, 12));
    ASSERT_NE(page, nullptr);
    const std::string before = text(page->eventLabel(4));
    UiHarness::tap(page->nextDayButton()); // across the change to summer time
    EXPECT_EQ(text(page->dateLabel()), "3/31/24");
    EXPECT_EQ(localDate("Europe/London", *page->ephemeris().sunrise()), "2024-03-31");
    EXPECT_NE(text(page->eventLabel(4)), before);
    UiHarness::key(page, Qt::Key_Left);
    UiHarness::key(page, Qt::Key_Left);
    EXPECT_EQ(text(page->dateLabel()), "3/29/24");
    EXPECT_EQ(localDate("Europe/London", *page->ephemeris().sunrise()), "2024-03-29");
}

// A page on today moves to the new today when the day ends, at a minute boundary of the screens'
// clock; a page stepped to another day stays on it.
TEST_F(SolarPageTest, APageOnTodayMovesOnAtMidnightAndAnotherDayStays) {
    Instant clock = at("Europe/London", 2024, 6, 21, 23, 59);
    ScreenClock::setSource([&clock] { return clock; });
    const std::shared_ptr<void> restore(nullptr, [](void*) { ScreenClock::setSource({}); });
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), clock);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->minuteTicker(), nullptr);
    page->minuteTicker()->minuteBoundaryReached(); // the same day: nothing moves
    EXPECT_EQ(text(page->dateLabel()), "6/21/24");

    clock = clock + 60;
    page->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(text(page->dateLabel()), "6/22/24");
    EXPECT_EQ(localDate("Europe/London", *page->ephemeris().sunrise()), "2024-06-22");

    UiHarness::tap(page->previousDayButton());
    clock = clock + 86400;
    page->minuteTicker()->minuteBoundaryReached();
    EXPECT_EQ(text(page->dateLabel()), "6/21/24");
    EXPECT_EQ(localDate("Europe/London", *page->ephemeris().sunrise()), "2024-06-21");
}

TEST_F(SolarPageTest, FollowsTheSelectedPlaceAndItsLateAddress) {
    useTimeFormat(TRTimeFormat24Hour);
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text(page->eventLabel(4)), "04:43");

    // A place whose address is still being looked up: computed for it, shown in the zone so far.
    locationtest::HeldGeocoding lookups;
    auto tokyo = TRLocation::initWithCLLocation(Location(35.6762, 139.6503));
    ASSERT_NE(tokyo, nullptr);
    manager().setSelectedLocation(tokyo);
    EXPECT_EQ(page->selectedLocation(), tokyo);
    // About 04:25 in Tokyo, shown in London's zone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20:2\\d$")).match(page->eventLabel(4)->text()).hasMatch())
        << text(page->eventLabel(4));

    // The address arrives: the page moves to Tokyo's zone.
    tokyo->setPlacemark(locationtest::placemark(35.6762, 139.6503, "Tokyo", "Asia/Tokyo"));
    tokyo->setPlacemarkStatus(TRPlacemarkStatusFound);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^04:2\\d$")).match(page->eventLabel(4)->text()).hasMatch())
        << text(page->eventLabel(4));
}

TEST_F(SolarPageTest, BackDismissesAPresentedPageAndPopsAPushedOne) {
    auto london = placeIn("Europe/London", 51.5074, -0.1278, "London");
    const QPixmap mapIcon = AssetCatalog::pixmap(QString::fromLatin1(kImageMapBlue), QSize(24, 24));
    auto* page = openSolar(london, at("Europe/London", 2024, 6, 21, 12), mapIcon);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->backButtonImageView()->pixmap().cacheKey(), page->backButtonImage().cacheKey());
    UiHarness::tap(page->backButton());
    UiHarness::settle();
    EXPECT_EQ(root()->presentedViewController(), nullptr);

    // Pushed by the calendar: the scene's own icon, and back pops it.
    auto* navigation = new NavigationController(new ViewController);
    root()->presentViewController(navigation, false);
    UiHarness::settle();
    ASSERT_TRUE(pushEphemerisPage(navigation, EphemerisPageKind::Solar, at("Europe/London", 2024, 6, 21, 12)));
    UiHarness::settle();
    auto* pushed = dynamic_cast<SolarEphemerisViewController*>(navigation->topViewController());
    ASSERT_NE(pushed, nullptr);
    EXPECT_TRUE(pushed->backButtonImage().isNull());
    EXPECT_FALSE(pushed->backButtonImageView()->pixmap().isNull());
    UiHarness::tap(pushed->backButton());
    UiHarness::settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_EQ(root()->presentedViewController(), navigation);
}

TEST_F(SolarPageTest, BellsBelongToTheDaysThirteenEvents) {
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    for (int type = 0; type <= 12; ++type) {
        ASSERT_NE(page->buttonForNotificationType(type), nullptr) << type;
        EXPECT_EQ(page->buttonForNotificationType(type)->parentWidget(), page->eventLabel(type)->parentWidget());
        EXPECT_EQ(page->bellImageName(type), QStringLiteral("alert_off_blue")) << type;
    }
    EXPECT_EQ(page->buttonForNotificationType(-1), nullptr);
    EXPECT_EQ(page->buttonForNotificationType(13), nullptr);
}

} // namespace
} // namespace tarvo::ephemeristest
