// The camera view: day path samples and markers, who recomputes what, the frame loop and the arrow.
#include "CameraTestSupport.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "camera/MoonLabelView.h"
#include "camera/SunLabelView.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/system/LocationProvider.h"
#include "services/TRLocationManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/FirstFrame.h"
#include <QPainter>
#include <QTest>
#include "platform/ui/UiHarness.h"
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::at;
using test::CameraRig;
using test::placeIn;
using test::ScriptedBody;

// Azimuth turns with the time of day, altitude fixed: easy to tell samples apart.
std::shared_ptr<ScriptedBody> clockBody(SkyObjectType kind = SkyObjectTypeSun) {
    return std::make_shared<ScriptedBody>(
        [](Instant t) {
            return HorizontalCoordinate(20 * kRadiansPerDegree,
                                        std::fmod(t.secondsSince1970() / 86400.0, 1.0) * 2 * M_PI);
        },
        kind);
}

TEST(ARViewDayPath, SamplesFallOnThePlacesWholeAndHalfHours) {
    struct Case {
        const char* zone;
        int y, m, d;
        int skippedHour; // a local hour that does not exist that day (-1: none)
    };
    const Case cases[] = {
        {"Asia/Tokyo", 2024, 7, 1, -1},
        {"America/New_York", 2024, 3, 10, 2}, // clocks go from 02:00 to 03:00
        {"Australia/Adelaide", 2024, 10, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        CameraRig rig;
        ARView& view = *rig.view;
        auto body = clockBody();
        view.setSkyObject(body);
        view.setSelectedLocation(placeIn(c.zone, 10, 10));
        view.setDate(at(c.zone, c.y, c.m, c.d, 15, 20));

        const auto& path = view.arDrawingView()->skyObjectPositions();
        ASSERT_EQ(path.size(), 49u);
        const Calendar local(*TimeZone::named(c.zone));
        for (std::size_t i = 0; i < 48; ++i) {
            const DateComponents comps = local.components(path[i].time());
            const int hour = static_cast<int>(i / 2);
            EXPECT_EQ(comps.day, c.d) << i;
            EXPECT_EQ(comps.hour, hour == c.skippedHour ? hour + 1 : hour) << i;
            EXPECT_EQ(comps.minute, i % 2 == 0 ? 0 : 30) << i;
            EXPECT_EQ(path[i].isMajorPosition(), i % 2 == 0) << i;
            EXPECT_EQ(path[i].coordinate(), body->horizontalCoordinatesForTime(path[i].time(), Location()));
        }
        // 24:00 is the next day's midnight and carries no mark
        const DateComponents last = local.components(path[48].time());
        EXPECT_EQ(last.hour, 0);
        EXPECT_EQ(last.minute, 0);
        EXPECT_NE(last.day, c.d);
        EXPECT_FALSE(path[48].isMajorPosition());

        // 24 hour markers (30 x 30) then 24 half-hour dots (10 x 10), all in the place's zone
        const auto& views = view.skyObjectViews();
        ASSERT_EQ(views.size(), 48u);
        for (std::size_t i = 0; i < 48; ++i) {
            EXPECT_EQ(views[i]->size(), i < 24 ? QSizeF(30, 30) : QSizeF(10, 10));
            EXPECT_EQ(views[i]->coord(), path[i < 24 ? 2 * i : 2 * (i - 24) + 1].coordinate());
            ASSERT_TRUE(views[i]->timeZone());
            EXPECT_EQ(views[i]->timeZone()->identifier(), c.zone);
        }
        EXPECT_EQ(view.arDrawingView()->skyObjectLabels().size(), 24u);
    }
}

TEST(ARViewDayPath, AnAddressArrivingLaterMovesThePathToThePlacesZone) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.setSkyObject(clockBody());
    view.setDate(at("UTC", 2024, 3, 10, 12));
    view.setSelectedLocation(placeIn("UTC", 0, 1)); // leaves the sample calendar in UTC

    auto place = placeIn("America/New_York", 40.7, -74.0);
    place->setPlacemarkStatus(TRPlacemarkStatusPending);
    view.setSelectedLocation(place);
    const Calendar utc(*TimeZone::named("UTC"));
    EXPECT_EQ(utc.components(view.arDrawingView()->skyObjectPositions()[10].time()).hour, 5);
    EXPECT_FALSE(view.skyObjectViews()[0]->timeZone());

    place->setPlacemarkStatus(TRPlacemarkStatusFailed); // no recomputation
    EXPECT_EQ(utc.components(view.arDrawingView()->skyObjectPositions()[10].time()).hour, 5);

    place->setPlacemarkStatus(TRPlacemarkStatusFound);
    view.setPlaceTimeZone(*place->addressTimeZone()); // as its screen hands it, following the place
    const Calendar newYork(*TimeZone::named("America/New_York"));
    const auto& path = view.arDrawingView()->skyObjectPositions();
    EXPECT_EQ(newYork.components(path[10].time()).hour, 5);
    EXPECT_EQ(newYork.components(path[10].time()).day, 10);
    EXPECT_EQ(view.skyObjectViews()[0]->timeZone()->identifier(), "America/New_York");
    EXPECT_EQ(view.arDrawingView()->equinoxSkyObjectPositions().size(), 49u);

    // the view watches no place itself
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    auto* body = static_cast<ScriptedBody*>(view.skyObject().get());
    const int calls = body->calls;
    place->setPlacemarkStatus(TRPlacemarkStatusFound);
    EXPECT_EQ(body->calls, calls);
}

