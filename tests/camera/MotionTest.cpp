// Device motion from the simulated device, and the display link on a hand-driven clock.
#include "platform/motion/DeviceAttitude.h"
#include "platform/motion/DeviceMotionManager.h"
#include "platform/motion/DisplayLink.h"
#include "platform/motion/SimulatedDeviceController.h"
#include "platform/motion/SimulatedDeviceMotionSource.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace tarvo {
namespace {

struct TestClock {
    double t = 100.0;
};

std::shared_ptr<SimulatedDevice> deviceOn(TestClock& clock) {
    return std::make_shared<SimulatedDevice>([&clock] { return clock.t; });
}

TEST(DeviceAttitude, GravityAndAxesOfCommonPoses) {
    struct Case {
        DevicePose pose;
        Acceleration gravity;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, -1, 0}},   // upright portrait
        {{123, 0, 90}, {1, 0, 0}}, // turned clockwise a quarter: gravity toward the device's right edge
        {{0, -90, 0}, {0, 0, -1}}, // camera straight down, screen up: gravity out of the back
        {{0, 90, 0}, {0, 0, 1}},   // camera straight up
    };
    for (const Case& c : cases) {
        const Acceleration g = gravityForAttitude(attitudeForPose(c.pose));
        EXPECT_NEAR(g.x, c.gravity.x, 1e-12);
        EXPECT_NEAR(g.y, c.gravity.y, 1e-12);
        EXPECT_NEAR(g.z, c.gravity.z, 1e-12);
    }
    // Facing east upright: the device's X axis (right edge) points south, its Z axis (toward the user) west.
    const RotationMatrix r = attitudeForPose({90, 0, 0});
    EXPECT_NEAR(r.m11, -1, 1e-12); // south = -north
    EXPECT_NEAR(r.m32, 1, 1e-12);  // west
    // rows are orthonormal and right-handed: X x Y = Z
    EXPECT_NEAR(r.m12 * r.m23 - r.m13 * r.m22, r.m31, 1e-12);
}

TEST(DeviceMotionManager, SamplesTheSimulatedDeviceAtTheRequestedInterval) {
    TestClock clock;
    auto device = deviceOn(clock);
    device->setTimeline([](double t) { return DevicePose{t * 10.0, 0, 0}; }); // 10 degrees per second
    DeviceMotionManager manager(std::make_shared<SimulatedDeviceMotionSource>(device));
    EXPECT_FALSE(manager.deviceMotion().has_value());

    manager.setDeviceMotionUpdateInterval(0.01);
    manager.setDeviceMotionUpdateInterval(-1); // ignored
    EXPECT_DOUBLE_EQ(manager.deviceMotionUpdateInterval(), 0.01);
    manager.startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame::XTrueNorthZVertical);
    ASSERT_TRUE(manager.isDeviceMotionActive());

    clock.t += 0.537; // the newest sample is the one of +0.53 s
    const auto motion = manager.deviceMotion();
    ASSERT_TRUE(motion && motion->attitude);
    EXPECT_NEAR(motion->timestamp, 0.53, 1e-9);
    const RotationMatrix expected = attitudeForPose({100.53 * 10.0, 0, 0});
    EXPECT_NEAR(motion->attitude->m11, expected.m11, 1e-9);
    EXPECT_NEAR(motion->attitude->m12, expected.m12, 1e-9);

    manager.stopDeviceMotionUpdates();
    EXPECT_FALSE(manager.deviceMotion().has_value());
}

TEST(DeviceMotionManager, DeviceWithoutAttitudeOrWithoutMotion) {
    TestClock clock;
    auto device = deviceOn(clock);
    device->setPose({10, 20, 30});
    device->setProvidesAttitude(false);
    DeviceMotionManager manager(std::make_shared<SimulatedDeviceMotionSource>(device));
    manager.startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame::XTrueNorthZVertical);
    const auto motion = manager.deviceMotion();
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->rotationMatrix(), RotationMatrix::zero());
    EXPECT_NEAR(motion->gravity.y, gravityForAttitude(attitudeForPose({10, 20, 30})).y, 1e-12);

    device->setAvailable(false);
    DeviceMotionManager none(std::make_shared<SimulatedDeviceMotionSource>(device));
    none.startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame::XTrueNorthZVertical);
    EXPECT_FALSE(none.isDeviceMotionActive());
    EXPECT_FALSE(none.deviceMotion().has_value());
}

