// The map screen: the pan rule, the tutorial steps, the day handed to the rise and set search, the
// heading, the settings popup, the sun/moon switch, and pictures of the screen.
#include "astronomy/EventDay.h"
#include "platform/core/Angles.h"
#include "astronomy/SunObject.h"
#include "mapviews/MapOverlayView.h"
#include "mapviews/MapSettingsViewController.h"
#include "mapviews/MapViewController.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/map/NetworkTileSource.h"
#include "platform/motion/SimulatedDevice.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/Switch.h"
#include "services/TRDateFormatterProvider.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TRDesignableButton.h"
#include "shell/WalkthroughLabelView.h"
#include "tests/mapviews/MapTileServer.h"
#include "tests/mapviews/SliderMinuteCases.h"
#include "tests/support/PlaceChangeTimeRule.h"
#include "tests/shell/LocationTestSupport.h"

#include <QLabel>
#include "platform/ui/TimeOfDaySlider.h"
#include <QApplication>
#include <QTest>

namespace tarvo {
namespace {

using locationtest::placemark;
using locationtest::waitUntil;

class MapScreenTest : public locationtest::LocationScreensTest {
protected:
    void SetUp() override {
        LocationScreensTest::SetUp();
        Animation::setDurationScale(0);
        TRSettingsManager::registerSaneDefaults(services->standard, 390, 844);
        // no tile server unless a test starts its own: the basemap alone
        services->standard.setString(TRMapTileURLTemplatePreferenceKey, "");
        CustomWalkthroughView::setAllWalkthroughFlags(true);
    }

    void TearDown() override {
        mapWindow.reset();
        CustomWalkthroughView::setAllWalkthroughFlags(false);
        LocationScreensTest::TearDown();
    }

    void selectPlace(double latitude, double longitude, const char* town, const char* zone) {
        manager().setSelectedLocation(TRLocation::initWithPlacemark(placemark(latitude, longitude, town, zone)));
    }

    MapViewController* showMap() {
        map = new MapViewController;
        mapWindow = UiHarness::showInWindow(map);
        UiHarness::settle();
        return map;
    }

    // The screen's day and time: year-month-day hour:minute in the screen's calendar.
    void showDay(int year, int month, int day, int hour, int minute) {
        map->setSelectedDate(map->cachedCalendar().dateFromComponents({year, month, day, hour, minute, 0}));
        map->updateUIIncludingTimeSlider();
    }

    static void postHeading(const Heading& heading) {
        NotificationCenter::defaultCenter().post(TRLocationManagerDidUpdateHeadingNotification,
                                                 UserInfo{{TRLocationManagerHeadingKey, heading}});
    }

    double visibleWidthMetres() const {
        const MapRect r = map->mapView()->visibleMapRect();
        return metersBetweenMapPoints({r.minX(), r.midY()}, {r.maxX(), r.midY()});
    }

    MapViewController* map = nullptr;
    std::unique_ptr<PhoneWindow> mapWindow;
};

TEST_F(MapScreenTest, OpensCentredOnThePlaceAtTheDefaultSpan) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    const MapCoordinate centre = map->mapView()->centerCoordinate();
    EXPECT_NEAR(centre.latitude, 48.8566, 1e-9);
    EXPECT_NEAR(centre.longitude, 2.3522, 1e-9);
    const MapCoordinateRegion region = map->mapView()->region();
    EXPECT_GE(region.span.latitudeDelta, 0.0025 - 1e-9);
    EXPECT_GE(region.span.longitudeDelta, 0.0025 - 1e-9);
    EXPECT_TRUE(std::fabs(region.span.latitudeDelta - 0.0025) < 1e-6 ||
                std::fabs(region.span.longitudeDelta - 0.0025) < 1e-6)
        << region.span.latitudeDelta << " x " << region.span.longitudeDelta;
    // another window size still shows the place's region
    mapWindow->resize(500, 700);
    UiHarness::settle();
    const MapCoordinateRegion resized = map->mapView()->region();
    EXPECT_GE(resized.span.latitudeDelta, 0.0025 - 1e-9);
    EXPECT_GE(resized.span.longitudeDelta, 0.0025 - 1e-9);
    EXPECT_LT(std::min(resized.span.latitudeDelta, resized.span.longitudeDelta), 0.0026);
    EXPECT_FALSE(map->trackingDeviceRotation());
    EXPECT_TRUE(map->displaySwitches()->shows(DisplaySwitch::CompassRing));
    EXPECT_EQ(map->mapOverlayView()->skyObjectPositions().size(), 25u);
}

TEST_F(MapScreenTest, PanRuleKeepsThePlaceUpToOneTwentiethOfTheWidth) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    const auto place = manager().selectedLocation();
    manager().setTrackUserLocation(false);