TEST(ARViewDayPath, TheMoonHasNoSeasonPaths) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.setSelectedLocation(placeIn("Europe/Helsinki", 60.17, 24.94));
    view.setDate(at("Europe/Helsinki", 2024, 5, 2, 12));
    view.setSkyObject(std::make_shared<SunObject>());
    ARDrawingView& overlay = *view.arDrawingView();
    EXPECT_EQ(overlay.equinoxSkyObjectPositions().size(), 49u);
    EXPECT_EQ(overlay.summerSolsticeSkyObjectPositions().size(), 49u);
    EXPECT_EQ(overlay.winterSolsticeSkyObjectPositions().size(), 49u);
    EXPECT_EQ(overlay.equinoxLabels().size(), 24u);
    // the equinox path is the day of the March equinox in the place's zone
    const Calendar local(*TimeZone::named("Europe/Helsinki"));
    const DateComponents eq = local.components(overlay.equinoxSkyObjectPositions()[0].time());
    EXPECT_EQ(eq.month, 3);
    EXPECT_EQ(eq.day, 20);

    view.setSkyObject(std::make_shared<MoonObject>());
    EXPECT_TRUE(overlay.equinoxSkyObjectPositions().empty());
    EXPECT_TRUE(overlay.summerSolsticeSkyObjectPositions().empty());
    EXPECT_TRUE(overlay.winterSolsticeSkyObjectPositions().empty());
    EXPECT_TRUE(overlay.equinoxLabels().empty());
    EXPECT_EQ(overlay.skyObjectPositions().size(), 49u);
    EXPECT_EQ(overlay.skyObjectType(), SkyObjectTypeMoon);
    EXPECT_EQ(overlay.skyObjectPath().pathColor().rgb(), QColor(0xBE, 0xBE, 0xBE).rgb());
    ASSERT_TRUE(dynamic_cast<MoonLabelView*>(view.skyObjectViews()[0].get()));
    // a new day does not bring them back for the moon
    view.setDate(at("Europe/Helsinki", 2024, 6, 2, 12));
    EXPECT_TRUE(overlay.equinoxSkyObjectPositions().empty());
}

