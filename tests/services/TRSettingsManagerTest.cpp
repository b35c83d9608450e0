/*
 * Checks the settings manager against the fixture's standard and group preference stores, with
 * names_ collecting the notification names that are posted. Each display switch reads false when
 * unset, writes its own key and posts its notice on every set, even an unchanged one. Units and
 * time format accept numbers or numeric text, and writes straight into the store to those two keys
 * are announced. The remaining tests cover the silenced-message reset, the archived last place in
 * the group store, and defaults that are registered but never written, with their locale and
 * window-shape rules.
 */
#include "services/TRSettingsManager.h"

#include "ServicesTestSupport.h"
#include "services/TRLocation.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using TRSettingsManagerTest = testing::SettingsServiceTest;

// Each row ties a getter and setter, taken as member pointers, to the store key and the notice
// name, so one loop runs the same checks on all fifteen switches.
TEST_F(TRSettingsManagerTest, DisplaySwitchesStoreAndAlwaysAnnounce) {
    struct Switch {
        bool (TRSettingsManager::*get)() const;
        void (TRSettingsManager::*set)(bool);
        const char* key;
        const char* notice;
    };
    using M = TRSettingsManager;
    const Switch switches[] = {
        {&M::arShouldShowHorizon, &M::setArShouldShowHorizon, "TRARShowHorizonPreferenceString",
         "TRARShowHorizonPreferenceChangedNotification"},
        {&M::arShouldShowEquinoxPath, &M::setArShouldShowEquinoxPath, "TRARShowEquinoxPreferenceString",
         "TRARShowEquinoxPreferenceChangedNotification"},
        {&M::arShouldShowSummerSolsticePath, &M::setArShouldShowSummerSolsticePath,
         "TRARShowSummerSolsticePreferenceString", "TRARShowSummerSolsticePreferenceChangedNotification"},
        {&M::arShouldShowWinterSolsticePath, &M::setArShouldShowWinterSolsticePath,
         "TRARShowWinterSolsticePreferenceString", "TRARShowWinterSolsticePreferenceChangedNotification"},
        {&M::arShouldShowEquinoxSolsticeDates, &M::setArShouldShowEquinoxSolsticeDates,
         "TRARShowEquinoxSolsticeDatesPreferenceString", "TRARShowEquinoxSolsticeDatesPreferenceChangedNotification"},
        {&M::svShouldShowHorizon, &M::setSvShouldShowHorizon, "TRSVShowHorizonPreferenceString",
         "TRSVShowHorizonPreferenceChangedNotification"},
        {&M::svShouldShowEquinoxPath, &M::setSvShouldShowEquinoxPath, "TRSVShowEquinoxPreferenceString",
         "TRSVShowEquinoxPreferenceChangedNotification"},
        {&M::svShouldShowSummerSolsticePath, &M::setSvShouldShowSummerSolsticePath,
         "TRSVShowSummerSolsticePreferenceString", "TRSVShowSummerSolsticePreferenceChangedNotification"},
        {&M::svShouldShowWinterSolsticePath, &M::setSvShouldShowWinterSolsticePath,
         "TRSVShowWinterSolsticePreferenceString", "TRSVShowWinterSolsticePreferenceChangedNotification"},
        {&M::svShouldShowEquinoxSolsticeDates, &M::setSvShouldShowEquinoxSolsticeDates,
         "TRSVShowEquinoxSolsticeDatesPreferenceString", "TRSVShowEquinoxSolsticeDatesPreferenceChangedNotification"},
        {&M::mapShouldShowEquinoxPath, &M::setMapShouldShowEquinoxPath, "TRMapShowEquinoxPreferenceString",
         "TRMapShowEquinoxPreferenceChangedNotification"},
        {&M::mapShouldShowSummerSolsticePath, &M::setMapShouldShowSummerSolsticePath,
         "TRMapShowSummerSolsticePreferenceString", "TRMapShowSummerSolsticePreferenceChangedNotification"},
        {&M::mapShouldShowWinterSolsticePath, &M::setMapShouldShowWinterSolsticePath,
         "TRMapShowWinterSolsticePreferenceString", "TRMapShowWinterSolsticePreferenceChangedNotification"},
        {&M::mapShouldShowCompassRing, &M::setMapShouldShowCompassRing, "TRMapShowCompassRingPreferenceString",
         "TRMapShowCompassRingPreferenceChangedNotification"},
        {&M::mapShouldShowLegend, &M::setMapShouldShowLegend, "TRMapShowLegendPreferenceString",
         "TRMapShowLegendPreferenceChangedNotification"},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        // Clearing per row makes the count of three below belong to this switch alone: set(true),
        // set(true) again and set(false) each post once.
        names_.clear();
        // The store is not reset between rows, but each row has its own key, so every switch
        // starts unset.
        EXPECT_FALSE((settings_.*s.get)()); // unset reads NO
        (settings_.*s.set)(true);
        EXPECT_TRUE((settings_.*s.get)());
        EXPECT_TRUE(standard_.boolForKey(s.key));
        (settings_.*s.set)(true); // unchanged, still announced
        (settings_.*s.set)(false);
        EXPECT_FALSE((settings_.*s.get)());
        // Three equal notices prove the repeated set(true) was announced and not filtered out as a
        // no-change.
        EXPECT_EQ(names_, std::vector<std::string>(3, s.notice));
    }
}