    // Find the eastward move whose distance from the place crosses width / 20.
    auto moveEast = [&](double degrees) {
        map->mapView()->setCenterCoordinate({48.8566, 2.3522 + degrees}, false);
        return metersBetweenCoordinates(map->mapView()->centerCoordinate(), {48.8566, 2.3522}) -
               visibleWidthMetres() / 20;
    };
    double keep = 0, moved = 0.01;
    ASSERT_GT(moveEast(moved), 0);
    for (int i = 0; i < 80; ++i) {
        const double middle = (keep + moved) / 2;
        (moveEast(middle) <= 0 ? keep : moved) = middle;
    }
    moveEast(keep);
    map->mapViewRegionDidChangeAnimated(map->mapView(), false);
    EXPECT_EQ(manager().selectedLocation(), place) << "a move of at most one twentieth keeps the place";

    // an animated move (the screen's own re-centring) never selects a place
    map->mapView()->setCenterCoordinate({48.9, 2.5}, true);
    EXPECT_EQ(manager().selectedLocation(), place);

    manager().setTrackUserLocation(true);
    moveEast(moved);
    map->mapViewRegionDidChangeAnimated(map->mapView(), false);
    ASSERT_NE(manager().selectedLocation(), place);
    EXPECT_FALSE(manager().trackUserLocation());
    EXPECT_NEAR(manager().selectedLocation()->clLocation().longitude(), 2.3522 + moved, 1e-9);
    // the notice re-centres the map on the new place without changing the zoom
    const double zoom = map->mapView()->zoomLevel();
    EXPECT_NEAR(map->mapView()->centerCoordinate().longitude, 2.3522 + moved, 1e-9);
    EXPECT_DOUBLE_EQ(map->mapView()->zoomLevel(), zoom);
}

TEST_F(MapScreenTest, DraggingTheMapSelectsThePlaceUnderItsCentre) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    const auto place = manager().selectedLocation();
    MapView* view = map->mapView();
    const QPoint start = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(view, start + QPoint(-30, 0));
    QTest::mouseMove(view, start + QPoint(-120, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + QPoint(-120, 0));
    ASSERT_NE(manager().selectedLocation(), place);
    EXPECT_GT(manager().selectedLocation()->clLocation().longitude(), 2.3522);
    EXPECT_NEAR(manager().selectedLocation()->clLocation().latitude(), 48.8566, 1e-6);

    // zooming in about the centre keeps the place
    const auto now = manager().selectedLocation();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(manager().selectedLocation(), now);
}

TEST_F(MapScreenTest, SliderTutorialStepShowsOnFirstUseAndAdvancesAfterADrag) {
    CustomWalkthroughView::setAllWalkthroughFlags(false);
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRLocationWalkthroughCompleteKey(), true);
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    auto* overlay = new CustomWalkthroughView;
    overlay->setDimColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    showMap();
    Walkthrough::start(overlay);
    // set-up ran the slider handler without completing the slider's step
    EXPECT_FALSE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey()));
    map->handleWalkthrough();
    ASSERT_EQ(overlay->holes().size(), 1u);
    EXPECT_EQ(overlay->holes()[0].view, map->timeSlider());
    EXPECT_EQ(overlay->skipTutorialDelegate(), static_cast<SkipTutorialDelegate*>(map));
    EXPECT_EQ(overlay->helpLabel()->width(), 300);
    EXPECT_EQ(overlay->helpLabel()->height(), 190);

    // a new place arriving does not complete it either
    selectPlace(51.5074, -0.1278, "London", "Europe/London");
    EXPECT_FALSE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey()));

    map->timeSliderActionStarted();
    EXPECT_EQ(overlay->dimColor().alpha(), 0);
    map->timeSlider()->moveTo(map->timeSlider()->minute() + 30);
    EXPECT_TRUE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey()));
    map->timeSliderActionFinished();
    EXPECT_NEAR(overlay->dimColor().alphaF(), 0.8, 0.01);
    ASSERT_EQ(overlay->holes().size(), 2u);
    EXPECT_EQ(overlay->holes()[0].view, map->incrementDateButton());
    EXPECT_EQ(overlay->helpLabel()->height(), 215);

    UiHarness::tap(map->incrementDateButton());
    ASSERT_EQ(overlay->holes().size(), 1u);
    EXPECT_EQ(overlay->holes()[0].view, map->nowButton());
    UiHarness::tap(map->nowButton());
    EXPECT_FALSE(Walkthrough::isRunning());
}

