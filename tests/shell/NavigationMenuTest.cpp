// The side menu: module switching, the rows that keep the highlighted row, the tutorial step and
// its restart, and the order of the menu's usage events.
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/FeedbackViewControllers.h"
#include "shell/NavMenuTableViewCell.h"
#include "shell/NavigationMenuTableViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/WalkthroughHandling.h"
#include "shell/WalkthroughLabelView.h"

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <map>

using namespace tarvo;

namespace {

// A module screen standing in for the real one; counts how many were made of each scene.
class StubModule : public ViewController, public WalkthroughHandling {
public:
    // The object name is the scene identifier, and the tests compare front screens against it to
    // tell which module is showing.
    explicit StubModule(QString scene) : scene_(std::move(scene)) { setObjectName(scene_); }
    // Counts the walkthroughs handed to this screen. The tutorial test expects exactly one more
    // after each tap on the Tutorial row.
    void handleWalkthrough() override { ++walkthroughs; }
    int walkthroughs = 0;

private:
    QString scene_;
};

// Every scene here is swapped for a StubModule factory in SetUp and restored in TearDown. The
// camera scene is included, so the screen launch() makes can be cast to StubModule.
const char* const kModuleScenes[] = {
    kSceneARViewController,
    kSceneMapViewController,
    kSceneStreetViewViewController,
    kSceneCalendarContainerViewController,
    kSceneNotificationsOverviewContainerVC,
    kSceneShadowLengthViewController,
};

// Each test gets a menu inside a reveal container in its own window. Module scenes are counted
// stubs, and link opening and analytics are recorded instead of reaching the system.
struct NavigationMenuTest : ::testing::Test {
    // These are the factories that were registered before SetUp replaced them. A null one means
    // nothing was registered, so TearDown only unregisters that scene.
    std::map<QString, Storyboard::SceneFactory> saved;
    // Counts, per scene, how often the stub factory ran. The tests expect 1 to show that the menu
    // made a screen once and then kept it.
    std::map<QString, int> made;
    // Analytics event names in the order the handler received them, with their attributes dropped.
    std::vector<std::string> events;
    // Records each address handed to the desktop. Setting its result to false makes the opening
    // fail, so the menu's alert paths run.
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
    NavigationMenuTableViewController* menu = nullptr;
    RevealViewController* reveal = nullptr;
    StubModule* camera = nullptr;
    // The window owns the reveal container and, through it, the menu and the front screen. The raw
    // pointers above stay valid only until this is reset.
    std::unique_ptr<PhoneWindow> window;

    // The factories are replaced before any test calls launch(), so even the first camera screen
    // is a counted stub.
    void SetUp() override {
        Storyboard* main = Storyboard::named(kStoryboardMain);
        for (const char* scene : kModuleScenes) {
            const QString id = QString::fromLatin1(scene);
            // Saved before the scene is unregistered, so that TearDown can put the original
            // factory back.
            saved[id] = main->sceneFactory(id);
            main->unregisterScene(id);
            // The identifier is captured by value, so each registered factory counts and names its
            // own scene after the loop has moved on.
            main->registerScene(id, [this, id]() -> ViewController* {
                ++made[id];
                return new StubModule(id);
            });
        }
        ApplicationLinks::setOpener(links);
        TRAnalytics::setHandler(
            [this](const std::string& name, const TRAnalytics::Attributes&) { events.push_back(name); });
        // With every flag set, opening the menu runs no tutorial step. Tests that want one clear a
        // flag themselves.
        CustomWalkthroughView::setAllWalkthroughFlags(true);
        FeedbackPortal::initialize({"https://feedback.test", "7", false, true});
    }

    // The walkthrough is finished and the window destroyed before the factories come back.
    // Settling lets deferred deletions run while the test's hooks are still installed.
    void TearDown() override {
        FeedbackPortal::resetForTesting();
        Walkthrough::finish();
        window.reset();
        UiHarness::settle();
        Storyboard* main = Storyboard::named(kStoryboardMain);
        // A factory is only re-registered if one existed before the test began.
        for (auto& [id, factory] : saved) {
            main->unregisterScene(id);
            if (factory)
                main->registerScene(id, factory);
        }
        ApplicationLinks::setSettingsPageHandler({});
        ApplicationLinks::setOpener(nullptr);
        TRAnalytics::setHandler({});
    }