TEST_F(TRSettingsManagerTest, UnitAndTimeFormatReadNumbersAndNumericText) {
    struct Case {
        std::optional<PropertyValue> stored;
        long value;
    };
    // The store is never cleared between cases, so the missing-key case must come first; each
    // later case overwrites both keys. Whitespace around digits is trimmed (" 2 " gives 2), and
    // text that is not a number reads 0.
    const Case cases[] = {
        {std::nullopt, 0},         {PropertyValue(1), 1}, {PropertyValue("1"), 1},
        {PropertyValue(" 2 "), 2}, {PropertyValue(0), 0}, {PropertyValue("x"), 0},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            standard_.setObject(TRUnitsPreferenceKey, *c.stored);
            standard_.setObject(TRTimeFormatPreferenceKey, *c.stored);
        }
        EXPECT_EQ(settings_.preferredUnitType(), c.value);
        EXPECT_EQ(settings_.preferredTimeFormat(), c.value);
        EXPECT_EQ(settings_.usesMetricUnits(), c.value != 0); // any non-zero value is metric
        // For example, " 2 " gives metric units but 12-hour time.
        EXPECT_EQ(settings_.uses24HourTime(), c.value == 1);  // only 1 is 24-hour
    }
}

// The values are written into the store directly, not through the manager, yet both are still
// announced, in write order; the write to "unrelated" adds nothing.
TEST_F(TRSettingsManagerTest, StoreChangesOfUnitsAndTimeFormatAreAnnounced) {
    standard_.setInteger(TRTimeFormatPreferenceKey, 1);
    standard_.setString(TRUnitsPreferenceKey, "0");
    standard_.setBool("unrelated", true);
    EXPECT_EQ(names_, (std::vector<std::string>{TRTimeFormatPreferenceChangedNotification,
                                                TRUnitTypePreferenceChangedNotification}));
}

// Without the reset flag the hide flag survives; with it, the reset clears both the hide flag and
// the reset flag itself, and posts no notification.
TEST_F(TRSettingsManagerTest, ResetOfSilencedMessages) {
    TRSettingsManager::setShouldHideSVLocationPopup(standard_, true);
    TRSettingsManager::resetSilencedMessagesIfNeeded(standard_);
    EXPECT_TRUE(TRSettingsManager::shouldHideSVLocationPopup(standard_));

    standard_.setBool(TRResetSilencedMessagesPreferenceKey, true);
    TRSettingsManager::resetSilencedMessagesIfNeeded(standard_);
    EXPECT_FALSE(TRSettingsManager::shouldHideSVLocationPopup(standard_));
    EXPECT_FALSE(standard_.boolForKey(TRResetSilencedMessagesPreferenceKey));
    EXPECT_TRUE(names_.empty());
}