// By keys alone: the slider's step done with an arrow hands the focus to the day buttons, Tab moves
// between them before the tutorial's Skip, and Tab then Return goes on to the "now" step.
TEST_F(MapScreenTest, TheTutorialsDayStepTakesTheFocusAndTabThenReturnDoesNotSkipIt) {
    CustomWalkthroughView::setAllWalkthroughFlags(false);
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRLocationWalkthroughCompleteKey(), true);
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    auto* overlay = new CustomWalkthroughView;
    showMap();
    Walkthrough::start(overlay);
    map->handleWalkthrough();
    UiHarness::settle();
    QApplication::setActiveWindow(mapWindow.get());
    ASSERT_EQ(QApplication::focusWidget(), map->timeSlider());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    UiHarness::settle();
    ASSERT_EQ(overlay->holes().size(), 2u); // the day step
    EXPECT_EQ(QApplication::focusWidget(), map->decrementDateButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), map->incrementDateButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    UiHarness::settle();
    ASSERT_TRUE(Walkthrough::isRunning());
    ASSERT_EQ(overlay->holes().size(), 1u);
    EXPECT_EQ(overlay->holes()[0].view, map->nowButton()); // the last step is seen
    EXPECT_EQ(QApplication::focusWidget(), map->nowButton());
}

TEST_F(MapScreenTest, SliderValuesBecomeClockTimes) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    showDay(2026, 6, 13, 9, 0);
    map->timeSlider()->moveTo(13 * 60 + 59);
    DateComponents c = map->cachedCalendar().components(map->selectedDate());
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.day, 13);
    map->timeSlider()->moveTo(24 * 60);
    c = map->cachedCalendar().components(map->selectedDate());
    EXPECT_EQ(c.day, 13); // the end is the drawn day's last minute
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
}

TEST_F(MapScreenTest, RiseAndSetBelongToTheShownDayFarAheadOfGmt) {
    // Tonga is 13 hours ahead of GMT: local noon is 23:00 GMT of the day before.
    selectPlace(-21.1394, -175.2049, "Nuku'alofa", "Pacific/Tongatapu");
    showMap();
    showDay(2026, 6, 13, 10, 0);
    const Calendar tonga(*TimeZone::named("Pacific/Tongatapu"));
    const Location place(-21.1394, -175.2049);
    const auto dayOf = [&](Instant day) {
        return SunObject().riseSetTimesForDate(day, place, DayOffsets::forZone(tonga.timeZone(), day));
    };
    const TRRiseSetTimes times = dayOf(eventDayInstant(2026, 6, 13));
    const TRRiseSetTimes dayBefore = dayOf(eventDayInstant(2026, 6, 12));
    ASSERT_TRUE(times.riseTime() && times.setTime());
    EXPECT_EQ(tonga.components(*times.riseTime()).day, 13);
    ASSERT_TRUE(dayBefore.riseTime());
    EXPECT_EQ(tonga.components(*dayBefore.riseTime()).day, 12);
    DateFormatter format(*TRDateFormatterProvider::preferredTimeFormatter(services->settings));
    format.setTimeZone(*TimeZone::named("Pacific/Tongatapu"));
    EXPECT_EQ(map->riseTimeLabel()->text().toStdString(), format.stringFromDate(*times.riseTime()));
    EXPECT_EQ(map->setTimeLabel()->text().toStdString(), format.stringFromDate(*times.setTime()));
}