    // The first screen as the application makes it: the menu behind the camera screen.
    void launch(bool cameraInFront = true) {
        // The menu's own scene is not replaced, so this is the real menu controller.
        menu = Storyboard::named(kStoryboardMain)
                   ->instantiate<NavigationMenuTableViewController>(kSceneNavigationMenuTableViewController);
        // Every test that calls launch() relies on this pointer.
        ASSERT_NE(menu, nullptr);
        ViewController* front = nullptr;
        if (cameraInFront) {
            // This goes through the stub factory, so made[kSceneARViewController] becomes 1 and
            // the cast below holds.
            front = Storyboard::named(kStoryboardMain)->instantiateViewControllerWithIdentifier(kSceneARViewController);
            camera = static_cast<StubModule*>(front);
        }
        // The menu is the rear view. The front view is null when launch(false) is asked for.
        reveal = new RevealViewController(menu, front);
        window = UiHarness::showInWindow(reveal);
        // Loads the menu so that its cells and buttons exist before the first tap or lookup.
        menu->loadViewIfNeeded();
    }

    void openMenu() {
        // The toggle flips the state, so it is called only when the menu is closed. An open menu
        // stays open.
        if (!reveal->isRearOpen())
            reveal->revealToggleAnimated(false);
        UiHarness::settle();
    }

    void tapRow(int row) {
        openMenu();
        // The tap is made only after openMenu, so the row is showing when it is tapped.
        UiHarness::tap(menu->cellForRow(row));
        UiHarness::settle();
    }
};

} // namespace

// Starts with no front screen. The first round makes each module and the second must get back the
// very same objects.
TEST_F(NavigationMenuTest, RowsMakeEachModuleOnceAndKeepIt) {
    launch(false);
    struct Case {
        int row;
        const char* scene;
    };
    const Case cases[] = {
        {NavigationMenuTableViewController::RowMap, kSceneMapViewController},
        {NavigationMenuTableViewController::RowStreetView, kSceneStreetViewViewController},
        {NavigationMenuTableViewController::RowCalendar, kSceneCalendarContainerViewController},
        {NavigationMenuTableViewController::RowNotifications, kSceneNotificationsOverviewContainerVC},
        {NavigationMenuTableViewController::RowShadowLength, kSceneShadowLengthViewController},
        {NavigationMenuTableViewController::RowARView, kSceneARViewController},
    };
    // QPointer turns into null if a kept screen is deleted, so the second-round comparison would
    // fail rather than read freed memory.
    std::map<QString, QPointer<ViewController>> shown;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            tapRow(c.row);
            ViewController* front = reveal->frontViewController();
            ASSERT_NE(front, nullptr);
            EXPECT_EQ(front->objectName(), QString::fromLatin1(c.scene));
            EXPECT_FALSE(reveal->isRearOpen());
            // Both the selected index and the highlighted row follow the module that was chosen.
            EXPECT_EQ(menu->selectedCellIndex(), c.row);
            EXPECT_EQ(menu->highlightedRow(), c.row);
            if (round == 0)
                shown[QString::fromLatin1(c.scene)] = front;
            else
                EXPECT_EQ(front, shown[QString::fromLatin1(c.scene)].data()) << c.scene;
        }
    }
    // Exactly one of each, the camera included, because launch(false) made none.
    for (const Case& c : cases)
        EXPECT_EQ(made[QString::fromLatin1(c.scene)], 1) << c.scene;
}

TEST_F(NavigationMenuTest, ChoosingTheModuleInFrontOnlyClosesTheMenu) {
    launch();
    // The camera row at the first tap: the camera screen shown at launch is taken, none is made.
    tapRow(NavigationMenuTableViewController::RowARView);
    EXPECT_EQ(reveal->frontViewController(), camera);
    EXPECT_FALSE(reveal->isRearOpen());
    // Still 1: the count comes from launch() alone.
    EXPECT_EQ(made[kSceneARViewController], 1);
    // The menu adopts the launch camera as its camera screen.
    EXPECT_EQ(menu->arViewController(), camera);

    tapRow(NavigationMenuTableViewController::RowMap);
    ViewController* map = reveal->frontViewController();
    // Tapping the row of the module already in front keeps the same screen, leaves it visible and
    // only closes the menu.
    tapRow(NavigationMenuTableViewController::RowMap);
    EXPECT_EQ(reveal->frontViewController(), map);
    EXPECT_FALSE(reveal->isRearOpen());
    EXPECT_EQ(made[kSceneMapViewController], 1);
    EXPECT_FALSE(map->isHidden());
}