TEST(ARViewDayPath, MovingTheSelectedInstantMovesOnlyTheSelectedMarkerAndItsFoot) {
    CameraRig rig;
    ARView& view = *rig.view;
    auto body = clockBody();
    view.setSkyObject(body);
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    ASSERT_EQ(view.selectedPositionTime(), view.date()); // taken from the day at first

    const auto views = view.skyObjectViews();
    const auto path = view.arDrawingView()->skyObjectPositions();
    const auto selected = view.currentSkyObjectView();
    const auto foot = view.currentSkyObjectHorizonProjection();
    ASSERT_TRUE(selected && foot);
    EXPECT_EQ(selected->size(), QSizeF(60, 60));
    const int calls = body->calls;

    const Instant later = at("UTC", 2024, 6, 1, 17, 45);
    test::selectTime(view, later);
    EXPECT_EQ(body->calls, calls + 1);
    EXPECT_EQ(view.skyObjectViews(), views);
    EXPECT_EQ(view.arDrawingView()->skyObjectPositions(), path);
    EXPECT_EQ(view.currentSkyObjectView(), selected);
    EXPECT_EQ(view.currentSkyObjectHorizonProjection(), foot);
    const auto c = body->horizontalCoordinatesForTime(later, Location());
    EXPECT_EQ(view.currentSkyObjectPosition(), c);
    EXPECT_EQ(selected->coord(), c);
    EXPECT_EQ(foot->coord(), HorizontalCoordinate(0.0, c->azimuth()));

    // stacking: the foot below the arrow background, the selected marker on top
    const ARMarkerLayer& layer = *view.markerLayer();
    EXPECT_EQ(layer.indexOf(foot.get()) + 1, layer.indexOf(view.arrowBackground().get()));
    EXPECT_EQ(layer.indexOf(selected.get()), static_cast<int>(layer.subviews().size()) - 1);

    // a new day or body makes the selected marker anew
    view.setDate(at("UTC", 2024, 6, 2, 9));
    EXPECT_NE(view.currentSkyObjectView(), selected);
    EXPECT_FALSE(layer.contains(selected.get()));
    EXPECT_FALSE(layer.contains(views[0].get()));
}

TEST(ARViewDayPath, LocationFailureRemovesTheMarkersButKeepsThePath) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.setSkyObject(clockBody());
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    const auto marker = view.skyObjectViews().front();
    view.locationDidFail();
    EXPECT_TRUE(view.skyObjectViews().empty());
    EXPECT_FALSE(view.markerLayer()->contains(marker.get()));
    EXPECT_EQ(view.arDrawingView()->skyObjectPositions().size(), 49u);
    EXPECT_TRUE(view.currentSkyObjectView());
}

TEST(ARViewDayPath, NothingIsComputedWithoutBodyDayAndPlace) {
    CameraRig rig;
    ARView& view = *rig.view;
    auto body = clockBody();
    view.setSkyObject(body);
    view.setDate(at("UTC", 2024, 6, 1, 9));
    EXPECT_EQ(body->calls, 0);
    EXPECT_TRUE(view.skyObjectViews().empty());
    view.setSelectedLocation(nullptr);
    EXPECT_EQ(body->calls, 0);
    // a body without positions gives samples without coordinates and markers that stay hidden
    auto nowhere = std::make_shared<ScriptedBody>([](Instant) { return std::nullopt; });
    view.setSkyObject(nowhere);
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    EXPECT_EQ(view.arDrawingView()->skyObjectPositions().size(), 49u);
    view.setInForeground(true);
    rig.frameAt({0, 0, 0});
    for (const auto& v : view.skyObjectViews())
        EXPECT_TRUE(v->isHidden());
    EXPECT_TRUE(view.arrowView()->isHidden());
}

// ---------------------------------------------------------------------------------------------
// No camera

