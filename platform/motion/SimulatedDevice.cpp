/*
 * Keeps the pose of a simulated device, normalises every pose it hands out, and calls its
 * observers after each change of the stored pose or the timeline. A pose comes from the timeline,
 * evaluated at the device clock, when one is set, and from the stored pose otherwise. The shared
 * instance can get a sweep timeline from the environment. The compass feed holds the device only
 * weakly. Observers live in a map keyed by integers, and the handle returned to each observer
 * erases its own key when it is released.
 */
#include "platform/motion/SimulatedDevice.h"
#include "platform/system/LocationProvider.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>
#include <cmath>

namespace tarvo {

namespace {
// A non-finite angle becomes 0. fmod keeps the sign of its input, so -30 gives -30 and then 330
// after the shift. A tiny negative input can round to exactly 360 after the shift, and the last
// check folds that back to 0 so the result stays in [0, 360).
double wrap360(double a) {
    if (!std::isfinite(a))
        return 0.0;
    double r = std::fmod(a, 360.0);
    if (r < 0)
        r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

// For example, 190 wraps to 190 and becomes -170, while 180 stays 180; the range is (-180, 180].
double wrap180(double a) {
    const double r = wrap360(a);
    return r > 180.0 ? r - 360.0 : r;
}
} // namespace

SimulatedDevice::SimulatedDevice(Clock clock) : clock_(std::move(clock)) {}

std::shared_ptr<SimulatedDevice> SimulatedDevice::shared() {
    // The static local is built once, on the first call, and then held for the rest of the
    // process.
    static const auto device = [] {
        auto d = std::make_shared<SimulatedDevice>();
        // Only the exact value "sweep" starts the motion; any other value, or none, leaves the
        // device still.
        if (const char* motion = std::getenv(kMotionVariable); motion && std::string_view(motion) == "sweep")
            d->setTimeline(sweepAround(d.get()));
        return d;
    }();
    return device;
}

void SimulatedDevice::feedSimulatedCompass(const std::shared_ptr<SimulatedDevice>& device) {
    // An empty pointer clears the feed.
    if (!device) {
        HeadingProvider::setSimulatedFeed({});
        return;
    }
    // The feed keeps only a weak reference. Once the device is gone, the heading reads 0 and
    // observing returns no handle.
    std::weak_ptr<SimulatedDevice> weak = device;
    HeadingProvider::setSimulatedFeed(
        HeadingProvider::SimulatedFeed{[weak] {
                                           const auto d = weak.lock();
                                           // The heading is the yaw at the current clock time, so
                                           // a running timeline turns the compass too.
                                           return d ? d->poseAt(d->now()).yaw : 0.0;
                                       },
                                       [weak](std::function<void()> changed) -> std::shared_ptr<void> {
                                           const auto d = weak.lock();
                                           return d ? d->observeMovement(std::move(changed)) : nullptr;
                                       }});
}

SimulatedDevice::Timeline SimulatedDevice::sweepAround(const SimulatedDevice* device) {
    // a hand-held device looking around: 30 degrees either way in 6 s, 8 up and down in 4 s, a
    // little roll; the centre is the stored pose, which the mouse and keys still move
    return [device](double t) {
        // The centre is read on every call, so nudges made during a sweep shift it. At t = 1.5 s
        // the yaw term is 30·sin(π/2) = +30; at t = 1 s the pitch term is +8.
        const DevicePose centre = device->pose();
        constexpr double tau = 6.283185307179586;
        return DevicePose{centre.yaw + 30 * std::sin(tau * t / 6), centre.pitch + 8 * std::sin(tau * t / 4),
                          centre.roll + 4 * std::sin(tau * t / 5)};
    };
}

// An injected clock takes the place of the steady clock, so tests can control time.
double SimulatedDevice::now() const {
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DevicePose SimulatedDevice::normalizedPose(const DevicePose& p) {
    // Pitch is clamped rather than wrapped: 100 becomes 90, and NaN or infinity becomes 0.
    const double pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, -90.0, 90.0) : 0.0;
    return DevicePose{wrap360(p.yaw), pitch, wrap180(p.roll)};
}

// Timeline output is normalised on every read, while the stored pose was already normalised by
// setPose.
DevicePose SimulatedDevice::poseAt(double t) const { return timeline_ ? normalizedPose(timeline_(t)) : pose_; }

void SimulatedDevice::setPose(const DevicePose& pose) {
    // Because pitch is clamped here, a nudge past 90 stops at 90, and the next downward nudge
    // starts from 90.
    pose_ = normalizedPose(pose);
    moved();
}

void SimulatedDevice::setTimeline(Timeline timeline) {
    // Observers are told even when the timeline is cleared, so they re-read the stored pose.
    timeline_ = std::move(timeline);
    moved();
}

std::shared_ptr<void> SimulatedDevice::observeMovement(std::function<void()> observer) {
    // Keys only ever grow, so a handle released late can never erase the entry of a newer
    // observer.
    const int key = observers_->nextKey++;
    observers_->byKey.emplace(key, std::move(observer));
    std::weak_ptr<Observers> weak = observers_;
    // The handle owns nothing; it exists for its deleter, which runs when the last copy is
    // dropped. The weak reference makes that a no-op if the device is already gone.
    return std::shared_ptr<void>(nullptr, [weak, key](void*) {
        if (auto observers = weak.lock())
            observers->byKey.erase(key);
    });
}

void SimulatedDevice::moved() const {
    // an observer may stop observing (or start) while it is told
    std::vector<std::function<void()>> told;
    // Because the list is copied first, an observer added during the calls waits for the next
    // change, and one removed during them is still called this time.
    for (const auto& [key, observer] : observers_->byKey)
        told.push_back(observer);
    for (const auto& observer : told)
        observer();
}

void SimulatedDevice::nudge(double yaw, double pitch, double roll) {
    // A non-finite delta leaves its axis unchanged instead of spoiling the pose.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    setPose(DevicePose{pose_.yaw + finite(yaw), pose_.pitch + finite(pitch), pose_.roll + finite(roll)});
}

} // namespace tarvo