TEST_F(NavigationMenuTest, TheCameraScreenRegisteredWithTheDelegateIsTheOneShown) {
    // A delegate with nothing overridden, just an instance to register the camera screen with.
    struct Delegate : ApplicationDelegate {
    } delegate;
    auto* registered = new StubModule(QStringLiteral("registered camera"));
    delegate.setArViewController(registered);
    // The delegate is set before launch() and cleared at the end of the test.
    ApplicationDelegate::setShared(&delegate);
    launch(false);
    registered->setParent(reveal); // the container owns it once shown; until then the test does
    registered->hide();
    tapRow(NavigationMenuTableViewController::RowARView);
    EXPECT_EQ(reveal->frontViewController(), registered);
    // Zero, because launch(false) made no camera screen and the menu took the registered one.
    EXPECT_EQ(made[kSceneARViewController], 0);
    ApplicationDelegate::setShared(nullptr);
}

TEST_F(NavigationMenuTest, SettingsAndRateKeepTheModuleAndItsHighlightedRow) {
    launch();
    tapRow(NavigationMenuTableViewController::RowCalendar);
    ViewController* calendar = reveal->frontViewController();

    auto alerts = std::make_shared<RecordingAlertPresenter>();
    AlertPresenter::setShared(alerts);
    links->result = false; // no software centre: an alert says so, and nothing else happens
    tapRow(NavigationMenuTableViewController::RowRate);
    // The single address is the software-centre link, and the next test ties it to the metainfo
    // file.
    EXPECT_EQ(links->urls, std::vector<std::string>{"appstream://org.tarvo.Tarvo"});
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, std::optional<std::string>("Could Not Open the Software Centre"));
    AlertPresenter::setShared(nullptr);
    // Rate changes neither the front screen nor either kind of row selection.
    EXPECT_EQ(reveal->frontViewController(), calendar);
    EXPECT_EQ(menu->selectedCellIndex(), NavigationMenuTableViewController::RowCalendar);
    EXPECT_EQ(menu->highlightedRow(), NavigationMenuTableViewController::RowCalendar);
    EXPECT_EQ(window->topViewController(), window->rootViewController()); // nothing presented

    tapRow(NavigationMenuTableViewController::RowSettings);
    // Settings leaves the calendar in front and its row highlighted, the same as Rate.
    EXPECT_EQ(reveal->frontViewController(), calendar);
    EXPECT_EQ(menu->highlightedRow(), NavigationMenuTableViewController::RowCalendar);
    // The settings page is the program's own, presented over the window.
    EXPECT_NE(qobject_cast<SettingsViewController*>(window->topViewController()), nullptr);
    EXPECT_EQ(links->urls.size(), 1u); // not handed to the desktop
}