// The view owns no device: started, drawn and painted onto an image, it never asks for a camera.
TEST(ARViewWithoutCamera, StartsAndPaintsOntoAnImageWithoutAskingForACamera) {
    struct CountingProvider : CaptureDeviceProvider {
        int asked = 0;
        std::vector<CaptureDevicePtr> devices() override {
            ++asked;
            return {};
        }
    };
    auto provider = std::make_shared<CountingProvider>();
    CaptureDeviceProvider::setShared(provider);
    {
        CameraRig rig;
        ARView& view = *rig.view;
        const QPointF ahead(195, 300);
        view.setSkyObject(std::make_shared<ScriptedBody>([&](Instant) { return test::coordinateAt(ahead); }));
        view.setSelectedLocation(placeIn("UTC", 0, 1));
        view.setDate(at("UTC", 2024, 6, 1, 9));
        test::selectTime(view, at("UTC", 2024, 6, 1, 9));
        view.setInForeground(true);
        view.start();
        rig.frameAt({0, 0, 0});
        UiHarness::settle();
        EXPECT_EQ(view.captureView()->session(), nullptr);

        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        EXPECT_GT(image.pixelColor(ahead.toPoint()).alpha(), 0); // the markers stand there
        EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);            // and no picture lies beneath
        view.stop();
    }
    EXPECT_EQ(provider->asked, 0);
    CaptureDeviceProvider::setShared(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The frame loop

TEST(ARViewFrames, MarkersFollowTheAttitudeAndTheCalibrationOffset) {
    CameraRig rig;
    ARView& view = *rig.view;
    // every sample due east at 10 degrees
    view.setSkyObject(
        std::make_shared<ScriptedBody>([](Instant) { return HorizontalCoordinate(10 * kRadiansPerDegree, M_PI / 2); }));
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    test::selectTime(view, at("UTC", 2024, 6, 1, 9)); // as the screen hands it

    // not in the foreground: the frame step does nothing
    rig.frameAt({90, 10, 0});
    EXPECT_EQ(view.projectionCameraTransform(), kARZeroMatrix);
    EXPECT_TRUE(view.skyObjectViews()[0]->isHidden());

    view.setInForeground(true);
    rig.frameAt({90, 10, 0});
    EXPECT_EQ(view.arDrawingView()->projectionCameraTransform(), view.projectionCameraTransform());
    const auto& marker = view.skyObjectViews()[0];
    EXPECT_FALSE(marker->isHidden());
    EXPECT_NEAR(marker->center().x(), 195, 1e-6);
    EXPECT_NEAR(marker->center().y(), 422, 1e-6);
    EXPECT_NEAR(marker->rotation(), 0, 1e-12);
    EXPECT_FALSE(view.currentSkyObjectView()->isHidden());
    EXPECT_GT(view.currentSkyObjectHorizonProjection()->center().y(), marker->center().y());

    // a calibration offset moves the markers but not the overlay
    view.setAzimuthOffset(-5 * kRadiansPerDegree);
    rig.frameAt({90, 10, 0});
    EXPECT_LT(marker->center().x(), 195 - 10);
    EXPECT_NEAR(
        view.arDrawingView()
            ->getViewLocationOfHorizontalCoordinate(HorizontalCoordinate(10 * kRadiansPerDegree, M_PI / 2), false)
            .x(),
        195, 1e-6);

    // turned a quarter clockwise: the markers turn a quarter the other way
    view.setAzimuthOffset(0);
    rig.frameAt({90, 10, 90});
    EXPECT_NEAR(marker->rotation(), -M_PI / 2, 1e-9);
    EXPECT_NEAR(view.arDrawingView()->labelRotation(), -M_PI / 2, 1e-6);
}

// A still device lets the frame loop sleep (its link leaves the frame clock); a movement or a
// change of what the frame shows wakes it for the frame that shows it.
TEST(ARViewFrames, AStillDeviceLetsTheFrameLoopSleepUntilItMovesOrTheViewChanges) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.setInForeground(true);
    view.start();
    rig.clock->step(3);
    ASSERT_NE(view.displayLink(), nullptr);
    EXPECT_TRUE(view.displayLink()->isPaused());
    const long long ticks = view.displayLink()->framesDelivered();
    const int drawn = view.framesDrawn();
    rig.clock->step(30);
    EXPECT_EQ(view.displayLink()->framesDelivered(), ticks);

    rig.device->setPose({30, 0, 0});
    EXPECT_FALSE(view.displayLink()->isPaused());
    rig.clock->step(1);
    EXPECT_EQ(view.framesDrawn(), drawn + 1);
    ARMatrix4 expected;
    matrixFromRotationMatrix(expected, attitudeForPose({30, 0, 0}));
    EXPECT_EQ(view.cameraTransform(), expected);
    rig.clock->step(1);
    EXPECT_TRUE(view.displayLink()->isPaused());

    view.setNeedsFrame();
    EXPECT_FALSE(view.displayLink()->isPaused());
    rig.clock->step(2);
    EXPECT_EQ(view.framesDrawn(), drawn + 2);
    EXPECT_TRUE(view.displayLink()->isPaused());

    // A moving device never lets it sleep.
    rig.device->setTimeline([](double t) { return DevicePose{10 * t, 0, 0}; });
    rig.clock->step(5);
    EXPECT_FALSE(view.displayLink()->isPaused());
    EXPECT_EQ(view.framesDrawn(), drawn + 7);
}

