// The pages' bells: which popup each opens, with which type, and the bell's picture once the popup
// has closed.
#include "EphemerisPageSupport.h"

#include "events/NonDailyNotificationSignUpViewController.h"
#include "events/NotificationSignUpViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "shell/TRDesignableButton.h"

namespace tarvo::ephemeristest {
namespace {

// Fixture that adds one helper, tapBell, to the ephemeris page bench; each test opens a page and
// drives its bell buttons through the UI harness.
class EphemerisBellsTest : public EphemerisPageTest {
protected:
    // Taps the page's button for `type`, lets the UI settle, then reads what `presenter` (or the
    // page itself when none is given) presents. qobject_cast yields null both when nothing opened
    // and when a popup of another class opened, so each caller's ASSERT_NE also checks which popup
    // type the bell chose.
    template <class Popup>
    Popup* tapBell(EphemerisPageViewController* page, int type, ViewController* presenter = nullptr) {
        UiHarness::tap(page->buttonForNotificationType(type));
        UiHarness::settle();
        return qobject_cast<Popup*>((presenter ? presenter : page)->presentedViewController());
    }
};

TEST_F(EphemerisBellsTest, SolarBellsOpenTheDailyPopupOfTheirEvent) {
    auto* page = openSolar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    for (int type : {0, 3, 6, 12}) {
        auto* popup = tapBell<NotificationSignUpViewController>(page, type);
        ASSERT_NE(popup, nullptr) << type;
        EXPECT_EQ(popup->notificationType(), type);
        UiHarness::tap(popup->cancelButton());
        UiHarness::settle();
        EXPECT_EQ(page->presentedViewController(), nullptr);
        EXPECT_EQ(page->bellImageName(type), QStringLiteral("alert_off_blue"));
    }
    // Counts only the loop's four taps, because the sunrise bell is tapped after this line.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Solar_ephemeris_tapped_alerts"), 4);

    // Switched on and saved: the sunrise bell lights as the popup closes, the others stay off.
    auto* popup = tapBell<NotificationSignUpViewController>(page, 4);
    ASSERT_NE(popup, nullptr);
    // The switch is turned on and every day button goes through the popup's tap handler before
    // Save, so the stored preference for type 4 can be read back as enabled.
    popup->alertEnabledSwitch()->click();
    for (TRDesignableButton* day : popup->dayButtons())
        popup->dayButtonTapped(day);
    UiHarness::tap(popup->saveButton());
    UiHarness::settle();
    EXPECT_EQ(page->presentedViewController(), nullptr);
    // This is an ASSERT because the bell picture checks below only mean something once the
    // preference is really on.
    ASSERT_TRUE(engine->userPreferenceForNotificationType(4));
    EXPECT_EQ(page->bellImageName(4), QStringLiteral("alert_on_blue"));
    EXPECT_EQ(page->bellImageName(8), QStringLiteral("alert_off_blue"));

    // Something that is no bell of the page opens nothing.
    page->alertButtonTapped(page->backButton());
    UiHarness::settle();
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(EphemerisBellsTest, LunarBellsOpenTheDailyOrTheDaysBeforePopup) {
    TRNotificationPreference on;
    on.enabled = true;
    services->standard.setObject(TRUserNotificationsManager::persistenceKeyForNotificationType(18),
                                 on.dictionaryRepresentation());
    auto* page = openLunar(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bellImageName(18), QStringLiteral("alert_on_blue")); // stored before the page opened
    // Types 13–15 must open the daily popup, and 16–21 (next loop) the non-daily one.
    for (int type = 13; type <= 15; ++type) {
        auto* daily = tapBell<NotificationSignUpViewController>(page, type);
        ASSERT_NE(daily, nullptr) << type;
        EXPECT_EQ(daily->notificationType(), type);
        daily->dismiss();
        UiHarness::settle();
    }
    for (int type = 16; type <= 21; ++type) {
        auto* nonDaily = tapBell<NonDailyNotificationSignUpViewController>(page, type);
        ASSERT_NE(nonDaily, nullptr) << type;
        EXPECT_EQ(nonDaily->notificationType(), type);
        // Only type 20 is switched on and saved; every other popup is dismissed untouched, so only
        // bell 20 may light.
        if (type != 20) {
            nonDaily->dismiss();
            UiHarness::settle();
            continue;
        }
        nonDaily->alertEnabledSwitch()->click();
        UiHarness::tap(nonDaily->saveButton());
        UiHarness::settle();
    }
    EXPECT_EQ(page->bellImageName(20), QStringLiteral("alert_on_blue"));
    EXPECT_EQ(page->bellImageName(19), QStringLiteral("alert_off_blue"));
    // Nine taps in all: three daily (13–15) plus six non-daily (16–21).
    EXPECT_EQ(std::count(events.begin(), events.end(), "Lunar_ephemeris_tapped_alerts"), 9);
}

TEST_F(EphemerisBellsTest, APushedPageOpensItsPopupOverTheNavigationStack) {
    manager().setSelectedLocation(placeIn("Europe/London", 51.5074, -0.1278, "London"));
    auto* navigation = new NavigationController(new ViewController);
    root()->presentViewController(navigation, false);
    ASSERT_TRUE(pushEphemerisPage(navigation, EphemerisPageKind::Lunar, at("Europe/London", 2024, 6, 21, 12)));
    UiHarness::settle();
    auto* page = dynamic_cast<LunarEphemerisViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    // The page sits inside a navigation controller, so the popup is looked for on `navigation`,
    // not on the page.
    auto* popup = tapBell<NonDailyNotificationSignUpViewController>(page, 16, navigation);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->notificationType(), 16);
}

} // namespace
} // namespace tarvo::ephemeristest
