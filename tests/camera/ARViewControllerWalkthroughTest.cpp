// The camera screen's tutorial steps and the what's-new check.
#include "ARScreenTestSupport.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "platform/ui/Button.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationPopupViewController.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::ScreenBench;

// The one widget the running overlay's holes show (nullptr when none or several); holes of widgets
// that are gone (a closed popup's) show nothing and do not count.
QWidget* onlyHole() {
    WalkthroughOverlay* overlay = Walkthrough::runningOverlay();
    if (!overlay)
        return nullptr;
    QWidget* shown = nullptr;
    // The same widget appearing in more than one hole still counts as one; only a second,
    // different widget ends the loop early with nullptr.
    for (const auto& h : overlay->holes()) {
        if (!h.view)
            continue;
        if (shown && h.view != shown)
            return nullptr;
        shown = h.view;
    }
    return shown;
}

QString bubbleText() {
    // When no overlay runs, or the running one is not a CustomWalkthroughView, the result is an
    // empty string, so a startsWith check on it fails instead of dereferencing null.
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    return overlay ? overlay->helpLabel()->text() : QString();
}

// Sets the application version for one scope and clears it to an empty string when destroyed, so
// one case's version cannot reach the next case or test.
struct VersionGuard {
    explicit VersionGuard(const char* version) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
    }
    ~VersionGuard() { QCoreApplication::setApplicationVersion(QString()); }
};

TEST(ARScreenWhatsNew, VersionComparisonTable) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.9", "1.10", -1},
        {"1.10", "1.9", 1},
        {"2.3", "2.3.1", -1},
        {"2.3.1", "2.3", 1},
        {"2.3", "2.3", 0},
        {"1.02", "1.2", 0},
        {"", "1.0", -1},
        {"1.0", "1.0b", -1},
        {"10", "9", 1},
        {"1.0.0", "1.0.0", 0},
        {"99999999999999999999.1", "99999999999999999999.2", -1},
    };
    for (const auto& c : cases) {
        // Only the sign of the result is checked, folded to -1, 0 or 1 by (got > 0) - (got < 0).
        // The table expects parts to compare as numbers ("1.9" before "1.10", "1.02" equal to
        // "1.2"), a longer version with the same prefix to be later, and parts too large for a
        // 64-bit integer still to compare.
        const int got = compareVersionsNumerically(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ARScreenWhatsNew, ShownOnceAfterAnUpdateNeverOnADowngradeOrAFreshInstall) {
    struct Case {
        const char* stored; // nullptr: none
        const char* current;
        bool tutorialDone;
        bool shows;
    } cases[] = {
        {"2.3", "2.3.1", true, true},   {"1.9", "1.10", true, true},
        {nullptr, "2.0", true, true}, // tutorial done but no version stored (older installs)
        {"1.10", "1.9", true, false},   {"2.3.1", "2.3.1", true, false},
        {nullptr, "2.0", false, false}, // a fresh install: step 1 shows instead, the version is stored
    };
    for (const auto& c : cases) {
        // The guard is declared before the bench, so the version outlives the screen built for
        // this case.
        VersionGuard version(c.current);
        ScreenBench bench(c.tutorialDone, test::london(), false);
        // The stored version is written after the bench exists but before the window is shown, so
        // the check that runs once the screen is shown and settled reads it.
        if (c.stored)
            PreferenceStore::standard().setString(ARViewController::kLastInstalledVersionKey, c.stored);
        else
            PreferenceStore::standard().removeObjectForKey(ARViewController::kLastInstalledVersionKey);
        auto window = UiHarness::showInWindow(bench.screen);
        UiHarness::settle();
        ViewController* shown = bench.screen->presentedViewController();
        EXPECT_EQ(shown != nullptr && shown->objectName() == QStringLiteral("WhatsNewViewController"), c.shows)
            << (c.stored ? c.stored : "none") << " -> " << c.current;
        // Every case ends with the current version stored, a downgrade included: "1.10" stored
        // with "1.9" current leaves "1.9".
        EXPECT_EQ(PreferenceStore::standard().stringForKey(ARViewController::kLastInstalledVersionKey), c.current);
        // Whether the tutorial runs depends only on the done flag, not on the stored version.
        EXPECT_EQ(Walkthrough::isRunning(), !c.tutorialDone);
        if (shown)
            bench.screen->dismissViewControllerAnimated(false);
        UiHarness::settle();
        // a later check shows nothing more
        bench.screen->handleWalkthrough();
        UiHarness::settle();
        EXPECT_EQ(bench.screen->presentedViewController(), nullptr);
        // The walkthrough is finished before the window is released so its overlay cannot carry
        // into the next case.
        if (Walkthrough::isRunning())
            Walkthrough::finish();
        window.reset();
        UiHarness::settle();
    }
}

TEST(ARScreenWhatsNew, AnUpdateFoundWhileAPopupClosesShowsTheNewsOnceItHasGone) {
    VersionGuard version("3.0");
    ScreenBench bench;
    ARViewController& screen = *bench.screen;
    screen.settingsButtonTapped();
    UiHarness::settle();
    ASSERT_NE(screen.presentedViewController(), nullptr);
    // The older version is stored while the settings popup is up, so the check triggered by its
    // dismissal finds an update with something still presented; the news must follow once the
    // popup is gone rather than be dropped.
    PreferenceStore::standard().setString(ARViewController::kLastInstalledVersionKey, "2.9");
    screen.dismissViewControllerAnimated(false); // the check runs while the settings popup is still up
    UiHarness::settle();
    ViewController* shown = screen.presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QStringLiteral("WhatsNewViewController"));
    EXPECT_EQ(PreferenceStore::standard().stringForKey(ARViewController::kLastInstalledVersionKey), "3.0");
    screen.dismissViewControllerAnimated(false);
    UiHarness::settle();
    EXPECT_EQ(screen.presentedViewController(), nullptr);
}