TEST(ARViewFrames, HeadingLossStopsTheFrameLoopAndAValidHeadingRestartsIt) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.start();
    ASSERT_TRUE(view.displayLink());
    auto heading = [&view](double trueHeading) {
        Heading h;
        h.magneticHeading = 12;
        h.trueHeading = trueHeading;
        view.headingDidChange(h);
    };
    heading(-1);
    EXPECT_EQ(view.displayLink(), nullptr);
    rig.device->setPose({30, 0, 0});
    rig.clock->step(3);
    EXPECT_EQ(view.cameraTransform(), kARZeroMatrix); // no ticks while stopped

    heading(45);
    ASSERT_NE(view.displayLink(), nullptr);
    DisplayLink* link = view.displayLink();
    heading(46); // a running loop is kept, never doubled
    EXPECT_EQ(view.displayLink(), link);
    rig.clock->step(2);
    EXPECT_EQ(link->framesDelivered(), 2);
    ARMatrix4 expected;
    matrixFromRotationMatrix(expected, attitudeForPose({30, 0, 0}));
    EXPECT_EQ(view.cameraTransform(), expected);

    // once stopped, headings do not bring the loop back
    view.stop();
    heading(50);
    EXPECT_EQ(view.displayLink(), nullptr);
    EXPECT_EQ(view.motionManager(), nullptr);
    EXPECT_EQ(view.arDrawingView()->motionManager(), nullptr);
}

// The arrow appears when no marker is more than 20 points inside every edge and goes again only
// once one is more than 40 points inside.
TEST(ARViewFrames, ArrowHysteresis) {
    struct Case {
        bool arrowShownBefore;
        double inset; // the nearest marker's distance inside the left edge; < 0 for none on screen
        bool arrowShownAfter;
    };
    const Case cases[] = {
        {false, -1, true}, {false, 10, true}, {false, 20, true}, {false, 21, false}, {false, 30, false},
        {true, 30, true},  {true, 40, true},  {true, 41, false}, {true, 100, false}, {true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrowShownBefore << " inset " << c.inset);
        CameraRig rig;
        ARView& view = *rig.view;
        HorizontalCoordinate target(0, M_PI); // due south: behind the camera
        view.setSkyObject(std::make_shared<ScriptedBody>([&target](Instant) { return target; }));
        view.setSelectedLocation(placeIn("UTC", 0, 1));
        view.setDate(at("UTC", 2024, 6, 1, 9));
        test::selectTime(view, at("UTC", 2024, 6, 1, 9)); // as the screen hands it
        view.setInForeground(true);

        rig.frameAt({0, 0, 0});
        ASSERT_FALSE(view.arrowView()->isHidden()); // everything behind: the arrow shows
        if (!c.arrowShownBefore) {
            view.hideArrow();
            ASSERT_TRUE(view.arrowView()->isHidden());
        }
        if (c.inset >= 0) {
            // one marker moved on screen, level with the middle, `inset` points from the left edge
            view.skyObjectViews()[3]->setCoord(test::coordinateAt(QPointF(c.inset, 422)));
            view.setNeedsFrame(); // changed behind the view's back: the device has not moved
        }
        rig.frameAt({0, 0, 0});
        EXPECT_EQ(!view.arrowView()->isHidden(), c.arrowShownAfter);
    }
}

