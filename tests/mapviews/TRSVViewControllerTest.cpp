// The panorama screen: the fallback ladder and its popup, walking, redraw coalescing, a new search
// replacing a pending one, the time controls and the rise and set of the shown day.
#include "tests/mapviews/PanoramaTestSupport.h"
#include "tests/mapviews/SliderMinuteCases.h"
#include "tests/support/PlaceChangeTimeRule.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/TimeOfDaySlider.h"

#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "mapviews/TRSVSettingsViewController.h"
#include "mapviews/TRSVViewController.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/motion/FrameClock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/assets/SceneIdentifiers.h"
#include "shell/TRDesignableButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiHarness.h"
#include "services/TRAnalytics.h"
#include "services/TRDateFormatterProvider.h"

#include <QApplication>
#include <QUrl>
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using panoramatest::offset;
using panoramatest::PanoramaFolder;
using panoramatest::PlaceServices;
using panoramatest::settleLookups;
using panoramatest::waitUntil;

// The place most tests select; photos are placed relative to it.
constexpr double kLat = 51.5;
constexpr double kLon = -0.1;

// Each test gets a temporary photo folder and its own location services. It also records the
// analytics event names and the radius of every move the panorama view asks for.
class PanoramaScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Animation::setDurationScale(0);
        // Every logged event's name is appended, so events.back() is the latest one.
        TRAnalytics::setHandler(
            [this](const std::string& name, const TRAnalytics::Attributes&) { events.push_back(name); });
        // The popup preference lives in the shared store and may have been set by an earlier test.
        hidePopup(false);
    }
    // Undoes every process-wide change the tests can make: the analytics handler, the popup
    // preference, the frame clock and the default zone. The window is closed first and its pending
    // lookups are allowed to finish.
    void TearDown() override {
        window.reset();
        UiHarness::settle();
        settleLookups();
        TRAnalytics::setHandler({});
        hidePopup(false);
        FrameClock::setDefaultClock(nullptr);
        TimeZone::setDefaultZone(TimeZone::gmt());
    }

    // Writes to the shared standard store, not to a per-test one.
    static void hidePopup(bool hide) {
        TRSettingsManager::setShouldHideSVLocationPopup(TRSettingsManager::sharedInstance().standardStore(), hide);
    }

    // Selects the place, makes the screen and records the moves it asks for.
    TRSVViewController* makeScreen(std::shared_ptr<TRLocation> place, bool inWindow = true) {
        // The place is selected before the screen is made.
        services.manager.setSelectedLocation(std::move(place));
        auto* screen = new TRSVViewController;
        // Records only the radius. The tests below expect -1 first, then 100 and 500 as the ladder
        // widens.
        QObject::connect(screen->panoramaView(), &PanoramaView::moveRequested,
                         [this](double, double, int radius) { radii.push_back(radius); });
        // With a window, the screen is shown and activated. Without one, the fixture owns it,
        // sizes it like the phone window and loads its view, which lets a test see what waits for
        // the screen to appear.
        if (inWindow) {
            window = UiHarness::showInWindow(screen);
            QApplication::setActiveWindow(window.get());
        } else {
            owned.reset(screen);
            screen->resize(390, 844);
            screen->loadViewIfNeeded();
        }
        // Returns only after the screen's lookups have finished, so radii holds the whole ladder.
        settleLookups();
        return screen;
    }

    // Null when nothing is presented or when what is presented is not an alert.
    static AlertController* popupOver(ViewController* screen) {
        return qobject_cast<AlertController*>(screen->presentedViewController());
    }

    PanoramaFolder folder;
    PlaceServices services;
    std::vector<std::string> events;
    std::vector<int> radii;
    std::unique_ptr<PhoneWindow> window;
    std::unique_ptr<TRSVViewController> owned;
};

// --- the fallback ladder ------------------------------------------------------------------------------

