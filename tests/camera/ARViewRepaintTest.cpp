// What the camera view paints again: the overlay's labels make way for what the marker layer paints
// over them (the marker of the chosen time, also turned with the device, its foot on the horizon,
// and the arrow with its disc), and a new time with the device still repaints only around the
// marker, where a move repaints the whole view; a camera frame waits for the display's next frame and
// is painted in the same pass as the overlay's move.
#include "ARScreenTestSupport.h"
#include "platform/core/Angles.h"
#include "platform/ui/Button.h"
#include "platform/ui/TimeOfDaySlider.h"

#include <QLabel>
#include <QPaintEvent>
#include <QTransform>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::allOverlaysOn;
using test::ScreenBench;

// What painting a marker-layer view covers, worked out here from its frame and turn.
QRectF paintedRect(const ARItemView& view) {
    if (view.isHidden() || !(view.alpha() > 0))
        return QRectF();
    const QRectF frame = view.frame();
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotateRadians(view.rotation());
    return turn.mapRect(QRectF(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height()));
}

// Points the device, lets a frame be drawn and paints the overlay; the labels it drew.
std::vector<QRectF> labelsAt(ScreenBench& bench, const DevicePose& pose) {
    bench.device->setPose(pose);
    bench.showFrames();
    bench.clock->step(1);
    UiHarness::render(bench.view().arDrawingView(), 1.0);
    return bench.view().arDrawingView()->drawnLabelRects();
}

// The painted rectangles of everything above the overlay that a label must not hide under: the
// marker layer's and the screen's floating tools.
std::vector<std::pair<const char*, QRectF>> coverings(ARView& view, ARViewController& screen) {
    std::vector<std::pair<const char*, QRectF>> covers;
    auto inView = [&](const QWidget* w) {
        return QRectF(w->rect()).translated(
            QPointF(view.mapFrom(view.window(), w->mapTo(view.window(), QPoint(0, 0)))));
    };
    for (const Button* tool : {screen.settingsButton(), screen.visualCalibrationButton(), screen.screenshotButton(),
                               screen.recordButton()}) {
        covers.emplace_back("tool button", inView(tool));
    }
    const QWidget* pill = screen.calibrationOffsetLabel()->parentWidget();
    covers.emplace_back("calibration pill", inView(pill));
    if (view.currentSkyObjectView())
        covers.emplace_back("marker", paintedRect(*view.currentSkyObjectView()));
    if (view.currentSkyObjectHorizonProjection())
        covers.emplace_back("foot marker", paintedRect(*view.currentSkyObjectHorizonProjection()));
    covers.emplace_back("arrow", paintedRect(*view.arrowView()));
    covers.emplace_back("arrow disc", paintedRect(*view.arrowBackground()));
    return covers;
}

TEST(ARViewLabelRoom, NoLabelIsDrawnUnderTheMarkerTheArrowOrTheTools) {
    allOverlaysOn();
    ScreenBench bench;
    ARView& view = bench.view();
    // six o'clock exactly: the marker stands on the 6pm hour marker, whose label lies just below it
    bench.screen->timeSlider()->setMinute(18 * 60);
    bench.screen->timeSliderValueChanged();
    const auto sun = view.skyObject()->horizontalCoordinatesForTime(*view.selectedPositionTime(),
                                                                    view.selectedLocation()->clLocation());
    ASSERT_TRUE(sun);
    const DevicePose facing{sun->azimuth() * kDegreesPerRadian, sun->altitude() * kDegreesPerRadian - 8, 0};

    // Without the room kept, a label of this pose lies under the marker: the pose tests something.
    labelsAt(bench, facing);
    ASSERT_FALSE(view.currentSkyObjectView()->isHidden());
    const QRectF marker = paintedRect(*view.currentSkyObjectView());
    view.arDrawingView()->setReservedLabelRects({});
    UiHarness::render(view.arDrawingView(), 1.0);
    bool covered = false;
    for (const QRectF& label : view.arDrawingView()->drawnLabelRects())
        covered = covered || label.intersects(marker);
    ASSERT_TRUE(covered) << "no label meets the marker in this pose";

    // Around that pose, held upright and turned, and looking away (the arrow shows): no drawn label
    // meets anything painted above it.
    std::vector<DevicePose> poses;
    for (double roll : {0.0, 35.0, -60.0})
        for (double dy = -12; dy <= 12; dy += 4)
            for (double dp = -6; dp <= 6; dp += 6)
                poses.push_back({facing.yaw + dy, facing.pitch + dp, roll});
    for (double yaw = 0; yaw < 360; yaw += 15)
        poses.push_back({yaw, -20, 0});
    int arrowShown = 0;
    for (const DevicePose& pose : poses) {
        const std::vector<QRectF> labels = labelsAt(bench, pose);
        arrowShown += !view.arrowView()->isHidden();
        for (const auto& [what, covering] : coverings(view, *bench.screen)) {
            for (const QRectF& label : labels) {
                EXPECT_FALSE(covering.isValid() && label.intersects(covering))
                    << what << " over a label at yaw " << pose.yaw << " pitch " << pose.pitch << " roll " << pose.roll;
            }
        }
    }
    EXPECT_GT(arrowShown, 0);
}