// A device lying still costs no frame: ticks that find the same pose, time and settings draw
// nothing; a move, a new time or a switched path each draw one frame again.
TEST(ARViewFrames, OnlyAChangeDrawsAFrame) {
    CameraRig rig;
    ARView& view = *rig.view;
    view.setSkyObject(std::make_shared<SunObject>());
    view.setSelectedLocation(placeIn("UTC", 51.5, 0));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    view.setInForeground(true);
    rig.frameAt({120, 10, 0});
    const int drawn = view.framesDrawn();
    EXPECT_GE(drawn, 1);
    rig.clock->step(5);
    EXPECT_EQ(view.framesDrawn(), drawn) << "a still device drew frames";

    rig.frameAt({121, 10, 0});
    EXPECT_EQ(view.framesDrawn(), drawn + 1);
    test::selectTime(view, at("UTC", 2024, 6, 1, 12));
    rig.clock->step(3);
    EXPECT_EQ(view.framesDrawn(), drawn + 2);
    view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    rig.clock->step(3);
    EXPECT_EQ(view.framesDrawn(), drawn + 3);
}

TEST(ARViewFrames, ArrowPointsTowardTheBodyAlsoBehindTheCamera) {
    CameraRig rig;
    ARView& view = *rig.view;
    HorizontalCoordinate target(5 * kRadiansPerDegree,
                                60 * kRadiansPerDegree); // behind a camera facing north-west, on its right
    view.setSkyObject(std::make_shared<ScriptedBody>([&target](Instant) { return target; }));
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    test::selectTime(view, at("UTC", 2024, 6, 1, 9)); // as the screen hands it
    view.setInForeground(true);
    rig.frameAt({300, 0, 0});
    ASSERT_FALSE(view.arrowView()->isHidden());
    EXPECT_EQ(view.arrowView()->size(), QSizeF(100, 35));
    EXPECT_EQ(view.arrowBackground()->frame(), QRectF(195 - 52.5, std::min(0.67 * 844, 844 - 72.5) - 52.5, 105, 105));
    // the arrow points right
    const double angle = view.arrowView()->rotation();
    EXPECT_GT(std::cos(angle), 0.9);

    target = HorizontalCoordinate(5 * kRadiansPerDegree, 180 * kRadiansPerDegree); // behind on the left
    test::selectTime(view, at("UTC", 2024, 6, 1, 10));
    rig.frameAt({300, 0, 0});
    EXPECT_LT(std::cos(view.arrowView()->rotation()), -0.9);

    // the marker comes well on screen: the arrow goes and its background shrinks to the centre
    target = HorizontalCoordinate(0, 300 * kRadiansPerDegree);
    view.setDate(at("UTC", 2024, 6, 2, 9));
    rig.frameAt({300, 0, 0});
    EXPECT_TRUE(view.arrowView()->isHidden());
    EXPECT_EQ(view.arrowBackground()->frame(), QRectF(195, 422, 0, 0));
    EXPECT_EQ(view.arrowBackground()->alpha(), 0.0);
}

// Before the window's first frame the arrow is drawn as it stands; on a screen already shown it
// grows in (it stays hidden while it does).
TEST(ARViewFrames, AWindowPaintedBeforeTheFirstTickHasTheFrame) {
    QWidget window;
    window.resize(390, 844);
    CameraRig rig; // its frame clock ticks only when told
    ARView& view = *rig.view;
    view.setParent(&window);
    view.setSkyObject(clockBody());
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    view.setInForeground(true);
    rig.device->setPose({180, 0, 0});
    view.startDeviceMotion();
    view.startDisplayLink();
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([&] { return view.framesDrawn() == 1; }));
    EXPECT_TRUE(std::any_of(view.skyObjectViews().begin(), view.skyObjectViews().end(),
                            [](const auto& marker) { return !marker->isHidden(); }));
}

