#pragma once
// Shared pieces of the camera tests: bodies with positions chosen by the test, places with a known
// zone, and a camera view running on a hand-driven clock and a simulated device.
#include "platform/core/Angles.h"
#include "astronomy/SkyObject.h"
#include "camera/ARView.h"
#include "platform/motion/DeviceMotionSource.h"
#include "platform/motion/FrameClock.h"
#include "platform/motion/SimulatedDeviceMotionSource.h"
#include "services/TRLocation.h"
#include "tests/support/LocalTime.h"
#include <cmath>
#include <functional>
#include <memory>

namespace tarvo::test {

// A body whose position is any function of time the test likes (a sun by kind).
class ScriptedBody : public SkyObject {
public:
    using Position = std::function<std::optional<HorizontalCoordinate>(Instant)>;
    explicit ScriptedBody(Position position, SkyObjectType kind = SkyObjectTypeSun)
        : position_(std::move(position)), kind_(kind) {}
    std::optional<HorizontalCoordinate> horizontalCoordinatesForTime(Instant t, const Location&) const override {
        ++calls;
        return position_(t);
    }
    SkyObjectType skyObjectType() const override { return kind_; }
    mutable int calls = 0;

private:
    Position position_;
    SkyObjectType kind_;
};

// A place with an address in the named zone (status Found).
inline std::shared_ptr<TRLocation> placeIn(const char* zone, double latitude, double longitude) {
    auto placemark = std::make_shared<Placemark>(Location(latitude, longitude));
    placemark->timeZone = TimeZone::named(zone);
    return TRLocation::initWithPlacemark(placemark);
}

inline Instant at(const char* zone, int y, int mo, int d, int h, int mi = 0) {
    return instantIn(zone, y, mo, d, h, mi);
}

// Selects `time` on the view with the body's position then from the view's place, as the screen
// hands it over from its readout.
inline void selectTime(ARView& view, Instant time) {
    std::optional<HorizontalCoordinate> position;
    if (view.skyObject() && view.selectedLocation())
        position = view.skyObject()->horizontalCoordinatesForTime(time, view.selectedLocation()->clLocation());
    view.setSelectedPosition(time, position);
}

// A camera view of the given size on a manual clock, reading a simulated device held level toward
// north; the perspective is set up for a camera of 55.7 degrees.
struct CameraRig {
    std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
    std::shared_ptr<SimulatedDevice> device = std::make_shared<SimulatedDevice>([c = clock] { return c->now(); });
    std::unique_ptr<ARView> view;

    explicit CameraRig(QSize size = QSize(390, 844)) {
        FrameClock::setDefaultClock(clock);
        DeviceMotionSource::setDefaultFactory(
            [d = device] { return std::make_shared<SimulatedDeviceMotionSource>(d); });
        view = std::make_unique<ARView>();
        view->resize(size);
        view->configureProjection(0.0f, 1.0);
    }
    ~CameraRig() {
        view.reset();
        FrameClock::setDefaultClock(nullptr);
        DeviceMotionSource::setDefaultFactory({});
    }

    // Runs device motion and one frame with the device at the pose.
    void frameAt(const DevicePose& pose) {
        device->setPose(pose);
        if (!view->motionManager())
            view->startDeviceMotion();
        if (!view->displayLink())
            view->startDisplayLink();
        clock->step(1);
    }
};

// The sky direction that lands on screen point p of a W x H view whose device is held level toward
// north with a camera of 55.7 degrees (an independent pinhole inverse).
inline HorizontalCoordinate coordinateAt(QPointF p, double W = 390, double H = 844) {
    const double t = std::tan(static_cast<double>(55.7f) * kRadiansPerDegree / 2);
    const double xn = 2 * p.x() / W - 1;
    const double yn = 1 - 2 * p.y() / H;
    const double e = xn * (W / H) * t, n = 1.0, u = yn * t;
    return HorizontalCoordinate(std::atan2(u, std::hypot(e, n)), std::atan2(e, n));
}

} // namespace tarvo::test