TEST(SimulatedDevice, PoseIsKeptInRangeAndFollowsKeysAndDrags) {
    auto device = std::make_shared<SimulatedDevice>();
    device->setPose({-30, 120, 270});
    EXPECT_EQ(device->pose(), (DevicePose{330, 90, -90}));
    device->setPose({NAN, INFINITY, 10});
    EXPECT_EQ(device->pose(), (DevicePose{0, 0, 10}));

    device->setPose({0, 0, 0});
    SimulatedDeviceController controller(device);
    QWidget target;
    controller.attach(&target);
    QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &d);
    QCoreApplication::sendEvent(&target, &w);
    QCoreApplication::sendEvent(&target, &q);
    EXPECT_EQ(device->pose(), (DevicePose{5, 5, -5}));

    // dragging the sky to the right turns the device to the left; dragging down tilts it up
    const QPointF a(100, 100), b(150, 110);
    QMouseEvent press(QEvent::MouseButtonPress, a, a, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, b, b, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, b, b, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
    QCoreApplication::sendEvent(&target, &move);
    QCoreApplication::sendEvent(&target, &release);
    EXPECT_NEAR(device->pose().yaw, 365 - 50 * controller.degreesPerPoint(), 1e-9); // wrapped
    EXPECT_NEAR(device->pose().pitch, 5 + 10 * controller.degreesPerPoint(), 1e-9);
}

TEST(DisplayLink, TicksAtSixtyFramesWhileAddedAndNotPaused) {
    auto clock = std::make_shared<ManualFrameClock>();
    int ticks = 0;
    DisplayLink link([&](DisplayLink&) { ++ticks; }, clock);
    clock->advance(1.0);
    EXPECT_EQ(ticks, 0); // not added yet

    link.addToRunLoop();
    clock->advance(1.0);
    EXPECT_EQ(ticks, 60);
    EXPECT_NEAR(link.duration(), 1.0 / 60, 1e-12);
    EXPECT_NEAR(link.targetTimestamp() - link.timestamp(), 1.0 / 60, 1e-12);

    link.setPaused(true);
    clock->step(10);
    EXPECT_EQ(ticks, 60);
    link.setPaused(false);
    link.setPreferredFramesPerSecond(30);
    clock->step(60);
    EXPECT_EQ(ticks, 90);
    link.setPreferredFramesPerSecond(120); // above the display's rate: the display's rate
    clock->step(6);
    EXPECT_EQ(ticks, 96);

    link.invalidate();
    link.addToRunLoop(); // an ended link stays ended
    clock->step(6);
    EXPECT_EQ(ticks, 96);
}

TEST(DisplayLink, ActionMayEndOrReplaceLinks) {
    auto clock = std::make_shared<ManualFrameClock>();
    std::unique_ptr<DisplayLink> current;
    int ticks = 0;
    // each tick replaces the running link with a new one, as a view restarting its frame loop does
    std::function<void(DisplayLink&)> action = [&](DisplayLink&) {
        ++ticks;
        current = std::make_unique<DisplayLink>(action, clock);
        current->addToRunLoop();
    };
    current = std::make_unique<DisplayLink>(action, clock);
    current->addToRunLoop();
    clock->step(5);
    EXPECT_EQ(ticks, 5); // one link at a time, never two deliveries per frame
    current.reset();
    clock->step(5);
    EXPECT_EQ(ticks, 5);
}

TEST(DisplayLink, ScreenClockTicksOnTheGuiThread) {
    int ticks = 0;
    DisplayLink link([&](DisplayLink&) { ++ticks; });
    link.addToRunLoop();
    QElapsedTimer t;
    t.start();
    while (ticks < 6 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(ticks, 6);
    // about 60 per second: six frames take at least 5/60 s
    EXPECT_GE(t.elapsed(), 70);
}

} // namespace
} // namespace tarvo