// Reads the metainfo file from the source tree named by the environment variable, and takes the
// text of its first id element.
TEST(NavigationMenuRate, OpensTheSoftwareCentrePageByTheIdTheMetainfoGives) {
    QFile metainfo(qEnvironmentVariable("TARVO_SOURCE_DIR") +
                   QStringLiteral("/assets/desktop/org.tarvo.Tarvo.metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(metainfo.readAll());
    // The +4 skips the four characters of "<id>". For "<id>ab</id>", start is 4, "</id>" is found
    // at 6, and the length 6 - 4 = 2 gives "ab".
    const qsizetype start = text.indexOf(QStringLiteral("<id>")) + 4;
    const QString id = text.mid(start, text.indexOf(QStringLiteral("</id>")) - start);
    EXPECT_EQ(NavigationMenuTableViewController::rateURL(), QStringLiteral("appstream://") + id); // capitals and all
}

TEST_F(NavigationMenuTest, TermsAndPrivacyShowOnlyWhenSetUpAndSayWhenTheyCannotOpen) {
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    AlertPresenter::setShared(alerts);
    launch();
    struct Case {
        const char* terms;
        const char* privacy;
        bool termsShown;
        bool privacyShown;
    };
    // Each button shows only for its own case. Unset keys, the placeholder addresses and the ftp
    // address all keep their button hidden.
    const Case cases[] = {
        {nullptr, nullptr, false, false},                                                   // nothing built in
        {"https://tarvo.example.org/terms", "https://tarvo.example/privacy", false, false}, // placeholders
        {"https://terms.test/", "ftp://privacy.test/", true, false},
        {"https://terms.test/", "https://privacy.test/", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terms ? c.terms : "none");
        // A null address removes the key, so no value is left over from an earlier case.
        for (auto [key, url] : {std::pair{TRTermsOfUseURLPreferenceKey, c.terms},
                                std::pair{TRPrivacyPolicyURLPreferenceKey, c.privacy}}) {
            if (url)
                PreferenceStore::standard().setString(key, url);
            else
                PreferenceStore::standard().removeObjectForKey(key);
        }
        // Closing first makes each case's openMenu a fresh opening rather than leaving an
        // already-open menu as it was.
        if (reveal->isRearOpen())
            reveal->revealToggleAnimated(false);
        openMenu();
        EXPECT_EQ(menu->termsButton()->isVisible(), c.termsShown);
        EXPECT_EQ(menu->privacyButton()->isVisible(), c.privacyShown);
    }
    // After the loop both https addresses are set, so both buttons show. Only the privacy tap
    // comes after the opening is made to fail, so a single alert is expected.
    UiHarness::tap(menu->termsButton());
    links->result = false; // no browser opens it: said, with the address
    UiHarness::tap(menu->privacyButton());
    EXPECT_EQ(links->urls, (std::vector<std::string>{"https://terms.test/", "https://privacy.test/"}));
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, std::optional<std::string>("Could Not Open the Privacy Policy"));
    EXPECT_NE(alerts->alerts[0].message->find("https://privacy.test/"), std::string::npos);
    // The standard store outlives the test, so both keys are removed again.
    PreferenceStore::standard().removeObjectForKey(TRTermsOfUseURLPreferenceKey);
    PreferenceStore::standard().removeObjectForKey(TRPrivacyPolicyURLPreferenceKey);
    AlertPresenter::setShared(nullptr);
}

// From every module row, and from Feedback, the Tutorial row clears all the flags, brings the
// launch camera back to the front and starts its walkthrough.
TEST_F(NavigationMenuTest, TutorialRestartFromEveryModule) {
    launch();
    for (int row :
         {NavigationMenuTableViewController::RowARView, NavigationMenuTableViewController::RowMap,
          NavigationMenuTableViewController::RowStreetView, NavigationMenuTableViewController::RowCalendar,
          NavigationMenuTableViewController::RowNotifications, NavigationMenuTableViewController::RowShadowLength,
          NavigationMenuTableViewController::RowFeedback}) {
        // The flags are set again each round, so the check below can only pass if the Tutorial row
        // cleared them.
        CustomWalkthroughView::setAllWalkthroughFlags(true);
        tapRow(row);
        // The count builds up across rounds, so each round checks the change rather than the
        // total.
        const int before = camera->walkthroughs;
        tapRow(NavigationMenuTableViewController::RowTutorial);
        for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
            EXPECT_FALSE(CustomWalkthroughView::isComplete(key)) << key << " after row " << row;
        EXPECT_EQ(reveal->frontViewController(), camera) << row;
        EXPECT_EQ(menu->selectedCellIndex(), NavigationMenuTableViewController::RowARView);
        EXPECT_EQ(menu->highlightedRow(), NavigationMenuTableViewController::RowARView);
        EXPECT_EQ(camera->walkthroughs, before + 1) << row;
        // Ends the walkthrough the tap started, so the next round's taps are not caught by its
        // overlay.
        Walkthrough::finish();
    }
    // One camera over all seven rounds: the tutorial reuses the one from launch.
    EXPECT_EQ(made[kSceneARViewController], 1);
    // The flags are on disk at once.
    PreferenceStore fresh(PreferenceStore::standard().path());
    // A store opened fresh on the same path reads what has been written, not what is held in
    // memory.
    EXPECT_FALSE(fresh.boolForKey(CustomWalkthroughView::TRMapWalkthroughCompleteKey()));
}

TEST_F(NavigationMenuTest, MenuStepShowsWhileTheMapFlagIsOffAndHoldsTheTable) {
    launch();
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    // Only the map flag is off, and that alone is enough to start the menu step when the menu
    // opens.
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRMapWalkthroughCompleteKey(), false);
    openMenu();
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    ASSERT_NE(overlay, nullptr);
    // The table cannot scroll while the step is running.
    EXPECT_FALSE(menu->isScrollEnabled());
    ASSERT_EQ(overlay->holes().size(), 1u);
    EXPECT_EQ(overlay->holes()[0].view.data(), menu->mapCellView());
    EXPECT_TRUE(overlay->helpLabel()->text().contains(QStringLiteral("Tap the \"Map\" button to continue.")));
    EXPECT_EQ(overlay->helpLabel()->width(), 300);
    // The hole is 5 points smaller than the row on each side, and the row is reachable through it.
    const QRectF hole = overlay->holeRects().at(0);
    // The cell's rectangle in overlay coordinates: its origin is mapped up to the window, then
    // down into the overlay.
    const QRect cell(overlay->mapFrom(window.get(), menu->mapCellView()->mapTo(window.get(), QPoint(0, 0))),
                     menu->mapCellView()->size());
    // For a cell at x 0 that is 260 wide, the hole starts at 5 and is 250 wide.
    EXPECT_DOUBLE_EQ(hole.left(), cell.left() + 5.0);
    EXPECT_DOUBLE_EQ(hole.width(), cell.width() - 10.0);
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/menu-tutorial-step.png"));

    // The tap lands inside the hole, at 40 by 20 within the map cell, and reaches the row beneath.
    UiHarness::tapAt(window.get(), menu->mapCellView()->mapTo(window.get(), QPoint(40, 20)));
    UiHarness::settle();
    EXPECT_EQ(reveal->frontViewController()->objectName(), QString::fromLatin1(kSceneMapViewController));
    // Choosing the map ends the step: scrolling comes back and the map flag is set.
    EXPECT_TRUE(menu->isScrollEnabled());
    EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRMapWalkthroughCompleteKey()));
}

