// The keyboard alone, from the side menu's modules as the program builds them: each place where a
// keyboard user used to get stuck is driven to its goal by keys only, and the focus comes back to
// the control that opened each popup, so the next Tab goes on from there.
#include "MenuScreensFixture.h"
#include "camera/ARViewController.h"
#include "events/CalendarViewController.h"
#include "mapviews/MapViewController.h"
#include "platform/panorama/PanoramaView.h"
#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SectionedTableView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "shell/DateSelectionViewController.h"
#include "shell/LocationPopupViewController.h"
#include "shell/TRPopupViewController.h"
#include "tests/mapviews/PanoramaTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <functional>

namespace tarvo {
namespace {

using Menu = NavigationMenuTableViewController;
using KeyboardJourneys = test::MenuScreens;

// One stretch of keys and what must hold after it.
struct Step {
    // Space-separated key names handed to UiHarness::pressKeys. A "Tab>name" token is followed in
    // the steps by a check that the widget with that object name holds the focus, and pressKeys
    // reports that name in `failed` when it does not get there.
    const char* keys; // for UiHarness::pressKeys
    const char* what; // the state reached, for the failure message
    // Checked after the keys and a settle. A false result ends the case, because every later step
    // starts from the state this one reaches.
    std::function<bool()> reached;
};

// Gives the object name of the focused widget, or "(nothing)" when no widget has the focus, so the
// failure messages never dereference a null pointer. The checks match the names set with
// setObjectName, such as "solarHeaderRow" or "gpsButton".
QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

// The screen that takes the keys in `window`: the top popup, else the menu container.
template <class Screen> Screen* inFront(QWidget* window) {
    // Gives nullptr when the front layer is some other kind of screen. So `!inFront<X>(window)`
    // holds both when the popup has closed and when another layer covers it.
    return qobject_cast<Screen*>(KeyboardNavigation::frontLayer(window));
}

// The front screen can be the camera screen itself or a container that holds it, and findChild
// also searches the container's descendants. The result is null when neither holds. `front` must
// not be null.
ARViewController* cameraIn(ViewController* front) {
    auto* camera = qobject_cast<ARViewController*>(front);
    return camera ? camera : front->findChild<ARViewController*>();
}

// Holds once `done` does, within a few seconds (for steps that wait for fades and timers).
bool eventually(const std::function<bool()>& done) { return UiHarness::waitUntil(done, 3000); }

// An ASSERT failure here returns only from drive, not from the test, so the loop that calls it
// still goes on to the next case after a key sequence fails.
void drive(QWidget* window, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        QString failed;
        ASSERT_TRUE(UiHarness::pressKeys(window, QString::fromLatin1(step.keys), true, &failed))
            << step.keys << ": " << failed.toStdString() << " never reached (focus on " << focusName().toStdString()
            << ")";
        // Lets the events posted by the keys run before `reached` looks at the focus and the
        // layers.
        UiHarness::settle();
        if (!step.reached()) { // the later steps start from this one: stop here
            ADD_FAILURE() << "after \"" << step.keys << "\": not " << step.what << " (focus on "
                          << focusName().toStdString() << ")";
            return;
        }
    }
}

// A recording preview's stand-in delegate: dismisses it, as the camera screen does.
struct DismissingDelegate : RecordingPreviewViewControllerDelegate {
    // Counts the finish calls. The recording-preview case expects exactly one, after the discard,
    // and none after the two Escapes before it.
    int finished = 0;
    void previewControllerDidFinish(RecordingPreviewViewController* preview) override {
        ++finished;
        // Dismisses without animation, so the next check does not have to wait for a fade.
        preview->dismissViewControllerAnimated(false);
    }
};

// A screen that shows a panorama view over the whole content area (as the panorama module does).
class PanoramaScreen : public ViewController {
public:
    // Uses zero margins so the panorama view fills the whole screen. The object name
    // "panoramaView" is the target of the "Tab>panoramaView" key token.
    explicit PanoramaScreen(PanoramaService* service) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        view = new PanoramaView(service, this);
        view->setObjectName(QStringLiteral("panoramaView"));
        column->addWidget(view);
    }
    PanoramaView* view = nullptr;
};