TEST(ARScreenWalkthrough, EachStepShowsItsHoleAndIsCompletedByItsControl) {
    // Passing false starts the screen with the tutorial not done, so step 1 is running as soon as
    // the bench is built.
    ScreenBench bench(false);
    ARViewController& screen = *bench.screen;
    LocationHeaderViewController* header = screen.locationHeader();
    ASSERT_NE(header, nullptr);

    // step 1: the place button, the bubble in the middle
    ASSERT_TRUE(Walkthrough::isRunning());
    EXPECT_EQ(onlyHole(), header->locationButton());
    EXPECT_TRUE(bubbleText().startsWith(QStringLiteral("Welcome!")));
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    // The step 1 bubble is centred vertically (its centre y is half the overlay's height) and 300
    // wide.
    EXPECT_EQ(overlay->helpLabel()->geometry().center().y(), overlay->height() / 2);
    EXPECT_EQ(overlay->helpLabel()->width(), 300);

    // the popup closed without choosing the device position: step 1 again
    UiHarness::tap(header->locationButton());
    UiHarness::settle();
    auto* popup = qobject_cast<LocationPopupViewController*>(screen.presentedViewController());
    ASSERT_NE(popup, nullptr);
    // The popup must carry a dismiss callback; dismissing it without picking the device position
    // leaves step 1's flag unset, so the hole returns to the place button.
    ASSERT_TRUE(popup->dismissCallback());
    popup->dismiss();
    UiHarness::settle();
    EXPECT_EQ(onlyHole(), header->locationButton());

    // choosing it completes step 1; step 2 is the date button
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRLocationWalkthroughCompleteKey(), true);
    screen.handleWalkthrough();
    ASSERT_TRUE(Walkthrough::isRunning());
    EXPECT_TRUE(bubbleText().startsWith(QStringLiteral("In addition to selecting a location")));
    // Step 2 may show more than one hole, so the date button is searched for among them instead of
    // going through onlyHole.
    bool dateHole = false;
    for (const auto& h : Walkthrough::runningOverlay()->holes())
        dateHole |= h.view == screen.selectedDateButton();
    EXPECT_TRUE(dateHole);

    // step 2: the date button ends the overlay and opens the picker; cancelling completes the step
    UiHarness::tap(screen.selectedDateButton());
    UiHarness::settle();
    EXPECT_EQ(screen.presentedViewController(), screen.dateVC());
    // Cancelling the picker sets the date flag at once, before settling; the next step only
    // appears after the settle.
    screen.dateVC()->cancelButtonAction();
    EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRDateWalkthroughCompleteKey()));
    UiHarness::settle();
    ASSERT_TRUE(Walkthrough::isRunning());
    EXPECT_EQ(onlyHole(), screen.sunMoonSwitch());
    EXPECT_TRUE(bubbleText().startsWith(QStringLiteral("The button highlighted below")));

    // step 3: the switch completes it; step 4, the menu button near the foot
    UiHarness::tap(screen.sunMoonSwitch());
    EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSunMoonWalkthroughCompleteKey()));
    // Step 4 is shown some time after the switch is tapped, so it is polled with waitUntil rather
    // than checked right away.
    ASSERT_TRUE(test::waitUntil([&] { return onlyHole() == header->revealButton(); }));
    EXPECT_TRUE(bubbleText().startsWith(QStringLiteral("Great! Now tap the menu button")));
    overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    // The bubble's bottom edge sits 10 above the safe area's bottom; QRect::bottom() is the last
    // row (top + height - 1), hence the +1.
    EXPECT_EQ(overlay->helpLabel()->geometry().bottom() + 1, overlay->height() - screen.safeAreaInsets().bottom() - 10);

    // step 4: the menu button sets its flag; the next check ends the walkthrough
    UiHarness::tap(header->revealButton());
    // Tapping the menu button only sets its flag; the walkthrough stays up until the next
    // handleWalkthrough ends it.
    EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRHamburgerWalkthroughCompleteKey()));
    screen.handleWalkthrough();
    EXPECT_FALSE(Walkthrough::isRunning());
}