TEST(ARViewFrames, ArrowIsInTheFirstFrameAsItStandsAndGrowsInLater) {
    const double scale = Animation::durationScale(); // tests run animations at once
    Animation::setDurationScale(1.0);
    // a camera turned away from the body, one frame shown
    const auto showBodyBehind = [](CameraRig& rig) {
        ARView& view = *rig.view;
        view.setSkyObject(std::make_shared<ScriptedBody>(
            [](Instant) { return HorizontalCoordinate(5 * kRadiansPerDegree, 60 * kRadiansPerDegree); }));
        view.setSelectedLocation(placeIn("UTC", 0, 1));
        view.setDate(at("UTC", 2024, 6, 1, 9));
        test::selectTime(view, at("UTC", 2024, 6, 1, 9)); // as the screen hands it
        view.setInForeground(true);
        rig.frameAt({300, 0, 0});
    };
    QWidget window;
    window.resize(40, 40);
    FirstFrame::watch(&window);
    {
        CameraRig rig;
        ARView& view = *rig.view;
        showBodyBehind(rig);
        EXPECT_FALSE(view.arrowView()->isHidden());
        EXPECT_EQ(view.arrowView()->size(), QSizeF(100, 35));
        EXPECT_EQ(view.arrowBackground()->alpha(), 1.0);
    }
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));
    {
        CameraRig rig;
        ARView& view = *rig.view;
        showBodyBehind(rig);
        EXPECT_TRUE(view.arrowView()->isHidden());
        EXPECT_TRUE(UiHarness::waitUntil([&] { return !view.arrowView()->isHidden(); }));
    }
    Animation::setDurationScale(scale);
}

// A quick tilt away and back with a still device: the arrow that began to grow in while the
// markers were off screen is called off once they are back, and an arrow that has grown in asks
// for a frame, so the rule that hides it over on-screen markers holds without another move.
TEST(ARViewFrames, TheArrowGoesOverOnScreenMarkersAlsoWithAStillDevice) {
    const double scale = Animation::durationScale();
    Animation::setDurationScale(1.0);
    QWidget window;
    window.resize(40, 40);
    FirstFrame::watch(&window);
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));

    CameraRig rig;
    ARView& view = *rig.view;
    const HorizontalCoordinate ahead = test::coordinateAt(QPointF(195, 300)); // on screen, held level
    view.setSkyObject(std::make_shared<ScriptedBody>([&ahead](Instant) { return ahead; }));
    view.setSelectedLocation(placeIn("UTC", 0, 1));
    view.setDate(at("UTC", 2024, 6, 1, 9));
    test::selectTime(view, at("UTC", 2024, 6, 1, 9)); // as the screen hands it
    view.setInForeground(true);
    view.start();
    rig.frameAt({0, 0, 0});
    ASSERT_TRUE(view.arrowView()->isHidden());

    // tilted up: everything below the screen, the arrow begins to grow in
    rig.frameAt({0, 70, 0});
    ASSERT_TRUE(view.isArrowAppearing());
    // and back before it has grown: the markers are on screen again
    rig.frameAt({0, 0, 0});
    EXPECT_FALSE(view.isArrowAppearing());
    QTest::qWait(400); // longer than the growing in
    rig.clock->step(5);
    EXPECT_TRUE(view.arrowView()->isHidden());

    // tilted up and left there: the arrow grows in, and the frame loop hears that it has
    rig.frameAt({0, 70, 0});
    rig.clock->step(5);
    ASSERT_TRUE(view.displayLink()->isPaused()); // the device lies still
    const int drawn = view.framesDrawn();
    ASSERT_TRUE(UiHarness::waitUntil([&] { return !view.arrowView()->isHidden(); }));
    EXPECT_FALSE(view.displayLink()->isPaused());
    rig.clock->step(1);
    EXPECT_EQ(view.framesDrawn(), drawn + 1);
    EXPECT_FALSE(view.arrowView()->isHidden()); // the markers are still off screen
    Animation::setDurationScale(scale);
}

} // namespace
} // namespace tarvo
