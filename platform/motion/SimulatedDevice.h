#pragma once
// A device that is not there: its pose is set by code, by the mouse and keyboard (see
// SimulatedDeviceController) or by a scripted timeline. Motion sources read it (see
// SimulatedDeviceMotionSource); the process has one shared device.
#include "platform/motion/DeviceAttitude.h"
#include <functional>
#include <map>
#include <memory>

namespace tarvo {

class SimulatedDevice {
public:
    using Clock = std::function<double()>;                // seconds, monotonic
    using Timeline = std::function<DevicePose(double t)>; // t = the device clock's seconds

    // clock: the time base (a monotonic steady clock when empty).
    explicit SimulatedDevice(Clock clock = {});

    // The process's device. With TARVO_SIMULATED_MOTION=sweep in the environment it keeps moving
    // (see sweepAround), for measuring what a moving device costs.
    static std::shared_ptr<SimulatedDevice> shared();
    static constexpr const char* kMotionVariable = "TARVO_SIMULATED_MOTION";
    // A timeline that swings the device steadily around its stored pose.
    static Timeline sweepAround(const SimulatedDevice* device);

    double now() const;

    // The pose at clock time t: the timeline's when one is set, else the stored pose.
    DevicePose poseAt(double t) const;
    DevicePose pose() const { return pose_; }
    // Pitch is kept within [-90, 90], yaw wraps to [0, 360) and roll to (-180, 180]; non-finite parts become 0.
    void setPose(const DevicePose& pose);
    // Adds to the pose.
    void nudge(double yaw, double pitch, double roll);

    // A scripted pose over time; while set it replaces the stored pose. An empty timeline removes it.
    void setTimeline(Timeline timeline);
    // Without a timeline the pose changes only when it is set: samples stay the same meanwhile.
    bool isStill() const { return !timeline_; }
    // Calls `observer` after every change of the pose or the timeline, for as long as the answer
    // is held (views and the simulated camera sleep while the device lies still).
    std::shared_ptr<void> observeMovement(std::function<void()> observer);
    // A device whose samples carry no attitude (gravity only).
    bool providesAttitude() const { return providesAttitude_; }
    void setProvidesAttitude(bool provides) { providesAttitude_ = provides; }
    // A device without motion sensing: its sources cannot start.
    bool isAvailable() const { return available_; }
    void setAvailable(bool available) { available_ = available; }

    static DevicePose normalizedPose(const DevicePose& pose);

    // Simulated compasses (a machine without one) follow this device from now on: the heading is
    // the direction its camera faces, as a real device's compass turns with it.
    static void feedSimulatedCompass(const std::shared_ptr<SimulatedDevice>& device);

private:
    struct Observers {
        std::map<int, std::function<void()>> byKey;
        int nextKey = 0;
    };
    void moved() const;

    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    Clock clock_;
    Timeline timeline_;
    DevicePose pose_;
    bool providesAttitude_ = true;
    bool available_ = true;
};

} // namespace tarvo