TEST_F(PanoramaScreen, FallsBackTo100And500MetresAndSaysSoOnlyAfterThe500MetreSuccess) {
    // One photo at distance metres toward 135 degrees from the place; the case gives the radii
    // expected, whether the popup shows, and whether the error view shows.
    struct Case {
        double distance;
        std::vector<int> radii;
        bool popup;
        bool error;
    };
    // 30 m is found by the first search and 80 m needs 100 m. 300 m needs 500 m and only then
    // shows the popup, while 2000 m is beyond the whole ladder and shows the error.
    const Case cases[] = {
        {30, {-1}, false, false},
        {80, {-1, 100}, false, false},
        {300, {-1, 100, 500}, true, false},
        {2000, {-1, 100, 500}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The folder is emptied so each case has exactly its own photo.
        std::filesystem::remove_all(folder.folder());
        const auto [pLat, pLon] = offset(kLat, kLon, 135, c.distance);
        folder.photo("p.jpg", pLat, pLon);
        radii.clear();
        TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
        EXPECT_EQ(radii, c.radii);
        EXPECT_EQ(screen->errorView()->isVisible(), c.error);
        EXPECT_EQ(screen->panoramaView()->panorama().has_value(), !c.error);
        AlertController* popup = popupOver(screen);
        ASSERT_EQ(popup != nullptr, c.popup);
        if (popup) {
            EXPECT_EQ(popup->alert().title.value_or(""), "Showing Nearby Location");
            EXPECT_EQ(popup->alert().message.value_or(""),
                      "The panorama service has no street-level imagery for your selected location. You are seeing a "
                      "nearby street where it does have imagery.");
            ASSERT_EQ(popup->alert().actions.size(), 2u);
            EXPECT_EQ(popup->alert().actions[0].title, "Don't show this again");
            EXPECT_EQ(popup->alert().actions[0].style, AlertActionStyle::Destructive);
            EXPECT_EQ(popup->alert().actions[1].title, "Okay");
            // Action 1 is Okay; it closes the popup without storing the preference.
            popup->chooseAction(1);
            UiHarness::settle();
        }
        // Nothing more happens: no further move, no second popup.
        settleLookups();
        // After settling again, the ladder has not restarted and no second popup has appeared.
        EXPECT_EQ(radii, c.radii);
        EXPECT_EQ(popupOver(screen), nullptr);
        if (c.error) {
            // it names the folder, says where the samples stand, and opens the folder
            const QString text = screen->errorLabel()->text();
            // The shown text is exactly what noPanoramaText builds for this folder.
            EXPECT_EQ(text, TRSVViewController::noPanoramaText(folder.folder()));
            EXPECT_TRUE(text.contains(QString::fromStdString(folder.folder().string())) &&
                        text.contains(QStringLiteral("Greenwich")))
                << text.toStdString();
            EXPECT_FALSE(screen->isThirdPanoramaAttempt());
            // Links opened by the button are recorded rather than opened, and the opener is
            // cleared afterwards.
            auto links = std::make_shared<RecordingLinkOpener>();
            ApplicationLinks::setOpener(links);
            ASSERT_TRUE(screen->openFolderButton()->isVisible());
            UiHarness::tap(screen->openFolderButton());
            EXPECT_EQ(
                links->urls,
                std::vector<std::string>{
                    QUrl::fromLocalFile(QString::fromStdString(folder.folder().string())).toString().toStdString()});
            ApplicationLinks::setOpener(nullptr);
        }
        // The window is closed so the next case's makeScreen starts a new screen.
        window.reset();
        UiHarness::settle();
    }
}

// Choosing action 0 stores the hide preference, and a later search that again succeeds only at 500
// m presents no popup.
TEST_F(PanoramaScreen, DontShowThisAgainSilencesThePopup) {
    const auto [pLat, pLon] = offset(kLat, kLon, 10, 300);
    folder.photo("p.jpg", pLat, pLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    ASSERT_NE(popupOver(screen), nullptr);
    popupOver(screen)->chooseAction(0);
    UiHarness::settle();
    EXPECT_TRUE(TRSettingsManager::shouldHideSVLocationPopup(TRSettingsManager::sharedInstance().standardStore()));

    // The next search that ends at 500 m shows nothing.
    const auto [qLat, qLon] = offset(pLat, pLon, 200, 300);
    // The new place is 300 m from the same photo, so the ladder again runs to 500 m.
    radii.clear();
    services.manager.setSelectedLocation(PlaceServices::place(qLat, qLon));
    settleLookups();
    EXPECT_EQ(radii, (std::vector<int>{-1, 100, 500}));
    EXPECT_TRUE(screen->panoramaView()->panorama().has_value());
    EXPECT_EQ(popupOver(screen), nullptr);
}

// The screen is loaded but not shown while its ladder ends at 500 m. The popup is marked as due
// but is presented only once the screen is in a window, which also clears the mark.
TEST_F(PanoramaScreen, APopupDueWhileOffScreenWaitsForTheScreenToAppear) {
    const auto [pLat, pLon] = offset(kLat, kLon, 250, 320);
    folder.photo("p.jpg", pLat, pLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon), false);
    EXPECT_EQ(radii, (std::vector<int>{-1, 100, 500}));
    EXPECT_TRUE(screen->shouldShowLocationPrecisionPopup());
    EXPECT_EQ(popupOver(screen), nullptr);

    // Ownership moves from owned to the window.
    window = UiHarness::showInWindow(owned.release());
    UiHarness::settle();
    EXPECT_FALSE(screen->shouldShowLocationPrecisionPopup());
    ASSERT_NE(popupOver(screen), nullptr);
    EXPECT_EQ(popupOver(screen)->alert().title.value_or(""), "Showing Nearby Location");
}

// --- walking and choosing places -------------------------------------------------------------------

TEST_F(PanoramaScreen, WalkingToANeighbourSelectsItsPlaceStopsFollowingTheDeviceAndStaysThere) {
    // Two photos 40 m apart, the second toward 60 degrees, so each panorama has the other as its
    // one link.
    const auto [nLat, nLon] = offset(kLat, kLon, 60, 40);
    folder.photo("here.jpg", kLat, kLon);
    folder.photo("there.jpg", nLat, nLon);
    // Following the device is on; walking must turn it off.
    services.manager.setTrackUserLocation(true);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    PanoramaView* view = screen->panoramaView();
    ASSERT_TRUE(view->panorama());
    ASSERT_EQ(view->panorama()->links.size(), 1u);
    const PanoramaLink link = view->panorama()->links[0];
    PanoramaCamera camera = view->camera();
    // Facing the link puts its arrow on screen; a NaN centre would mean it is not drawn.
    camera.heading = link.heading;
    view->setCamera(camera);
    const QPointF arrow = view->arrowCentre(link);
    ASSERT_FALSE(std::isnan(arrow.x()));

    radii.clear();
    // The arrow's view point is mapped into window coordinates before the tap.
    UiHarness::tapAt(window.get(), view->mapTo(window.get(), arrow.toPoint()));
    settleLookups();
    UiHarness::settle();

    ASSERT_TRUE(services.manager.selectedLocation());
    EXPECT_NEAR(services.manager.selectedLocation()->clLocation().latitude(), nLat, 1e-7);
    EXPECT_NEAR(services.manager.selectedLocation()->clLocation().longitude(), nLon, 1e-7);
    EXPECT_EQ(screen->selectedLocation(), services.manager.selectedLocation());
    EXPECT_FALSE(services.manager.trackUserLocation());
    // Walking makes no move request; any radius here means the view searched its way back to the
    // old place.
    EXPECT_TRUE(radii.empty()) << "the panorama jumped back";
    EXPECT_FALSE(screen->skipLocationUpdate());
    EXPECT_NE(view->panorama()->panoramaID.find("there.jpg"), std::string::npos);
    EXPECT_EQ(popupOver(screen), nullptr);

    // A place chosen elsewhere moves the panorama there.
    services.manager.setSelectedLocation(PlaceServices::place(kLat, kLon));
    settleLookups();
    // Choosing a place elsewhere starts one fresh search at the first step and lands on here.jpg.
    EXPECT_EQ(radii, std::vector<int>{-1});
    EXPECT_NE(view->panorama()->panoramaID.find("here.jpg"), std::string::npos);
}

// X's only photo is 300 m away, so its ladder needs the 500 m step, while Y has a photo on the
// spot. Y is chosen while X's 500 m answer is held back, and the late answer must not select X's
// place, show the popup or leave the screen mid-move.
TEST_F(PanoramaScreen, ANewSearchReplacesAPendingOneSoItsLateAnswerIsNeitherPopupNorWalk) {
    // X has a panorama only 300 m away (found by the third step); Y has one on the spot.
    const auto [xLat, xLon] = offset(kLat, kLon, 0, 5000);
    const auto [pLat, pLon] = offset(xLat, xLon, 90, 300);
    folder.photo("x.jpg", pLat, pLon);
    folder.photo("y.jpg", kLat, kLon);

    // Hold the look-up worker as soon as the 500 m step is asked for.
    QSemaphore release;
    // Made by hand rather than with makeScreen, so this handler is connected before the first
    // search.
    auto* screen = new TRSVViewController;
    // On the 500 m request, a task is queued on the lookup pool that blocks until the semaphore is
    // released below.
    QObject::connect(screen->panoramaView(), &PanoramaView::moveRequested, [&](double, double, int radius) {
        radii.push_back(radius);
        if (radius == 500)
            (void)QtConcurrent::run(&PanoramaView::lookupPool(), [&release] { release.acquire(); });
    });
    services.manager.setSelectedLocation(PlaceServices::place(xLat, xLon));
    window = UiHarness::showInWindow(screen);
    // Waits for -1, 100 and 500 to be asked for.
    ASSERT_TRUE(waitUntil([&] { return radii.size() == 3; }));

    // The user picks Y while X's 500 m answer is still on its way.
    services.manager.setSelectedLocation(PlaceServices::place(kLat, kLon));
    // Y's place, to compare after the late answer arrives.
    const auto chosen = services.manager.selectedLocation();
    // Lets the held worker go, so X's 500 m answer arrives after Y was chosen.
    release.release();
    settleLookups();
    UiHarness::settle();

    // Y adds exactly one search, found at the first step.
    EXPECT_EQ(radii, (std::vector<int>{-1, 100, 500, -1}));
    EXPECT_EQ(popupOver(screen), nullptr);
    EXPECT_EQ(services.manager.selectedLocation(), chosen) << "a late answer was taken for a walk";
    ASSERT_TRUE(screen->panoramaView()->panorama());
    EXPECT_NE(screen->panoramaView()->panorama()->panoramaID.find("y.jpg"), std::string::npos);
    EXPECT_FALSE(screen->moveIsProgrammatic());
    EXPECT_FALSE(screen->shouldShowLocationPrecisionPopup());
}

// --- redraws ------------------------------------------------------------------------------------------

TEST_F(PanoramaScreen, CameraMovesRedrawTheOverlayAtMostOncePerDisplayTick) {
    // A manual clock, so display ticks happen only when the test steps it.
    auto clock = std::make_shared<ManualFrameClock>();
    FrameClock::setDefaultClock(clock);
    folder.photo("here.jpg", kLat, kLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    ASSERT_NE(screen->displayLink(), nullptr);
    // One tick first, to flush the redraw from loading, before the baseline count is read.
    clock->step(1);
    const long before = screen->overlayView()->needsDisplayCount();

    PanoramaCamera camera = screen->panoramaView()->camera();
    const QPointF firstLabel = screen->overlayView()->horizonTextOverlayItems()[0].screenLocation();
    // Twelve moves of 2 degrees, 24 degrees in all, with no tick between them.
    for (int i = 1; i <= 12; ++i) {
        camera.heading += 2;
        screen->panoramaView()->setCamera(camera);
    }
    // No redraw yet; only the pending flag is set.
    EXPECT_EQ(screen->overlayView()->needsDisplayCount(), before);
    EXPECT_TRUE(screen->overlayUpdateNeeded());
    // The points followed every move at once.
    EXPECT_NE(screen->overlayView()->horizonTextOverlayItems()[0].screenLocation(), firstLabel);
    // The next tick gives exactly one redraw for all twelve moves and clears the flag.
    clock->step(1);
    EXPECT_EQ(screen->overlayView()->needsDisplayCount(), before + 1);
    EXPECT_FALSE(screen->overlayUpdateNeeded());
    // Further ticks with nothing pending redraw nothing.
    clock->step(3);
    EXPECT_EQ(screen->overlayView()->needsDisplayCount(), before + 1);
}

// --- time controls ------------------------------------------------------------------------------------

TEST_F(PanoramaScreen, SliderStepsAndPickedDaysSetTheInstantInThePlacesCalendar) {
    // Slider values are hours times 60, that is minutes of the day, read in the place's calendar.
    // A picked day keeps the time of day, and incrementing moves one day.
    folder.photo("here.jpg", kLat, kLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    const Calendar& calendar = screen->cachedCalendar();
    auto local = [&](int y, int mo, int d, int h, int mi) {
        DateComponents c;
        c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi;
        return calendar.dateFromComponents(c);
    };
    // A little past 9:41, so results that land on whole minutes show the extra part was dropped.
    screen->setSelectedDate(local(2026, 6, 21, 9, 41) + 17);

    struct Case {
        float value;
        Instant expected;
    };
    // 13.999 * 60 = 839.94 rounds to 840, 14:00. 6.5 gives 390, 6:30. 24 gives 1440, which would
    // be the next midnight, but it stays at 23:59 on the same day.
    const Case cases[] = {
        {13.999f, local(2026, 6, 21, 14, 0)}, // the nearest minute
        {0.0f, local(2026, 6, 21, 0, 0)},
        {6.5f, local(2026, 6, 21, 6, 30)},
        {24.0f, local(2026, 6, 21, 23, 59)}, // the end stays on the drawn day
    };
    for (const Case& c : cases) {
        // Each case starts from the same instant.
        screen->setSelectedDate(local(2026, 6, 21, 9, 41));
        screen->timeSlider()->setValue(c.value * 60.0);
        // The change handler is called directly after the value is set.
        screen->timeSliderValueChanged();
        EXPECT_EQ(screen->selectedDate(), c.expected) << c.value;
    }

    screen->setSelectedDate(local(2026, 6, 21, 9, 41) + 17);
    // The picked day keeps 9:41, but not the extra part added above.
    screen->dateSelectionViewController(nullptr, local(2026, 12, 24, 0, 0));
    EXPECT_EQ(screen->selectedDate(), local(2026, 12, 24, 9, 41));
    EXPECT_EQ(screen->selectedDateButton()->currentTitle(), "12/24/26");
    // One day later at the same clock time, and the increment is logged.
    screen->incrementDate();
    EXPECT_EQ(screen->selectedDate(), local(2026, 12, 25, 9, 41));
    EXPECT_EQ(events.back(), "Incremented_date");
}

// The slider moved with its keys: to 0:00, whole hours by pages, then minute by minute.
void keySliderTo(TimeOfDaySlider* slider, int hour, int minute) {
    // Home goes to 0:00. The loops assume one page step is an hour and one arrow step a minute, so
    // 7:42 takes 7 PageUps and 42 Rights.
    QTest::keyClick(slider, Qt::Key_Home);
    for (int h = 0; h < hour; ++h)
        QTest::keyClick(slider, Qt::Key_PageUp);
    for (int m = 0; m < minute; ++m)
        QTest::keyClick(slider, Qt::Key_Right);
}

// The one rule every time screen keeps when the place changes, through the panorama's own controls.
TEST_F(PanoramaScreen, APlaceChangeKeepsTheDaysSteppedWhileFollowingElseTheDateAndClockTime) {
    // The screen's clock is fixed at 19:59 UTC on 14 December 2026.
    const Instant now = Calendar(*TimeZone::named("UTC")).dateFromComponents({2026, 12, 14, 19, 59, 0});
    ScreenClock::setSource([now] { return now; });
    // The destructor clears the clock source even when an assertion returns from the test early.
    struct Restore {
        ~Restore() { ScreenClock::setSource({}); }
    } restore;
    // A Nuuk place with no photo; the shared rule only uses the time panel.
    TRSVViewController* screen = makeScreen(PlaceServices::place(64.18, -51.72, "America/Nuuk"));
    // The callback is how the rule changes place: it selects a new place with the given zone and
    // coordinates and waits for the lookups.
    test::expectOnePlaceChangeRule(
        *screen->timePanel(), now, [this](const char* zone, double latitude, double longitude) {
            services.manager.setSelectedLocation(PlaceServices::place(latitude, longitude, zone));
            settleLookups();
        });
}

TEST_F(PanoramaScreen, SliderMinutesAreKeptAndItsEndStaysOnTheDrawnDay) {
    folder.photo("here.jpg", kLat, kLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    const Calendar london(*TimeZone::named("Europe/London"));
    // The day and time the screen shows first, read in London's calendar.
    const DateComponents drawn = london.components(screen->selectedDate());
    const std::string dateTitle = screen->selectedDateButton()->currentTitle().toStdString();
    auto shown = [&] { return london.components(screen->selectedDate()); };
    // Each case is keyed onto the slider, checked, then reread after a place change.
    for (const auto& t : slidercases::kMinutes) {
        keySliderTo(screen->timeSlider(), t.hour, t.minute);
        EXPECT_EQ(shown().hour * 60 + shown().minute, t.hour * 60 + t.minute) << t.hour << ":" << t.minute;
        EXPECT_FALSE(screen->followsCurrentTime());
        // another place in the same zone reads the slider again: still the same minute
        services.manager.setSelectedLocation(PlaceServices::place(kLat + t.minute / 100000.0, kLon));
        settleLookups();
        EXPECT_EQ(shown().hour * 60 + shown().minute, t.hour * 60 + t.minute) << t.hour << ":" << t.minute;
        EXPECT_EQ(shown().day, drawn.day);
    }
    // to the end (24:00) and back: the day stays the drawn one
    QTest::keyClick(screen->timeSlider(), Qt::Key_End);
    EXPECT_EQ(screen->timeSlider()->minute(), TimeOfDaySlider::kDayEnd);
    EXPECT_EQ(shown().day, drawn.day);
    EXPECT_EQ(shown().hour * 60 + shown().minute, 23 * 60 + 59);
    EXPECT_EQ(screen->selectedDateButton()->currentTitle().toStdString(), dateTitle);
    // Moving back from the end to 13:59 keeps both day and month.
    keySliderTo(screen->timeSlider(), 13, 59);
    EXPECT_EQ(shown().day, drawn.day);
    EXPECT_EQ(shown().month, drawn.month);
    EXPECT_EQ(shown().hour * 60 + shown().minute, 13 * 60 + 59);
    EXPECT_EQ(screen->selectedDateButton()->currentTitle().toStdString(), dateTitle);
}

TEST_F(PanoramaScreen, RiseAndSetAreThoseOfTheShownLocalDayAlsoFarEastOfGreenwich) {
    // McMurdo in March keeps New Zealand's summer time, GMT+13, and its days shorten by about 20
    // minutes a day, so the day before has plainly other times.
    const double lat = -77.85, lon = 166.67;
    folder.photo("here.jpg", lat, lon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(lat, lon, "Antarctica/McMurdo"));
    const Calendar& calendar = screen->cachedCalendar();
    DateComponents c;
    c.year = 2027, c.month = 3, c.day = 5, c.hour = 8;
    screen->setSelectedDate(calendar.dateFromComponents(c));

    const SunObject sun;
    const Location at(lat, lon);
    // The shown local day, March 5, for which the rise and set are expected.
    const Instant march5 = eventDayInstant(2027, 3, 5);
    const TRRiseSetTimes shownDay =
        sun.riseSetTimesForDate(march5, at, DayOffsets::forZone(calendar.timeZone(), march5));
    c.hour = 12;
    const Instant noon = calendar.dateFromComponents(c);
    // The same computation from local noon instead. At GMT+13 that is 23:00 GMT on March 4, so its
    // times differ from the shown day's.
    const TRRiseSetTimes localNoon = sun.riseSetTimesForDate(noon, at, DayOffsets::forZone(calendar.timeZone(), noon));
    ASSERT_TRUE(shownDay.riseTime() && shownDay.setTime() && localNoon.riseTime());
    auto text = [&](Instant t) {
        // Formatted in McMurdo's zone with the preferred time format, as the labels are expected
        // to be.
        DateFormatter f = *TRDateFormatterProvider::preferredTimeFormatter();
        f.setTimeZone(*TimeZone::named("Antarctica/McMurdo"));
        return QString::fromStdString(f.stringFromDate(t));
    };
    // Makes sure the two candidates read differently, so the labels really show which day the
    // screen used.
    ASSERT_NE(text(*shownDay.riseTime()), text(*localNoon.riseTime()));
    EXPECT_EQ(screen->riseTimeLabel()->text(), text(*shownDay.riseTime()));
    EXPECT_EQ(screen->setTimeLabel()->text(), text(*shownDay.setTime()));
}

TEST_F(PanoramaScreen, SettingsSwitchesStoreThePreferencesTheScreenFollows) {
    folder.photo("here.jpg", kLat, kLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    TRSettingsManager& settings = TRSettingsManager::sharedInstance();
    // Starts with the horizon on, so the first tap turns it off.
    settings.setSvShouldShowHorizon(true);
    screen->settingsButtonTapped();
    UiHarness::settle();
    auto* popup = qobject_cast<TRSVSettingsViewController*>(screen->presentedViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->horizonSwitch()->isOn());
    UiHarness::tap(popup->horizonSwitch());
    EXPECT_FALSE(settings.svShouldShowHorizon());
    // The overlay and the screen share one display-switch object, so a switch flip reaches the
    // overlay with no copy to refresh.
    EXPECT_EQ(&screen->overlayView()->displaySwitches(), screen->displaySwitches().get()); // one object, no copy
    EXPECT_FALSE(screen->overlayView()->displaySwitches().shows(DisplaySwitch::Horizon));
    // Each flip logs an event naming the new state.
    EXPECT_EQ(events.back(), "street_view_disabled_horizon");
    UiHarness::tap(popup->horizonSwitch());
    EXPECT_TRUE(screen->overlayView()->displaySwitches().shows(DisplaySwitch::Horizon));
    EXPECT_EQ(events.back(), "street_view_enabled_horizon");
    // Done dismisses the settings popup.
    UiHarness::tap(popup->doneButton());
    UiHarness::settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PanoramaScreen, TheSideMenuMakesItByIdentifierAndDetailsWaitForTheEphemerisPages) {
    // The screen can be made from the main storyboard by its scene identifier; the test deletes
    // the instance it made.
    ViewController* made =
        Storyboard::named(kStoryboardMain)->instantiateViewControllerWithIdentifier(kSceneStreetViewViewController);
    EXPECT_NE(qobject_cast<TRSVViewController*>(made), nullptr);
    delete made;

    folder.photo("here.jpg", kLat, kLon);
    TRSVViewController* screen = makeScreen(PlaceServices::place(kLat, kLon));
    // Until the pages are registered the button logs its event and opens nothing.
    if (!Storyboard::named(kStoryboardMain)->hasScene(kSceneSolarEphemerisViewController)) {
        UiHarness::tap(screen->detailsButton());
        EXPECT_EQ(events.back(), "detailed_ephemeris_opened");
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
    // The switch logs the change and moves the overlay to the moon. The moon view has no equinox
    // positions, and its image name starts with moon_.
    UiHarness::tap(screen->sunMoonSwitch());
    EXPECT_EQ(events.back(), "Switched_to_moon_view");
    EXPECT_EQ(screen->overlayView()->skyObjectType(), SkyObjectTypeMoon);
    EXPECT_FALSE(screen->overlayView()->equinoxSkyObjectPositions().has_value());
    EXPECT_TRUE(screen->overlayView()->skyObjectImage().startsWith(QStringLiteral("moon_")));
}

} // namespace
} // namespace tarvo
