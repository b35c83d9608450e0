// The program's own launch sequence, run for real over this run's temporary folders.
#include "app/AppDelegate.h"
#include "app/FirstScreen.h"
#include "app/LaunchEnvironment.h"
#include "camera/ARViewController.h"
#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/feedback/FeedbackMail.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/NavigationMenuTableViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"

#include <QTest>
#include "platform/panorama/PanoramaService.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// One minute in seconds, used as the tolerance in every time comparison.
constexpr double kMinute = 60.0;

// The (hour - 12) term means that eventDayInstant gives 12:00 GMT of the day. For example,
// gmt(2024, 6, 22, 0, 31) is that noon minus 12 hours plus 31 minutes, which is 00:31 GMT on 22
// June.
Instant gmt(int year, int month, int day, int hour, int minute) {
    return eventDayInstant(year, month, day) + (hour - 12) * 3600.0 + minute * kMinute;
}

// Runs the program's launch sequence once for the whole suite and puts the platform back after.
class ProgramLaunch : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test sees the same launched program. Each test
    // asserts `launched_` before relying on the launch.
    static void SetUpTestSuite() {
        // the feedback site a packager sets (none is built in)
        PreferenceStore::standard().setString(TRFeedbackSitePreferenceKey, "https://feedback.tarvo.test");
        // The window is handed to the delegate before applicationDidFinishLaunching, so the launch
        // builds its screens into it.
        delegate_ = new AppDelegate(environment_);
        window_ = new PhoneWindow;
        delegate_->setWindow(window_);
        launched_ = delegate_->applicationDidFinishLaunching();
    }
    // Clears the shared time-zone lookup, alert presenter and link opener, so that no later suite
    // keeps using objects that were set up by this launch.
    static void TearDownTestSuite() {
        delete window_;
        delete delegate_;
        TimeZoneLookup::setShared(nullptr);
        AlertPresenter::setShared(nullptr);
        ApplicationLinks::setOpener(nullptr);
    }
    // Kept static so that later tests, such as the panorama-key one, can call the same environment
    // that the launch used.
    static inline SystemLaunchEnvironment environment_;
    static inline AppDelegate* delegate_ = nullptr;
    static inline PhoneWindow* window_ = nullptr;
    static inline bool launched_ = false;
};

TEST_F(ProgramLaunch, DaysAreReadInThePlacesOwnZones) {
    ASSERT_TRUE(launched_);
    // The zone lookup depends on gazetteer data, so the test is skipped when that data is missing.
    if (Gazetteer::shared().isEmpty())
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    const SunObject sun;
    // The lookup the launch installs gives each place its zone; the day is read in that zone.
    const auto lookup = TimeZoneLookup::shared();
    ASSERT_TRUE(lookup);
    // Without a zone for the place, default DayOffsets are used, which per the comment below reads
    // the day as a GMT day.
    const auto dayAt = [&](const Location& place, Instant day) {
        const auto zone = lookup->timeZoneForCoordinate(place.latitude(), place.longitude());
        return sun.riseSetTimesForDate(day, place, zone ? DayOffsets::forZone(*zone, day) : DayOffsets{});
    };
    // New York's longest day: the sun sets at 20:31 local time, 00:31 GMT of the next day. Read as a
    // GMT day (no zone) that sunset falls outside the day and would be missing.
    const TRRiseSetTimes newYork = dayAt(Location(40.7128, -74.006), eventDayInstant(2024, 6, 21));
    ASSERT_TRUE(newYork.setTime());
    EXPECT_NEAR(*newYork.setTime() - gmt(2024, 6, 22, 0, 31), 0.0, kMinute);
    ASSERT_TRUE(newYork.riseTime());
    // 09:25 GMT is 05:25 in New York, four hours behind GMT, the same offset that turns 20:31
    // local into 00:31 GMT.
    EXPECT_NEAR(*newYork.riseTime() - gmt(2024, 6, 21, 9, 25), 0.0, kMinute);

    // Sydney, 11 hours ahead in January: its 1 January begins on 31 December in GMT.
    const TRRiseSetTimes sydney = dayAt(Location(-33.8688, 151.2093), eventDayInstant(2024, 1, 1));
    ASSERT_TRUE(sydney.riseTime() && sydney.transit() && sydney.setTime());
    // 18:47 GMT on 31 December is 05:47 on 1 January in Sydney at +11, so the sunrise belongs to
    // the local day even though it falls on the GMT day before.
    EXPECT_NEAR(*sydney.riseTime() - gmt(2023, 12, 31, 18, 47), 0.0, kMinute);
    // 01:58 GMT is 12:58 in Sydney, the sun's highest point that day.
    EXPECT_NEAR(*sydney.transit() - gmt(2024, 1, 1, 1, 58), 0.0, kMinute);
    EXPECT_NEAR(*sydney.setTime() - gmt(2024, 1, 1, 9, 9), 0.0, kMinute);
}