// Runs every case in turn in one fixture, so the cases share its window. Each case's `open`
// prepares a screen and returns the window that receives the keys. Between cases the loop resets
// the animation speed, ends any running walkthrough and sets the walkthrough flags.
TEST_F(KeyboardJourneys, EachFormerDeadEndReachesItsGoalByKeysAlone) {
    // what the cases share
    ARViewController* camera = nullptr;
    // Read when the camera opens, so a later step can check that the calibration arrows leave the
    // time slider where it was.
    double sliderBefore = 0;
    DismissingDelegate previewDelegate;
    // The recording is created in this temporary folder, so the check that Discard removed the
    // file touches nothing else on disk.
    tarvo::testing::TempDir files;
    const std::filesystem::path recording = files.path() / "recording.mp4";
    RecordingPreviewViewController* preview = nullptr;
    MapViewController* map = nullptr;
    panoramatest::PanoramaFolder panoramas;
    // This is a window of its own for the panorama case, and the keys of that case go to it rather
    // than to the fixture's window. It lives until the test ends.
    std::unique_ptr<PhoneWindow> panoramaWindow;
    PanoramaScreen* panorama = nullptr;

    struct Case {
        const char* name;
        std::function<QWidget*()> open; // the window the keys go to
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"reminders overview: a section opens and a reminder's popup comes up",
         [&] {
             // openRow shows the menu's reminders row in the fixture's window, and the keys go to
             // that window.
             openRow(Menu::RowNotifications);
             return window_.get();
         },
         {{"Tab>solarHeaderRow", "on the first section", [] { return focusName() == "solarHeaderRow"; }},
          {"Right", "the section open",
           [&] {
               // Right must open the section and also leave the focus on its header row.
               return window_->findChild<QWidget*>(QStringLiteral("solarHeaderRow"))->isVisible() &&
                      QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "solarHeaderRow";
           }},
          {"Down", "on its first reminder",
           [] { return focusName().endsWith("Row") && focusName() != "solarHeaderRow"; }},
          {"Return", "the reminder's popup shown, its first control focused",
           [&] {
               // Return must open the popup and also move the focus into it, so the next keys act
               // on the popup.
               auto* popup = inFront<TRPopupViewController>(window_.get());
               return popup && popup->isAncestorOf(QApplication::focusWidget());
           }},
          {"Escape", "the popup closed, the focus back on the reminder's row",
           [&] { return !inFront<TRPopupViewController>(window_.get()) && focusName().endsWith("Row"); }},
          {"Up Left", "the section closed again from its header",
           [&] {
               // Up takes the focus from the first reminder back to the header, and Left closes
               // the section there. The check only asks that the header holds the focus.
               QWidget* header = window_->findChild<QWidget*>(QStringLiteral("solarHeaderRow"));
               return QApplication::focusWidget() == header;
           }}}},
        {"year calendar: a ringed day opens its page",
         [&] {
             auto* calendar = qobject_cast<CalendarContainerViewController*>(openRow(Menu::RowCalendar));
             // Pops back to the year view, in case a day's page is still stacked from an earlier
             // opening. The table then gets the focus directly, so the first step can start with
             // no keys pressed.
             calendar->navigation()->popToRootViewControllerAnimated(false);
             UiHarness::settle();
             calendar->calendarViewController()->findChild<SectionedTableView*>()->setFocus();
             return window_.get();
         },
         {{"", "today ringed in view as the calendar first opens (not under the month's pinned header)",
           [&] {
               // With empty keys the step only checks the first state. Requiring top() >= 0 means
               // the ring of today is not pushed above the visible area.
               auto* table = window_->findChild<SectionedTableView*>();
               return table->currentIndexPath().has_value() && !table->currentRingRect().isEmpty() &&
                      table->currentRingRect().top() >= 0;
           }},
          {"Down Down", "a day ringed",
           [&] {
               auto* table = window_->findChild<SectionedTableView*>();
               return table->currentIndexPath().has_value() && !table->currentRingRect().isEmpty();
           }},
          {"Return", "the day's page open",
           [&] {
               auto* calendar = qobject_cast<CalendarContainerViewController*>(reveal_->frontViewController());
               // A stack of two controllers means the year view with one day's page pushed on top
               // of it. Escape must bring the stack back to one.
               return calendar->navigation()->viewControllers().size() == 2;
           }},
          {"Escape", "back at the year",
           [&] {
               auto* calendar = qobject_cast<CalendarContainerViewController*>(reveal_->frontViewController());
               return calendar->navigation()->viewControllers().size() == 1;
           }}}},
        {"recording preview: Play is reached, Esc asks, Discard leaves",
         [&] {
             // Only the file's existence matters here, so that after Discard the test can check it
             // was deleted.
             std::ofstream(recording) << "not a video";
             QImage poster(320, 568, QImage::Format_RGB32);
             poster.fill(Qt::darkBlue);
             preview = new RecordingPreviewViewController(recording, poster, 3.0);
             preview->setPreviewControllerDelegate(&previewDelegate);
             present(preview);
             // The first Escape asks, the second cancels the question and keeps the file. The last
             // step asks again and confirms with the alert's first action (AlertAction0), which by
             // the check removes the file and finishes the preview once.
             return window_.get();
         },
         {{"Tab>playButton", "on Play", [] { return focusName() == "playButton"; }},
          {"Escape", "asked whether to save",
           [&] { return qobject_cast<AlertController*>(preview->presentedViewController()) != nullptr; }},
          {"Escape", "the question gone, the recording kept",
           [&] { return !preview->presentedViewController() && std::filesystem::exists(recording); }},
          {"Escape Tab>AlertAction0 Return", "discarded and left",
           [&] { return previewDelegate.finished == 1 && !std::filesystem::exists(recording); }}}},
        {"calibration: its own keys turn it and Esc closes it",
         [&] {
             // cameraIn is used because the menu row may give a container around the camera screen
             // rather than the camera screen itself.
             camera = cameraIn(openRow(Menu::RowARView));
             sliderBefore = camera->timeSlider()->value();
             return window_.get();
         },
         {{"Tab>visualCalibrationButton Return", "calibrating", [&] { return camera->isCalibrating(); }},
          {"Right Right", "turned by one degree, the time untouched",
           [&] {
               // Two presses of Right give 1.0°, so each arrow key moves the offset by half a
               // degree. The next step's four Lefts bring 1.0 back to -1.0, so its PgUp must add
               // 5.0 for the label to read 4.0.
               return camera->calibrationOffsetLabel()->text() == QString::fromUtf8("\u0394: 1.0\u00B0") &&
                      camera->timeSlider()->value() == sliderBefore;
           }},
          {"Left Left Left Left PgUp", "turned by four degrees",
           [&] { return camera->calibrationOffsetLabel()->text() == QString::fromUtf8("\u0394: 4.0\u00B0"); }},
          {"Escape", "the bar closed, the focus back on its button",
           [&] { return !camera->isCalibrating() && focusName() == "visualCalibrationButton"; }}}},
        {"tutorial, animated as on screen: each step's own control has the focus, so Return goes on",
         [&] {
             Animation::setDurationScale(0.1); // popups fade while the next step begins, as on screen
             openRow(Menu::RowTutorial);
             return window_.get();
         },
         {{"", "the header (the first step's control) focused, not Skip",
           [] { return eventually([] { return focusName() == "locationButton"; }); }},
          {"Return", "the place popup's own step: its GPS button focused",
           [&] {
               return eventually(
                   [&] { return inFront<LocationPopupViewController>(window_.get()) && focusName() == "gpsButton"; });
           }},
          {"Return", "the popup gone, the date step's button focused (not the header beneath the tutorial)",
           [&] {
               return eventually([&] {
                   return !inFront<LocationPopupViewController>(window_.get()) && focusName() == "selectedDateButton";
               });
           }},
          {"Return", "the date picker shown",
           [&] { return eventually([&] { return inFront<DateSelectionViewController>(window_.get()) != nullptr; }); }},
          {"Escape", "on to the sun/moon step, its switch focused",
           [] { return eventually([] { return focusName() == "sunMoonSwitch"; }); }},
          {"Return", "on to the menu button's step",
           [] { return eventually([] { return focusName() == "revealButton"; }); }},
          {"Return", "the menu open, its map row focused",
           [&] { return eventually([&] { return reveal_->isRearOpen() && focusName() == "NavMenuRow1"; }); }},
          {"Return", "the map's slider step, the slider focused",
           [&] {
               return eventually([&] {
                   // The map may sit inside the front screen or be the front screen itself, so
                   // both lookups are tried on every poll.
                   map = reveal_->frontViewController()->findChild<MapViewController*>();
                   if (!map)
                       map = qobject_cast<MapViewController*>(reveal_->frontViewController());
                   return map && QApplication::focusWidget() == map->timeSlider();
               });
           }},
          {"Home", "on to the day buttons' step, the first of them as Tab visits them (previous day) focused",
           [&] { return eventually([&] { return QApplication::focusWidget() == map->decrementDateButton(); }); }},
          {"Return", "on to the now step",
           [&] { return eventually([&] { return QApplication::focusWidget() == map->nowButton(); }); }},
          {"Return", "the tutorial done", [] { return eventually([] { return !Walkthrough::isRunning(); }); }}}},
        {"panorama: the walk arrow ahead is reached",
         [&] {
             const double lat = 51.5, lon = -0.1;
             // Puts a second photo at an offset from the first, so that a walk arrow can lead from
             // "here.jpg" to it.
             const auto [nLat, nLon] = panoramatest::offset(lat, lon, 60, 40);
             panoramas.photo("here.jpg", lat, lon);
             panoramas.photo("there.jpg", nLat, nLon);
             panorama = new PanoramaScreen(&panoramas.service);
             panoramaWindow = UiHarness::showInWindow(panorama);
             // Makes the panorama window the active one, so the keys and the focus checks apply to
             // it and not to the fixture's window.
             QApplication::setActiveWindow(panoramaWindow.get());
             panorama->view->moveNearCoordinate(lat, lon);
             // Lets the panorama lookups finish before any key is sent.
             panoramatest::settleLookups();
             return panoramaWindow.get();
         },
         {{"Tab>panoramaView", "on the panorama", [&] { return panoramaWindow->focusWidget() == panorama->view; }},
          {"Right Right Right Right Right Right Right Right Right Right Right Right", "an arrow ahead",
           [&] { return panorama->view->linkAhead() != nullptr; }},
          {"Return", "walked to the neighbour",
           [&] {
               return panoramatest::waitUntil([&] {
                   // A walk counts as done when the panorama shown has an ID that contains the
                   // neighbour's file name.
                   return panorama->view->panorama() &&
                          panorama->view->panorama()->panoramaID.find("there.jpg") != std::string::npos;
               });
           }}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        drive(window, c.steps);
        // Puts the animation speed back to 0, since the tutorial case set it to 0.1 and later
        // cases would otherwise run with it.
        Animation::setDurationScale(0);
        // A case that fails halfway can leave the tutorial running. It is ended here so that it
        // does not take the keys of the next case.
        if (Walkthrough::isRunning())
            Walkthrough::finish();
        CustomWalkthroughView::setAllWalkthroughFlags(true);
        UiHarness::settle();
    }
}

// Opens the camera screen once, and all the cases work from there. For each popup the test opens
// it by keys, checks that it opened, closes it and checks that the focus is back on the opener. It
// then checks that Tab moves to the widget after the opener in the window's tab order.
TEST_F(KeyboardJourneys, TheFocusGoesBackToTheOpenerAfterEachPopupAndFirstFieldsTakeIt) {
    openRow(Menu::RowARView);
    QWidget* window = window_.get();
    struct Case {
        const char* name;
        // For the side menu these keys are F10 after reaching the opener. The check confirms that
        // the rear menu opened with its first row focused.
        const char* open;   // keys that reach the opener and open the popup
        const char* opener; // its name
        std::function<bool()> opened;
        const char* close;
    };
    const std::vector<Case> cases = {
        {"date picker", "Tab>selectedDateButton Return", "selectedDateButton",
         [&] { return inFront<DateSelectionViewController>(window) != nullptr; }, "Escape"},
        {"place popup (its first control)", "Tab>locationButton Return", "locationButton",
         [&] {
             auto* popup = inFront<LocationPopupViewController>(window);
             return popup && popup->isAncestorOf(QApplication::focusWidget());
         },
         "Escape"},
        {"an alert over the place popup (Notes of a place not saved)",
         "Tab>locationButton Return Tab>notesButton Return", "notesButton",
         [&] { return inFront<AlertController>(window) != nullptr; }, "Escape"},
        {"side menu (its first row)", "Tab>incrementDateButton F10", "incrementDateButton",
         [&] { return reveal_->isRearOpen() && focusName() == "NavMenuRow0"; }, "Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString failed;
        // An ASSERT failure here ends the whole test, because the later cases assume the camera
        // screen is in front with no popup open.
        ASSERT_TRUE(UiHarness::pressKeys(window, QString::fromLatin1(c.open), true, &failed)) << failed.toStdString();
        UiHarness::settle();
        EXPECT_TRUE(c.opened()) << "focus on " << focusName().toStdString();
        ASSERT_TRUE(UiHarness::pressKeys(window, QString::fromLatin1(c.close)));
        UiHarness::settle();
        EXPECT_EQ(focusName().toStdString(), c.opener);
        // the next Tab goes on from the opener, not from the menu button
        const std::vector<QWidget*> order = KeyboardNavigation::tabOrder(window);
        // The opener's place in the tab order, used to work out which widget the next Tab should
        // focus.
        const auto at =
            std::find_if(order.begin(), order.end(), [&](QWidget* w) { return w->objectName() == c.opener; });
        ASSERT_NE(at, order.end());
        UiHarness::key(window, Qt::Key_Tab);
        // Tab wraps around: when the opener is the last widget in the order, the first one is
        // expected to take the focus.
        EXPECT_EQ(QApplication::focusWidget(), at + 1 == order.end() ? order.front() : *(at + 1));
        // the place popup stays open under the notes: close it too
        for (int i = 0; i < 3 && KeyboardNavigation::frontLayer(window) != reveal_; ++i)
            UiHarness::key(window, Qt::Key_Escape);
    }
}

} // namespace
} // namespace tarvo
