/*
 * Checks that SkyDisplaySwitches maps each screen and switch to its own preference key and notice
 * through TRSettingsManager. Each case checks the write to disk, the notice posting, observers
 * told only on a real change, and values picked up when the store reloads. Screens ignore switches
 * they do not have, and a default-built instance keeps values in memory only.
 */
#include "services/SkyDisplaySwitches.h"

#include "ServicesTestSupport.h"
#include "services/TRSettingsManager.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using Screen = SkyDisplaySwitches::Screen;

using SkyDisplaySwitchesTest = testing::SettingsServiceTest;

// The keys and notices as the files on disk and the program's other parts know them.
TEST_F(SkyDisplaySwitchesTest, EachScreenReadsWritesAndFollowsItsOwnKeys) {
    struct Case {
        Screen screen;
        DisplaySwitch which;
        const char* key;
        const char* notice;
    };
    using D = DisplaySwitch;
    // Camera and Panorama share five switches under different key prefixes; Map has no horizon but
    // adds the compass ring and the legend, for fifteen cases in all.
    const Case cases[] = {
        {Screen::Camera, D::Horizon, "TRARShowHorizonPreferenceString", "TRARShowHorizonPreferenceChangedNotification"},
        {Screen::Camera, D::EquinoxPath, "TRARShowEquinoxPreferenceString",
         "TRARShowEquinoxPreferenceChangedNotification"},
        {Screen::Camera, D::SummerSolsticePath, "TRARShowSummerSolsticePreferenceString",
         "TRARShowSummerSolsticePreferenceChangedNotification"},
        {Screen::Camera, D::WinterSolsticePath, "TRARShowWinterSolsticePreferenceString",
         "TRARShowWinterSolsticePreferenceChangedNotification"},
        {Screen::Camera, D::EquinoxSolsticeDates, "TRARShowEquinoxSolsticeDatesPreferenceString",
         "TRARShowEquinoxSolsticeDatesPreferenceChangedNotification"},
        {Screen::Panorama, D::Horizon, "TRSVShowHorizonPreferenceString",
         "TRSVShowHorizonPreferenceChangedNotification"},
        {Screen::Panorama, D::EquinoxPath, "TRSVShowEquinoxPreferenceString",
         "TRSVShowEquinoxPreferenceChangedNotification"},
        {Screen::Panorama, D::SummerSolsticePath, "TRSVShowSummerSolsticePreferenceString",
         "TRSVShowSummerSolsticePreferenceChangedNotification"},
        {Screen::Panorama, D::WinterSolsticePath, "TRSVShowWinterSolsticePreferenceString",
         "TRSVShowWinterSolsticePreferenceChangedNotification"},
        {Screen::Panorama, D::EquinoxSolsticeDates, "TRSVShowEquinoxSolsticeDatesPreferenceString",
         "TRSVShowEquinoxSolsticeDatesPreferenceChangedNotification"},
        {Screen::Map, D::EquinoxPath, "TRMapShowEquinoxPreferenceString",
         "TRMapShowEquinoxPreferenceChangedNotification"},
        {Screen::Map, D::SummerSolsticePath, "TRMapShowSummerSolsticePreferenceString",
         "TRMapShowSummerSolsticePreferenceChangedNotification"},
        {Screen::Map, D::WinterSolsticePath, "TRMapShowWinterSolsticePreferenceString",
         "TRMapShowWinterSolsticePreferenceChangedNotification"},
        {Screen::Map, D::CompassRing, "TRMapShowCompassRingPreferenceString",
         "TRMapShowCompassRingPreferenceChangedNotification"},
        {Screen::Map, D::Legend, "TRMapShowLegendPreferenceString", "TRMapShowLegendPreferenceChangedNotification"},
    };
    // A tall window: every switch, the legend too, defaults to on.
    TRSettingsManager::registerSaneDefaults(standard_, 375, 812, "en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh switches object and observer for each case, so told starts empty; the token ends
        // the observation at the end of the iteration.
        SkyDisplaySwitches switches(c.screen, settings_);
        std::vector<DisplaySwitch> told;
        ObservationToken listening = switches.observe([&](DisplaySwitch which) { told.push_back(which); });
        EXPECT_TRUE(switches.shows(c.which));

        // Notices posted by earlier cases or by the defaults are dropped, so only this case's
        // notices are compared.
        names_.clear();
        switches.setShows(c.which, false);
        EXPECT_FALSE(switches.shows(c.which));
        EXPECT_EQ(told, std::vector<DisplaySwitch>{c.which});
        EXPECT_EQ(names_, std::vector<std::string>{c.notice});
        // A second store opened on the same file shows whether the write reached disk.
        EXPECT_FALSE(PreferenceStore(standardFile()).boolForKey(c.key)); // on disk, under its key

        switches.setShows(c.which, false); // unchanged: announced, but nothing to redraw
        EXPECT_EQ(names_, std::vector<std::string>(2, c.notice));
        EXPECT_EQ(told.size(), 1u);

        // another copy of the program turns it on again; this one sees it when its store reloads
        PreferenceStore(standardFile()).setBool(c.key, true);
        // The outside write stays unseen until standard_.reload(), and the reload then tells the
        // observer a second time.
        EXPECT_FALSE(switches.shows(c.which));
        standard_.reload();
        EXPECT_TRUE(switches.shows(c.which));
        EXPECT_EQ(told, (std::vector<DisplaySwitch>{c.which, c.which}));
    }
}

// Without registered defaults, every key reads false. Asking a screen for a switch it lacks is
// ignored, writes nothing and posts no notice.
TEST_F(SkyDisplaySwitchesTest, UnsetKeysReadOffAndScreensKeepOnlyTheirOwnSwitches) {
    SkyDisplaySwitches camera(Screen::Camera, settings_);
    SkyDisplaySwitches map(Screen::Map, settings_);
    EXPECT_FALSE(camera.shows(DisplaySwitch::Horizon)); // nothing registered, nothing stored
    camera.setShows(DisplaySwitch::Legend, true);
    map.setShows(DisplaySwitch::Horizon, true);
    EXPECT_FALSE(camera.shows(DisplaySwitch::Legend));
    EXPECT_FALSE(map.shows(DisplaySwitch::Horizon));
    EXPECT_TRUE(standard_.dictionaryRepresentation().empty());
    EXPECT_TRUE(names_.empty());

    // the camera's horizon is not the panorama's
    camera.setShows(DisplaySwitch::Horizon, true);
    EXPECT_TRUE(camera.shows(DisplaySwitch::Horizon));
    // Panorama shares settings_ with the camera, yet its horizon key stays unset.
    EXPECT_FALSE(SkyDisplaySwitches(Screen::Panorama, settings_).shows(DisplaySwitch::Horizon));
}

TEST_F(SkyDisplaySwitchesTest, InMemorySwitchesKeepWhatIsSetAndWriteNothing) {
    // Built without settings, the switches keep values in memory; setting the same value twice
    // tells the observer once, posts no notice and creates no preferences file.
    SkyDisplaySwitches switches;
    int told = 0;
    ObservationToken listening = switches.observe([&](DisplaySwitch) { ++told; });
    switches.setShows(DisplaySwitch::Legend, true);
    switches.setShows(DisplaySwitch::Legend, true);
    EXPECT_TRUE(switches.shows(DisplaySwitch::Legend));
    EXPECT_FALSE(switches.shows(DisplaySwitch::Horizon));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(names_.empty());
    EXPECT_FALSE(std::filesystem::exists(standardFile()));
}

} // namespace
} // namespace tarvo
