/*
 * Checks the shared 12-hour and 24-hour time formatters: their patterns, the choice between them
 * by preference, and how one zone change reaches every holder of a shared formatter but not a
 * copy. It also checks that a formatter without its own zone follows the default zone. The
 * analytics handler and the locale's short date style are covered too.
 */
#include "services/TRDateFormatterProvider.h"

#include "ServicesTestSupport.h"
#include "services/TRAnalytics.h"
#include "services/TRSettingsManager.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// 2024-03-10 18:05:00 UTC.
constexpr Instant kEvening(1710093900.0);

// value() throws if the zone name is unknown.
TimeZone zone(const char* id) { return TimeZone::named(id).value(); }

// Restores the shared formatters' zone and the default zone after each test.
class TRDateFormatterProviderTest : public ::testing::Test {
protected:
    // The shared formatters outlive each test, so every test first resets them and the default
    // zone to GMT; only the default zone is put back afterwards.
    TRDateFormatterProviderTest() : defaultZone_(TimeZone::defaultZone()) {
        TimeZone::setDefaultZone(TimeZone::gmt());
        TRDateFormatterProvider::shared24HourTimeFormatter()->setTimeZone(TimeZone::gmt());
        TRDateFormatterProvider::shared12HourTimeFormatter()->setTimeZone(TimeZone::gmt());
    }
    ~TRDateFormatterProviderTest() override { TimeZone::setDefaultZone(defaultZone_); }
    TimeZone defaultZone_;
};

TEST_F(TRDateFormatterProviderTest, PatternsAndSymbols) {
    auto h24 = TRDateFormatterProvider::shared24HourTimeFormatter();
    auto h12 = TRDateFormatterProvider::shared12HourTimeFormatter();
    // The 12-hour form drops the leading zero and writes midnight as 12: 18 hours earlier is
    // 00:05, shown as "12:05am".
    EXPECT_EQ(h24->stringFromDate(kEvening), "18:05");
    EXPECT_EQ(h12->stringFromDate(kEvening), "6:05pm");
    EXPECT_EQ(h24->stringFromDate(kEvening - 18 * 3600), "00:05");
    EXPECT_EQ(h12->stringFromDate(kEvening - 18 * 3600), "12:05am");
    EXPECT_EQ(h12->stringFromDate(kEvening - 9 * 3600), "9:05am");
    // A NaN instant formats as an empty string.
    EXPECT_EQ(h24->stringFromDate(Instant(std::nan(""))), "");
}

TEST_F(TRDateFormatterProviderTest, OneSharedObjectPerFormatAndItsZoneHoldsForAll) {
    testing::TempDir dir;
    PreferenceStore standard(dir.path() / "p.plist"), group(dir.path() / "g.plist");
    NotificationCenter center;
    TRSettingsManager settings(standard, group, center);

    // With no stored preference the 12-hour formatter is chosen; the preference is read again on
    // each call, so storing "1" switches the choice at once.
    auto screenA = TRDateFormatterProvider::preferredTimeFormatter(settings);
    auto screenB = TRDateFormatterProvider::preferredTimeFormatter(settings);
    EXPECT_EQ(screenA, screenB);
    EXPECT_EQ(screenA, TRDateFormatterProvider::shared12HourTimeFormatter());
    standard.setString(TRTimeFormatPreferenceKey, "1");
    EXPECT_EQ(TRDateFormatterProvider::preferredTimeFormatter(settings),
              TRDateFormatterProvider::shared24HourTimeFormatter());

    // A view copies the formatter before the screen moves the shared zone; the copy keeps its own.
    auto viewCopy = std::make_shared<DateFormatter>(*screenB);
    screenA->setTimeZone(zone("Asia/Kolkata"));
    EXPECT_EQ(screenB->stringFromDate(kEvening), "11:35pm");
    EXPECT_EQ(viewCopy->stringFromDate(kEvening), "6:05pm");
    viewCopy->setTimeZone(zone("America/New_York"));
    EXPECT_EQ(viewCopy->stringFromDate(kEvening), "2:05pm");
    EXPECT_EQ(screenA->stringFromDate(kEvening), "11:35pm");
}

TEST_F(TRDateFormatterProviderTest, FormatterWithoutZoneFollowsTheDefaultZone) {
    // With no zone of its own, the formatter reads the default zone at each call: Tokyo at +9
    // hours turns 18:05 into 03:05.
    DateFormatter plain("HH:mm");
    EXPECT_FALSE(plain.hasOwnTimeZone());
    EXPECT_EQ(plain.stringFromDate(kEvening), "18:05");
    TimeZone::setDefaultZone(zone("Asia/Tokyo"));
    EXPECT_EQ(plain.stringFromDate(kEvening), "03:05");
}

// A screen name passed as the second argument becomes the Screen_name attribute and replaces one
// given in the attributes ("stale"); without it, no Screen_name is added.
TEST(TRAnalytics, EventsReachTheSinkWithTheScreenName) {
    std::vector<std::pair<std::string, TRAnalytics::Attributes>> events;
    TRAnalytics::setHandler(
        [&](const std::string& name, const TRAnalytics::Attributes& a) { events.emplace_back(name, a); });
    TRAnalytics::logEvent("Opened");
    TRAnalytics::logEvent("Tapped", "AR_view");
    TRAnalytics::logEvent("Picked", "Map_view", {{"Screen_name", "stale"}, {"kind", "sun"}});
    TRAnalytics::logEvent("Chose", TRAnalytics::Attributes{{"kind", "moon"}});
    // The handler is cleared before the checks, so later events cannot reach this test's local
    // vector.
    TRAnalytics::setHandler({});
    using A = TRAnalytics::Attributes;
    EXPECT_EQ(events, (std::vector<std::pair<std::string, A>>{
                          {"Opened", A{}},
                          {"Tapped", A{{"Screen_name", "AR_view"}}},
                          {"Picked", A{{"Screen_name", "Map_view"}, {"kind", "sun"}}},
                          {"Chose", A{{"kind", "moon"}}},
                      }));
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// This test is outside the fixture, so the British formatter is set to GMT to keep the printed day
// independent of the process default zone.
TEST(DateFormatterShortDate, StyleFollowsTheLocale) {
    EXPECT_EQ(DateFormatter::shortDateStyle("en_US").dateFormat(), "M/d/yy");
    DateFormatter british = DateFormatter::shortDateStyle("en_GB");
    EXPECT_EQ(british.dateFormat(), "dd/MM/y");
    british.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(british.stringFromDate(Instant::fromSecondsSince1970(1714910400.0)), "05/05/2024");
}

} // namespace
} // namespace tarvo