// Kiritimati, 14 December, compass ring on: every hour label drawn stands under its own hour's dot
// (never pulled onto another's, which misreads the altitude), and labels that would meet are left out.
TEST_F(MapScreenTest, EachDrawnHourLabelBelongsToItsOwnDot) {
    selectPlace(1.87, -157.4, "Kiritimati", "Pacific/Kiritimati");
    showMap();
    showDay(2026, 12, 14, 12, 0);
    MapOverlayView* overlay = map->mapOverlayView();
    overlay->displaySwitches().setShows(DisplaySwitch::CompassRing, true);
    for (const QSize size : {QSize(390, 844), QSize(320, 568)}) {
        SCOPED_TRACE(size.width());
        mapWindow->resize(size);
        UiHarness::settle();
        overlay->grab();
        const auto& drawn = overlay->drawnHourLabels();
        // The dots drawn: the samples above the threshold (the hours among them carry labels).
        std::vector<std::pair<Instant, QPointF>> dots;
        std::size_t hours = 0;
        for (const TRARSkyObjectPosition& p : overlay->skyObjectPositions())
            if (p.coordinate() && p.coordinate()->altitude() * kDegreesPerRadian >= overlay->hValue()) {
                dots.emplace_back(p.time(), overlay->screenPositionForSkyObjectPosition(p));
                hours += p.isMajorPosition();
            }
        ASSERT_GE(hours, 10u);
        // Under a high sun an hour's dots stand closer than a label is wide: about every other hour
        // keeps its label at 390 points, every third at 320.
        ASSERT_GE(drawn.size(), hours / 3);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const QPointF anchor = drawn[i].rect.center() - QPointF(0, MapOverlayView::kHourLabelDrop);
            // The dot nearest the label's anchor is the dot of the label's own hour.
            const auto nearest = std::min_element(dots.begin(), dots.end(), [&](const auto& a, const auto& b) {
                return QLineF(a.second, anchor).length() < QLineF(b.second, anchor).length();
            });
            EXPECT_EQ(nearest->first, drawn[i].time) << drawn[i].text.toStdString();
            EXPECT_LT(QLineF(nearest->second, anchor).length(), 1.0) << drawn[i].text.toStdString();
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].rect.intersects(drawn[j].rect))
                    << drawn[i].text.toStdString() << " meets " << drawn[j].text.toStdString();
        }
    }
}

TEST_F(MapScreenTest, PolarNightShowsNoRiseOrSet) {
    selectPlace(78.2232, 15.6267, "Longyearbyen", "Arctic/Longyearbyen");
    showMap();
    showDay(2026, 12, 20, 12, 0);
    EXPECT_EQ(map->riseTimeLabel()->text(), QStringLiteral("- - -"));
    EXPECT_EQ(map->setTimeLabel()->text(), QStringLiteral("- - -"));
    EXPECT_GT(map->mapOverlayView()->angleAtRise(), 360);
    EXPECT_GT(map->mapOverlayView()->angleAtSet(), 360);
}

TEST_F(MapScreenTest, HeadingTurnsMapAndOverlayOnceWhileTracking) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    showDay(2026, 6, 13, 15, 0);
    const QPainterPath plain = map->mapOverlayView()->skyObjectPathSegmentOne().path;
    Heading heading;
    heading.trueHeading = 90;
    postHeading(heading);
    EXPECT_DOUBLE_EQ(map->mapView()->cameraHeading(), 0) << "not tracking yet";

    UiHarness::tap(map->rotationButton());
    EXPECT_TRUE(map->trackingDeviceRotation());
    EXPECT_DOUBLE_EQ(map->mapView()->cameraHeading(), 90);
    EXPECT_DOUBLE_EQ(map->mapOverlayView()->heading(), 90);
    postHeading(heading);
    map->updateUI(); // new paths while turned are built unturned and turned once
    const QPointF c = QRectF(map->mapOverlayView()->rect()).center();
    const QPainterPath& turned = map->mapOverlayView()->rotatedSkyObjectPathSegmentOne().path;
    ASSERT_EQ(turned.elementCount(), plain.elementCount());
    for (int i = 0; i < plain.elementCount(); ++i) {
        const QPointF p = QPointF(plain.elementAt(i)) - c;
        EXPECT_NEAR(turned.elementAt(i).x, c.x() + p.y(), 1e-6);
        EXPECT_NEAR(turned.elementAt(i).y, c.y() - p.x(), 1e-6);
    }
    UiHarness::tap(map->rotationButton());
    EXPECT_DOUBLE_EQ(map->mapView()->cameraHeading(), 0);
    EXPECT_DOUBLE_EQ(map->mapOverlayView()->heading(), 0);
}