TEST_F(NavigationMenuTest, SkippingTheMenuStepSetsEveryFlag) {
    launch();
    // With every flag cleared, opening the menu starts a walkthrough.
    CustomWalkthroughView::setAllWalkthroughFlags(false);
    openMenu();
    ASSERT_TRUE(Walkthrough::isRunning());
    // Skipping ends the walkthrough, re-enables scrolling and sets every flag, not only the map
    // one.
    menu->skipTutorial();
    EXPECT_FALSE(Walkthrough::isRunning());
    EXPECT_TRUE(menu->isScrollEnabled());
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
        EXPECT_TRUE(CustomWalkthroughView::isComplete(key));
}

TEST_F(NavigationMenuTest, EventsInOrder) {
    launch();
    openMenu();
    UiHarness::tap(menu->cellForRow(NavigationMenuTableViewController::RowMap));
    UiHarness::settle();
    openMenu();
    UiHarness::tap(menu->cellForRow(NavigationMenuTableViewController::RowSettings));
    UiHarness::settle();
    // Each selection event is followed by a closing event.
    const std::vector<std::string> expected{
        "Hamburger_menu_opened", "Hamburger_menu_map_selected",      "Hamburger_menu_closed",
        "Hamburger_menu_opened", "Hamburger_menu_settings_selected",
        "Hamburger_menu_closed", // the settings page covers the menu
    };
    EXPECT_EQ(events, expected);
}