// The place goes only into the group store, as data that decodes back with the secure flag set,
// and not into the standard store.
TEST_F(TRSettingsManagerTest, LastKnownPlaceIsASecureArchiveInTheGroupStore) {
    auto placemark = std::make_shared<Placemark>(Location(60.17, 24.94));
    placemark->locality = "Helsinki";
    auto place = TRLocation::initWithPlacemark(placemark);
    EXPECT_TRUE(settings_.setLastKnownUserLocation(place));
    EXPECT_FALSE(standard_.dataForKey(TRLastKnownLocationPreferenceString));
    auto data = group_.dataForKey(TRLastKnownLocationPreferenceString);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(*data, true);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->placemark()->locality, "Helsinki");
    // A null place is refused and reported as false.
    EXPECT_FALSE(settings_.setLastKnownUserLocation(nullptr));
}

// Registration takes a window width, a window height and a locale; every value below is read
// through the registered defaults, while the store itself stays empty.
TEST_F(TRSettingsManagerTest, SaneDefaults) {
    TRSettingsManager::registerSaneDefaults(standard_, 375, 812, "de_DE");
    EXPECT_EQ(settings_.preferredUnitType(), TRUnitTypeMetric);
    EXPECT_EQ(settings_.preferredTimeFormat(), TRTimeFormat24Hour);
    EXPECT_TRUE(settings_.arShouldShowHorizon());
    EXPECT_TRUE(settings_.svShouldShowEquinoxSolsticeDates());
    EXPECT_TRUE(settings_.mapShouldShowCompassRing());
    EXPECT_TRUE(settings_.mapShouldShowLegend());
    EXPECT_FALSE(TRSettingsManager::shouldHideSVLocationPopup(standard_));
    EXPECT_EQ(standard_.dictionaryRepresentation().size(), 0u); // defaults are never written

    // The user turns a switch off; the next launch registers again and leaves it off.
    settings_.setMapShouldShowCompassRing(false);
    // Only the compass ring was written by the user, so it stays off; units and time format were
    // never written, so the new locale's defaults replace de_DE's.
    TRSettingsManager::registerSaneDefaults(standard_, 375, 812, "en_US");
    EXPECT_FALSE(settings_.mapShouldShowCompassRing());
    EXPECT_EQ(settings_.preferredUnitType(), TRUnitTypeImperial);
    EXPECT_EQ(settings_.preferredTimeFormat(), TRTimeFormat12Hour);
}

// Metric and 24-hour are separate answers: ko_KR is metric yet reads as 12-hour.
TEST(TRSettingsDefaults, LocaleRules) {
    struct Case {
        const char* locale;
        bool metric, twentyFourHour;
    };
    // en_US reads like 2:05 PM, ko_KR carries its own day-period symbols; the others like 14:05.
    const Case cases[] = {
        {"en_US", false, false}, {"de_DE", true, true},  {"en_GB", true, true},
        {"fr_FR", true, true},   {"ko_KR", true, false}, {"ja_JP", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TRSettingsManager::defaultIsMetric(c.locale), c.metric);
        EXPECT_EQ(TRSettingsManager::defaultIs24HourTime(c.locale), c.twentyFourHour);
    }
}

// At 375 wide, the cases put the cut between heights 718 and 719. A large 768 by 1024 window still
// gets no legend, and zero or NaN sizes give none.
TEST(TRSettingsDefaults, LegendByWindowShape) {
    struct Case {
        double width, height;
        bool legend;
    };
    const Case cases[] = {{375, 812, true},  {375, 719, true},   {375, 718, false}, {375, 667, false},
                          {320, 568, false}, {768, 1024, false}, {0, 0, false},     {std::nan(""), 900, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(TRSettingsManager::defaultShowsMapLegend(c.width, c.height), c.legend);
    }
}

} // namespace
} // namespace tarvo