TEST_F(ProgramLaunch, TheServicesAreConfiguredAndRunning) {
    ASSERT_TRUE(launched_);
    PreferenceStore& store = PreferenceStore::standard();
    EXPECT_TRUE(store.objectForKey(TRUnitsPreferenceKey)); // defaults registered
    EXPECT_TRUE(store.objectForKey(TRARShowHorizonPreferenceString));
    // Expects the single launch of this suite to be the only use counted so far.
    EXPECT_EQ(RatingPrompt::shared().useCount(), 1); // this launch counted
    EXPECT_EQ(RatingPrompt::shared().configuration().usesUntilPrompt, 3);
    const auto portal = FeedbackPortal::configuration();
    ASSERT_TRUE(portal);
    EXPECT_FALSE(portal->showKnowledgeBase);
    EXPECT_TRUE(portal->showForum);
    EXPECT_FALSE(FeedbackPortal::styleSheet().navigationBarTranslucent);
    EXPECT_EQ(FeedbackPortal::styleSheet().navigationBarBackgroundImage.size(), QSize(1, 1));
    EXPECT_EQ(FeedbackPortal::styleSheet().navigationBarBackgroundColor, QColor(0x0F, 0x1C, 0x2C));
    EXPECT_EQ(window_->statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_FALSE(window_->isStatusBarHidden());
    EXPECT_TRUE(TRLocationManager::sharedInstance().isUpdatingLocation());
    // Reminders arriving while the program is in front are presented by the reminder engine.
    EXPECT_EQ(UserNotificationCenter::current().delegate(), &TRUserNotificationsManager::sharedInstance());
}

TEST_F(ProgramLaunch, AChangeMadeOutsideThePreferenceFilePostsTheSameNotice) {
    ASSERT_TRUE(launched_);
    // Called before the write so the settings manager already exists and observes the unit key
    // when the other store changes the file.
    TRSettingsManager::sharedInstance(); // observes the unit and time-format keys
    int unitNotices = 0;
    ObservationToken token = NotificationCenter::defaultCenter().addObserver(
        TRUnitTypePreferenceChangedNotification, [&](const Notification&) { ++unitNotices; });
    const long before = TRSettingsManager::sharedInstance().preferredUnitType();
    {
        // Another program (the settings page) writes the same file.
        PreferenceStore outside(PreferenceStore::standard().path());
        // Writes the opposite value, 1 when the current one is 0 and 0 otherwise, so the stored
        // value always changes. The braces end the second store before the wait begins.
        outside.setInteger(TRUnitsPreferenceKey, before == 0 ? 1 : 0);
    }
    // Gives the change up to five seconds to arrive from the file and turn into the notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return unitNotices > 0; }, 5000));
    EXPECT_NE(TRSettingsManager::sharedInstance().preferredUnitType(), before);
}

TEST_F(ProgramLaunch, ThePanoramaKeyComesFromTheSettingsOnly) {
    std::vector<std::string> keys;
    // Collects each key the environment hands out. The first call, with no key in the settings,
    // must give an empty string, and the second must give the stored "user-key".
    SystemLaunchEnvironment::setPanoramaKeyReceiver([&](const std::string& key) { keys.push_back(key); });
    environment_.providePanoramaAPIKey();
    PreferenceStore::standard().setString(TRSVPanoramaAPIKeyPreferenceKey, "user-key");
    environment_.providePanoramaAPIKey();
    // Removes the key and the receiver again, so later tests start with neither.
    PreferenceStore::standard().removeObjectForKey(TRSVPanoramaAPIKeyPreferenceKey);
    SystemLaunchEnvironment::setPanoramaKeyReceiver({});
    EXPECT_EQ(keys, (std::vector<std::string>{"", "user-key"}));
}

TEST(FirstScreen, SideMenuContainerWithTheMenuBehindTheCameraScreen) {
    SystemLaunchEnvironment environment;
    // The delegate is made shared so that the camera screen built by makeFirstScreen can register
    // itself with it.
    AppDelegate delegate(environment); // not launched: only the camera screen's registration is looked at
    ApplicationDelegate::setShared(&delegate);
    auto window = UiHarness::showInWindow(makeFirstScreen());
    auto* reveal = qobject_cast<RevealViewController*>(window->rootViewController());
    ASSERT_NE(reveal, nullptr);
    ASSERT_NE(reveal->rearViewController(), nullptr);
    ASSERT_NE(reveal->frontViewController(), nullptr);
    Storyboard* main = Storyboard::named(kStoryboardMain);
    // Which screens appear depends on the scenes the main storyboard holds. Any screen whose scene
    // is missing is expected to be a PlaceholderScreen, with no camera registered.
    if (main->hasScene(kSceneARViewController)) {
        EXPECT_EQ(delegate.arViewController(), reveal->frontViewController());
    } else {
        EXPECT_EQ(delegate.arViewController(), nullptr);
        EXPECT_NE(qobject_cast<PlaceholderScreen*>(reveal->frontViewController()), nullptr);
    }
    if (!main->hasScene(kSceneNavigationMenuTableViewController)) {
        EXPECT_NE(qobject_cast<PlaceholderScreen*>(reveal->rearViewController()), nullptr);
    }
    // The menu is opened before the grab, so the saved picture shows it beside the camera screen.
    reveal->setRearOpen(true, false);
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/app-first-screen-menu-open.png"));
    window.reset();
    ApplicationDelegate::setShared(nullptr);
}

TEST(FirstScreen, EverySceneNameIsRegisteredOnceInTheProgram) {
    Storyboard* main = Storyboard::named(kStoryboardMain);
    // On failure, lists the refused identifiers separated by spaces.
    EXPECT_TRUE(main->refusedSceneIdentifiers().isEmpty()) << main->refusedSceneIdentifiers().join(u' ').toStdString();
    std::unique_ptr<ViewController> news(main->instantiateViewControllerWithIdentifier(kSceneWhatsNewViewController));
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->objectName(), QStringLiteral("WhatsNewViewController"));
}