// On a machine without a compass, the simulated compass turns with the simulated device as a real
// one turns with the phone: the map that turns with the heading follows the device.
TEST_F(MapScreenTest, TheSimulatedDeviceTurnsTheMapThroughItsCompass) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    UiHarness::tap(map->rotationButton());
    ASSERT_TRUE(map->trackingDeviceRotation());

    auto device = std::make_shared<SimulatedDevice>();
    device->setPose({30, 0, 0});
    SimulatedDevice::feedSimulatedCompass(device);
    qputenv("TARVO_LOCATION_DEVICE", "simulated");
    TRLocationManager simulated(LocationDevice::makeDefault(), &services->settings);
    qunsetenv("TARVO_LOCATION_DEVICE");
    simulated.startUpdatingLocation();
    EXPECT_TRUE(waitUntil([&] { return map->mapView()->cameraHeading() == 30; }));
    device->setPose({250, 10, 0}); // turned and raised: the heading is where the camera faces
    EXPECT_TRUE(waitUntil([&] { return map->mapView()->cameraHeading() == 250; }));
    EXPECT_DOUBLE_EQ(map->mapOverlayView()->heading(), 250);
    SimulatedDevice::feedSimulatedCompass(nullptr);
}

// Offline, the notice stands where it hides nothing of the drawing over the map: the phone's bottom
// below the ring, a low window's corner beside it, and in a maximised window, where the ring fills
// the map's height, the bottom the ring leaves to it.
TEST_F(MapScreenTest, TheOfflineNoticeHidesNothingOfTheDrawing) {
    quint16 deadPort = 0; // a tile server that cannot be reached
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        deadPort = closed.serverPort();
    }
    services->standard.setString(TRMapTileURLTemplatePreferenceKey,
                                 QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(deadPort).toStdString());
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    showDay(2026, 6, 13, 15, 0);
    for (const QSize size : {QSize(390, 844), QSize(760, 540), QSize(1280, 1005)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        mapWindow->resize(size);
        UiHarness::settle();
        MapView* view = map->mapView();
        ASSERT_TRUE(waitUntil([&] {
            UiHarness::render(mapWindow.get());
            return !view->noticeText().isEmpty() && !view->lastNoticeRect().isEmpty();
        }));
        const QRectF notice = view->lastNoticeRect();
        ASSERT_FALSE(notice.isEmpty());
        EXPECT_TRUE(QRectF(view->rect()).contains(notice));
        EXPECT_FALSE(map->mapOverlayView()->drawsWithin(notice));
        // the drawing's ring as the overlay draws it: its band reaches 30 points past the horizon
        const QRectF area(map->mapOverlayView()->rect());
        const double reach = map->mapOverlayView()->radiusOf(area) + 30;
        const QPointF c = area.center();
        for (const QPointF corner :
             {notice.topLeft(), notice.topRight(), notice.bottomLeft(), notice.bottomRight(),
              QPointF(notice.center().x(), notice.top()), QPointF(notice.center().x(), notice.bottom())})
            EXPECT_GE(std::hypot(corner.x() - c.x(), corner.y() - c.y()), reach - 1);
    }
}

TEST_F(MapScreenTest, SettingsSwitchesStoreTheirPreferenceAndTheMapFollows) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    UiHarness::tap(map->settingsButton());
    auto* settings = qobject_cast<MapSettingsViewController*>(map->presentedViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->compassRingSwitch()->isOn());
    UiHarness::tap(settings->compassRingSwitch());
    EXPECT_FALSE(services->settings.mapShouldShowCompassRing());
    EXPECT_TRUE(logged("map_view_disabled_compass_ring"));
    EXPECT_FALSE(map->mapOverlayView()->displaySwitches().shows(DisplaySwitch::CompassRing));
    EXPECT_EQ(&map->mapOverlayView()->displaySwitches(), map->displaySwitches().get()); // one object, no copy

    const bool legendShown = !map->legendView()->isHidden();
    UiHarness::tap(settings->legendSwitch());
    EXPECT_EQ(map->legendView()->isHidden(), legendShown);
    UiHarness::tap(settings->equinoxPathSwitch());
    EXPECT_TRUE(logged("map_view_disabled_equinox"));
    EXPECT_FALSE(map->mapOverlayView()->displaySwitches().shows(DisplaySwitch::EquinoxPath));

    UiHarness::tap(settings->doneButton());
    UiHarness::settle();
    EXPECT_EQ(map->presentedViewController(), nullptr);

    // a tile server chosen in the map settings is used at once
    EXPECT_EQ(map->mapView()->tileSource(), nullptr);
    maptest::TileServer server;
    services->standard.setString(TRMapTileURLTemplatePreferenceKey, server.urlTemplate().toStdString());
    ASSERT_TRUE(waitUntil([&] { return map->mapView()->tileSource() != nullptr; }));
    EXPECT_NE(dynamic_cast<NetworkTileSource*>(map->mapView()->tileSource()), nullptr);
}