// Keeps the areas a widget was asked to paint.
struct PaintedAreas : QObject {
    QRegion painted;
    int passes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++passes;
        }
        return false;
    }
};

TEST(ARViewRepaint, ANewTimeRepaintsAroundTheMarkerAndAMoveRepaintsTheWholeView) {
    ScreenBench bench;
    ARView& view = bench.view();
    bench.screen->timeSlider()->setMinute(15 * 60);
    bench.screen->timeSliderValueChanged();
    const auto sun = view.skyObject()->horizontalCoordinatesForTime(*view.selectedPositionTime(),
                                                                    view.selectedLocation()->clLocation());
    ASSERT_TRUE(sun);
    // the camera's picture for this pose has come and is shown (later ones share its pixels and paint
    // nothing)
    ASSERT_TRUE(bench.holdAt({sun->azimuth() * kDegreesPerRadian, sun->altitude() * kDegreesPerRadian, 0}));
    const QRectF was = paintedRect(*view.currentSkyObjectView());
    ASSERT_TRUE(view.rect().contains(was.toAlignedRect()));
    PaintedAreas markers, overlay;
    view.markerLayer()->installEventFilter(&markers);
    view.arDrawingView()->installEventFilter(&overlay);

    // twenty minutes on: the marker moves a little along the path
    bench.screen->timeSlider()->setMinute(15 * 60 + 20);
    bench.screen->timeSliderValueChanged();
    bench.showFrames();
    const QRectF is = paintedRect(*view.currentSkyObjectView());
    ASSERT_NE(was, is);
    auto covers = [](const QRegion& painted, const QRect& r) { return (QRegion(r) - painted).isEmpty(); };
    EXPECT_TRUE(covers(markers.painted, was.toAlignedRect().adjusted(1, 1, -1, -1)));
    EXPECT_TRUE(covers(markers.painted, is.toAlignedRect().adjusted(1, 1, -1, -1)));
    // what shows of the view (it may reach past the window's edges)
    const QRect whole = view.rect() & QRect(view.mapFrom(bench.window.get(), QPoint(0, 0)), bench.window->size());
    auto area = [](const QRegion& region) {
        long long sum = 0;
        for (const QRect& r : region)
            sum += static_cast<long long>(r.width()) * r.height();
        return sum;
    };
    const long long all = static_cast<long long>(whole.width()) * whole.height();
    EXPECT_LT(area(markers.painted), all / 4);
    EXPECT_LT(area(overlay.painted), all / 4);

    // a move of the device paints everything again
    markers.painted = overlay.painted = QRegion();
    bench.device->setPose({sun->azimuth() * kDegreesPerRadian + 2, sun->altitude() * kDegreesPerRadian, 0});
    bench.showFrames();
    // (all of it that no opaque part of the screen covers)
    EXPECT_GT(area(markers.painted), all * 3 / 4);
    EXPECT_GT(area(overlay.painted), all * 3 / 4);
}

TEST(ARViewRepaint, ACameraFrameWaitsForTheDisplayAndIsPaintedOnceWithTheMove) {
    ScreenBench bench;
    ARView& view = bench.view();
    ASSERT_TRUE(bench.holdAt({180, 10, 0}));
    PaintedAreas picture;
    view.captureView()->installEventFilter(&picture);

    // the device tilts: the overlay follows at the display's frame, and the camera's picture of the
    // new pose comes between two display frames
    const CameraFrame before = bench.screen->mostRecentFrame();
    bench.device->setPose({180, 14, 0});
    bench.showFrames();
    ASSERT_EQ(picture.passes, 1);
    ASSERT_TRUE(bench.waitForCameraFrameAfter(before));
    EXPECT_EQ(picture.passes, 1) << "a camera frame was painted before the display's frame";
    // at the next display frame the picture is painted in the same pass as the overlay's next move
    picture.painted = QRegion();
    bench.device->setPose({180, 16, 0});
    bench.showFrames();
    EXPECT_EQ(picture.passes, 2);
    EXPECT_TRUE((view.captureView()->visibleRegion() - picture.painted).isEmpty());
}

} // namespace
} // namespace tarvo