TEST(FirstScreen, ACameraScreenTheMenuMakesRegistersItselfAndStopsInTheBackground) {
    Storyboard* main = Storyboard::named(kStoryboardMain);
    if (!main->hasScene(kSceneARViewController) || !main->hasScene(kSceneNavigationMenuTableViewController))
        GTEST_SKIP() << "the camera screen or the menu is not part of this build";
    SystemLaunchEnvironment environment;
    AppDelegate delegate(environment);
    ApplicationDelegate::setShared(&delegate);
    auto* menu = qobject_cast<NavigationMenuTableViewController*>(
        main->instantiateViewControllerWithIdentifier(kSceneNavigationMenuTableViewController));
    ASSERT_NE(menu, nullptr);
    // Starts with a placeholder in front, so that only the menu's row tap can create the camera
    // screen.
    auto* reveal = new RevealViewController(menu, new PlaceholderScreen());
    auto window = UiHarness::showInWindow(reveal);
    UiHarness::settle();
    // No camera screen has registered before the row is selected.
    EXPECT_EQ(delegate.arViewController(), nullptr);
    reveal->setRearOpen(true, false);
    UiHarness::settle();
    menu->tableViewDidSelectRowAtIndexPath(NavigationMenuTableViewController::RowARView); // the row's tap
    UiHarness::settle();
    ASSERT_NE(reveal->frontViewController(), nullptr);
    auto* camera = qobject_cast<ARViewController*>(reveal->frontViewController());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(delegate.arViewController(), camera); // registered when it loaded
    EXPECT_TRUE(camera->arView()->isStarted());
    // Entering the background must stop the camera view that the row started.
    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(camera->arView()->isStarted());
    // Opening the camera screen can start a walkthrough, which is ended here so it does not carry
    // over to later tests.
    if (Walkthrough::isRunning())
        Walkthrough::finish();
    // The window is destroyed before the shared delegate is cleared, while the screens it holds
    // can still reach the delegate.
    window.reset();
    UiHarness::settle();
    ApplicationDelegate::setShared(nullptr);
}

} // namespace
} // namespace tarvo