TEST_F(MapScreenTest, SunMoonSwitchAndDayButtons) {
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    showMap();
    showDay(2026, 6, 13, 15, 30);
    UiHarness::tap(map->sunMoonSwitch());
    EXPECT_EQ(map->skyObjectType(), SkyObjectTypeMoon);
    EXPECT_EQ(map->mapOverlayView()->skyObjectType(), SkyObjectTypeMoon);
    EXPECT_EQ(map->selectedDateLegendSwatch()->palette().color(QPalette::Window), QColor(0xBE, 0xBE, 0xBE));
    EXPECT_TRUE(logged("Switched_to_moon_view"));

    UiHarness::tap(map->incrementDateButton());
    DateComponents c = map->cachedCalendar().components(map->selectedDate());
    EXPECT_EQ(c.day, 14);
    EXPECT_EQ(c.hour, 15);
    EXPECT_EQ(c.minute, 30);
    EXPECT_FALSE(CustomWalkthroughView::isComplete(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey()) ==
                 false);

    // the date button opens the day picker, full screen, on the shown instant
    UiHarness::tap(map->selectedDateButton());
    UiHarness::settle();
    auto* picker = qobject_cast<DateSelectionViewController*>(map->presentedViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    EXPECT_EQ(picker->currentDate(), std::optional<Instant>(map->selectedDate()));
    EXPECT_TRUE(logged("Opened_date_selector"));
    map->dismissViewControllerAnimated(false);
    UiHarness::settle();

    // a day from the picker keeps the hour and minute
    map->dateSelectionViewController(nullptr, map->cachedCalendar().dateFromComponents({2026, 3, 2, 0, 0, 0}));
    c = map->cachedCalendar().components(map->selectedDate());
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 2);
    EXPECT_EQ(c.hour, 15);
    EXPECT_EQ(c.minute, 30);

    // no ephemeris pages registered: the button logs its event and presents nothing
    UiHarness::tap(map->detailsButton());
    EXPECT_TRUE(logged("detailed_ephemeris_opened"));
}

// The slider dragged to a clock time (the value a drag there sets).
void dragSliderTo(TimeOfDaySlider* slider, int hour, int minute) { slider->moveTo(hour * 60 + minute); }

TEST_F(MapScreenTest, SliderMinutesAreKeptAndItsEndStaysOnTheDrawnDay) {
    selectPlace(60.1699, 24.9384, "Helsinki", "Europe/Helsinki");
    showMap();
    const Calendar helsinki(*TimeZone::named("Europe/Helsinki"));
    const DateComponents drawn = helsinki.components(map->selectedDate());
    const QString dateTitle = map->selectedDateButton()->currentTitle();
    auto shown = [&] { return helsinki.components(map->selectedDate()); };
    for (const auto& t : slidercases::kMinutes) {
        dragSliderTo(map->timeSlider(), t.hour, t.minute);
        EXPECT_EQ(shown().hour * 60 + shown().minute, t.hour * 60 + t.minute) << t.hour << ":" << t.minute;
        EXPECT_FALSE(map->followsCurrentTime());
        // another place in the same zone reads the slider again: still the same minute
        selectPlace(60.2 + t.minute / 1000.0, 24.9, "Helsinki", "Europe/Helsinki");
        EXPECT_EQ(shown().hour * 60 + shown().minute, t.hour * 60 + t.minute) << t.hour << ":" << t.minute;
        EXPECT_EQ(shown().day, drawn.day);
    }
    // to the end (24:00) and back: the day stays the drawn one
    map->timeSlider()->setFocus();
    QTest::keyClick(map->timeSlider(), Qt::Key_End);
    EXPECT_EQ(map->timeSlider()->minute(), TimeOfDaySlider::kDayEnd);
    EXPECT_EQ(shown().day, drawn.day);
    EXPECT_EQ(shown().hour * 60 + shown().minute, 23 * 60 + 59);
    EXPECT_EQ(map->selectedDateButton()->currentTitle(), dateTitle);
    dragSliderTo(map->timeSlider(), 13, 59);
    EXPECT_EQ(shown().day, drawn.day);
    EXPECT_EQ(shown().month, drawn.month);
    EXPECT_EQ(shown().hour * 60 + shown().minute, 13 * 60 + 59);
    EXPECT_EQ(helsinki.components(map->mapOverlayView()->skyObjectPositions().front().time()).day, drawn.day);
}