TEST(ARScreenWalkthrough, SkippingSetsAllEightFlagsAndEndsTheTutorial) {
    ScreenBench bench(false);
    ASSERT_TRUE(Walkthrough::isRunning());
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    ASSERT_NE(overlay, nullptr);
    // With no popup presented, the screen itself is the overlay's skip delegate.
    EXPECT_EQ(overlay->skipTutorialDelegate(), bench.screen);
    UiHarness::tap(overlay->helpLabel()->skipButton());
    UiHarness::settle();
    EXPECT_FALSE(Walkthrough::isRunning());
    // Skipping must set the flag of each key the list holds, not just the flags of the steps
    // reached.
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
        EXPECT_TRUE(CustomWalkthroughView::isComplete(key)) << key;
    // the switch outside the tutorial sets its flag again and the later check shows nothing
    bench.screen->performSunMoonSwitch();
    UiHarness::settle();
    EXPECT_FALSE(Walkthrough::isRunning());
    EXPECT_EQ(bench.screen->presentedViewController(), nullptr);
}

TEST(ARScreenWalkthrough, SkipWorksAtTheCameraStepsAfterTheLocationPopupsOwnStep) {
    // step 1 again after the popup was closed without choosing a place
    {
        ScreenBench bench(false);
        LocationHeaderViewController* header = bench.screen->locationHeader();
        UiHarness::tap(header->locationButton());
        UiHarness::settle();
        auto* popup = qobject_cast<LocationPopupViewController*>(bench.screen->presentedViewController());
        ASSERT_NE(popup, nullptr);
        auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
        ASSERT_NE(overlay, nullptr);
        // While the location popup is up, the skip delegate is the popup rather than the screen.
        EXPECT_EQ(overlay->skipTutorialDelegate(), static_cast<SkipTutorialDelegate*>(popup));
        QTest::keyClick(popup, Qt::Key_Escape);
        UiHarness::settle();
        ASSERT_EQ(bench.screen->presentedViewController(), nullptr);
        ASSERT_EQ(onlyHole(), header->locationButton());
        // The overlay fetched while the popup was up is still the running one after Escape closes
        // it, and its skip button now ends the whole tutorial.
        UiHarness::tap(overlay->helpLabel()->skipButton());
        UiHarness::settle();
        EXPECT_FALSE(Walkthrough::isRunning());
        for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
            EXPECT_TRUE(CustomWalkthroughView::isComplete(key)) << key;
    }
    // step 2, reached through the popup's GPS button
    {
        ScreenBench bench(false);
        UiHarness::tap(bench.screen->locationHeader()->locationButton());
        UiHarness::settle();
        auto* popup = qobject_cast<LocationPopupViewController*>(bench.screen->presentedViewController());
        ASSERT_NE(popup, nullptr);
        // The GPS button chooses the device position, which completes step 1; step 2's hole on the
        // date button appears later, hence the wait.
        UiHarness::tap(popup->gpsButton());
        UiHarness::settle();
        ASSERT_TRUE(test::waitUntil([&] { return onlyHole() == bench.screen->selectedDateButton(); }));
        auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
        // Once the popup has gone, the skip delegate is the screen again.
        EXPECT_EQ(overlay->skipTutorialDelegate(), static_cast<SkipTutorialDelegate*>(bench.screen));
        UiHarness::tap(overlay->helpLabel()->skipButton());
        UiHarness::settle();
        EXPECT_FALSE(Walkthrough::isRunning());
        // Only the map flag is checked after a skip at step 2.
        EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRMapWalkthroughCompleteKey()));
    }
}

} // namespace
} // namespace tarvo