TEST_F(NavigationMenuTest, FeedbackRowKeepsThePortalWhereTheUserLeftIt) {
    launch();
    tapRow(NavigationMenuTableViewController::RowFeedback);
    NavigationController* portal = menu->feedbackNavigationController();
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(reveal->frontViewController(), portal);
    // The portal opens with two controllers, the welcome screen on top.
    ASSERT_EQ(portal->viewControllers().size(), 2);
    auto* welcome = qobject_cast<FeedbackWelcomeViewController*>(portal->topViewController());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isFirstScreenOfPortal());
    // At least one portal-opened event was recorded.
    EXPECT_TRUE(std::count(events.begin(), events.end(), "Feedback_o") >= 1);
    // The portal is shown as the reveal's front screen instead of being presented modally.
    EXPECT_FALSE(FeedbackPortal::presentsModally());

    // Contact pushes a third screen.
    UiHarness::tap(welcome->contactButton());
    UiHarness::settle();
    ASSERT_EQ(portal->viewControllers().size(), 3);
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/feedback-contact.png"));

    // Leaving for the map and coming back gives the same portal with its stack unchanged, the
    // compose screen still on top.
    tapRow(NavigationMenuTableViewController::RowMap);
    tapRow(NavigationMenuTableViewController::RowFeedback);
    EXPECT_EQ(menu->feedbackNavigationController(), portal);
    EXPECT_EQ(portal->viewControllers().size(), 3);
    EXPECT_NE(qobject_cast<FeedbackComposeViewController*>(portal->topViewController()), nullptr);

    // The portal's menu button opens the menu.
    EXPECT_FALSE(reveal->isRearOpen());
    // The portal screen's menu button works through the same reveal container.
    menu->feedbackViewController()->toggleReveal();
    EXPECT_TRUE(reveal->isRearOpen());
}

TEST_F(NavigationMenuTest, MenuPicture) {
    launch();
    tapRow(NavigationMenuTableViewController::RowShadowLength);
    openMenu();
    EXPECT_TRUE(menu->versionLabel()->text().startsWith(QStringLiteral("Tarvo v")));
    // The inner shadow shows on the selected row and not on the other rows.
    EXPECT_TRUE(menu->cellForRow(NavigationMenuTableViewController::RowShadowLength)->innerShadowView()->isVisible());
    EXPECT_FALSE(menu->cellForRow(NavigationMenuTableViewController::RowARView)->innerShadowView()->isVisible());
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/menu-open.png"));
    // A second picture is taken at a smaller window size.
    window->resize(320, 568);
    UiHarness::settle();
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/menu-open-small.png"));
}

// In a window too low for every row the menu shows a scroll bar, and the last rows come into view as
// the keys reach them; where every row fits there is no bar.
TEST_F(NavigationMenuTest, ALowWindowShowsThatTheMenuScrollsAndTheKeysBringItsLastRowsIntoView) {
    launch();
    window->resize(400, 600);
    // Makes the window active so the key presses below reach the focused widget.
    QApplication::setActiveWindow(window.get());
    openMenu();
    // The bar is found by its object name among the menu's children.
    auto* bar = menu->findChild<QScrollBar*>(QStringLiteral("NavigationMenuScrollBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    NavMenuTableViewCell* last = menu->cellForRow(NavigationMenuTableViewController::RowTutorial);
    QWidget* viewport = last->parentWidget()->parentWidget(); // the table's scroll area's viewport
    // A row counts as in view only when its whole rectangle, in viewport coordinates, lies inside
    // the viewport.
    const auto inView = [&](QWidget* row) {
        return QRect(QPoint(0, 0), viewport->size()).contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
    };
    EXPECT_FALSE(inView(last));

    // Focus goes to the last row, the Tutorial row, and scrolling brings it into view together
    // with the Rate row.
    ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Tab>NavMenuRow0 End")));
    EXPECT_EQ(QApplication::focusWidget(), last);
    EXPECT_TRUE(inView(last));
    EXPECT_TRUE(inView(menu->cellForRow(NavigationMenuTableViewController::RowRate)));
    // Home scrolls back until the first row shows.
    ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Home")));
    EXPECT_TRUE(inView(menu->cellForRow(NavigationMenuTableViewController::RowARView)));
    UiHarness::grab(window.get(), UiHarness::grabDirectory() + QStringLiteral("/menu-open-400x600.png"));

    // At 1280 by 1024 every row fits, and the bar hides.
    window->resize(1280, 1024);
    UiHarness::settle();
    EXPECT_FALSE(bar->isVisible());
}