// The one rule every time screen keeps when the place changes, through the map's own controls.
TEST_F(MapScreenTest, APlaceChangeKeepsTheDaysSteppedWhileFollowingElseTheDateAndClockTime) {
    const Instant now = Calendar(*TimeZone::named("UTC")).dateFromComponents({2026, 12, 14, 19, 59, 0});
    ScreenClock::setSource([now] { return now; });
    struct Restore {
        ~Restore() { ScreenClock::setSource({}); }
    } restore;
    selectPlace(64.18, -51.72, "Nuuk", "America/Nuuk");
    showMap();
    test::expectOnePlaceChangeRule(*map->timePanel(), now, [this](const char* zone, double latitude, double longitude) {
        selectPlace(latitude, longitude, zone, zone);
    });
}

TEST_F(MapScreenTest, AnArrivingAddressBringsItsZoneToEveryTimeShown) {
    locationtest::HeldGeocoding geocoding;
    selectPlace(60.1699, 24.9384, "Helsinki", "Europe/Helsinki");
    showMap();
    ASSERT_TRUE(map->followsCurrentTime());
    const Instant shownInstant = map->selectedDate();
    DateFormatter format(*TRDateFormatterProvider::preferredTimeFormatter(services->settings));
    auto expectZone = [&](const char* zone, const Location& place) {
        SCOPED_TRACE(zone);
        const Calendar calendar(*TimeZone::named(zone));
        format.setTimeZone(*TimeZone::named(zone));
        const DateComponents day = calendar.components(map->selectedDate());
        const Instant shownDay = eventDayInstant(day.year, day.month, day.day);
        const TRRiseSetTimes times =
            SunObject().riseSetTimesForDate(shownDay, place, DayOffsets::forZone(calendar.timeZone(), shownDay));
        EXPECT_EQ(map->riseTimeLabel()->text().toStdString(),
                  times.riseTime() ? format.stringFromDate(*times.riseTime()) : std::string("- - -"));
        EXPECT_EQ(map->setTimeLabel()->text().toStdString(),
                  times.setTime() ? format.stringFromDate(*times.setTime()) : std::string("- - -"));
        EXPECT_EQ(map->selectedTimeLabel()->text().toStdString(), format.stringFromDate(map->selectedDate()));
        const DateComponents clock = calendar.components(map->selectedDate());
        EXPECT_EQ(map->timeSlider()->minute(), clock.hour * 60 + clock.minute);
        // every path runs from that zone's midnight
        for (const auto* path :
             {&map->mapOverlayView()->skyObjectPositions(), &map->mapOverlayView()->equinoxPathPositions(),
              &map->mapOverlayView()->summerSolsticePathPositions(),
              &map->mapOverlayView()->winterSolsticePathPositions()}) {
            ASSERT_FALSE(path->empty());
            EXPECT_EQ(calendar.components(path->front().time()).hour, 0);
        }
    };

    // panned west: the place under the centre has no address yet, then its address (Sweden) arrives
    MapView* view = map->mapView();
    const QPoint start = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(view, start + QPoint(60, 0));
    QTest::mouseMove(view, start + QPoint(120, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + QPoint(120, 0));
    UiHarness::settle();
    const auto panned = manager().selectedLocation();
    ASSERT_EQ(panned->placemarkStatus(), TRPlacemarkStatusPending);
    ASSERT_TRUE(waitUntil([&] { return geocoding.pending() > 0; }));
    const Location fix = panned->clLocation();
    geocoding.answerNext(placemark(fix.latitude(), fix.longitude(), "Stockholm", "Europe/Stockholm"));
    ASSERT_TRUE(waitUntil([&] { return panned->placemarkStatus() == TRPlacemarkStatusFound; }));
    // following now: the new place's now (the clock moved on a little meanwhile)
    const double movedOn = map->selectedDate().secondsSince1970() - shownInstant.secondsSince1970();
    EXPECT_GE(movedOn, 0.0);
    EXPECT_LT(movedOn, 30.0);
    expectZone("Europe/Stockholm", fix);

    // Sydney chosen: rise, set, hour and season paths are Sydney's
    selectPlace(-33.8688, 151.2093, "Sydney", "Australia/Sydney");
    expectZone("Australia/Sydney", Location(-33.8688, 151.2093));
    // a planned time keeps its clock reading when Reykjavik is chosen next
    dragSliderTo(map->timeSlider(), 9, 15);
    selectPlace(64.1466, -21.9426, "Reykjavik", "Atlantic/Reykjavik");
    expectZone("Atlantic/Reykjavik", Location(64.1466, -21.9426));
    const DateComponents reykjavik = Calendar(*TimeZone::named("Atlantic/Reykjavik")).components(map->selectedDate());
    EXPECT_EQ(reykjavik.hour * 60 + reykjavik.minute, 9 * 60 + 15);
}

// Pictures of the screen for a city: the sun's path, rise and set lines and the compass ring, north
// up and turned to face east, on the basemap and on tiles of a loopback tile server.
TEST_F(MapScreenTest, Grabs) {
    maptest::TileServer server;
    struct Shot {
        const char* file;
        bool tiles;
        double heading;
        double zoom;
    };
    const Shot shots[] = {
        {"map-basemap-heading0.png", false, 0, 0}, {"map-basemap-heading90.png", false, 90, 0},
        {"map-basemap-region.png", false, 0, 5},   {"map-tiles-heading0.png", true, 0, 0},
        {"map-tiles-heading90.png", true, 90, 0},  {"map-offline.png", false, 0, 0},
    };
    quint16 deadPort = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        deadPort = closed.serverPort();
    }
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        const bool offline = QByteArray(shot.file).contains("offline"); // a tile server that cannot be reached
        services->standard.setString(
            TRMapTileURLTemplatePreferenceKey,
            shot.tiles ? server.urlTemplate().toStdString()
            : offline  ? QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(deadPort).toStdString()
                       : "");
        selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
        showMap();
        showDay(2026, 6, 13, 15, 0);
        if (shot.zoom > 0)
            map->mapView()->setZoomLevel(shot.zoom);
        if (shot.heading != 0) {
            Heading heading;
            heading.trueHeading = shot.heading;
            postHeading(heading);
            map->setTrackingDeviceRotation(true);
        }
        ASSERT_TRUE(waitUntil([&] {
            UiHarness::render(mapWindow.get());
            return map->mapView()->lastFrame().loadingTiles == 0;
        }));
        if (shot.tiles)
            EXPECT_GT(map->mapView()->lastFrame().rasterTiles, 0);
        else
            EXPECT_GT(map->mapView()->lastFrame().vectorTiles, 0);
        EXPECT_EQ(map->mapView()->noticeText().isEmpty(), !offline);
        EXPECT_TRUE(
            UiHarness::grab(mapWindow.get(), UiHarness::grabDirectory() + QLatin1Char('/') + QLatin1String(shot.file)));
        mapWindow.reset();
        UiHarness::settle();
    }

    // a small window, and the settings popup over the map
    services->standard.setString(TRMapTileURLTemplatePreferenceKey, "");
    selectPlace(48.8566, 2.3522, "Paris", "Europe/Paris");
    map = new MapViewController;
    mapWindow = UiHarness::showInWindow(map, QSize(320, 568));
    UiHarness::settle();
    showDay(2026, 6, 13, 15, 0);
    EXPECT_TRUE(UiHarness::grab(mapWindow.get(), UiHarness::grabDirectory() + QStringLiteral("/map-small.png")));
    UiHarness::tap(map->settingsButton());
    UiHarness::settle();
    EXPECT_TRUE(UiHarness::grab(mapWindow.get(), UiHarness::grabDirectory() + QStringLiteral("/map-settings.png")));
}

} // namespace
} // namespace tarvo
