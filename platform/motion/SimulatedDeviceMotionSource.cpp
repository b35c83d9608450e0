/*
 * Samples the simulated device when asked rather than on a timer. latest() works out the newest
 * sample boundary since start and reads the pose at that time.
 */
#include "platform/motion/SimulatedDeviceMotionSource.h"
#include <algorithm>
#include <cmath>

namespace tarvo {

SimulatedDeviceMotionSource::SimulatedDeviceMotionSource(std::shared_ptr<SimulatedDevice> device)
    : device_(device ? std::move(device) : SimulatedDevice::shared()) {}

bool SimulatedDeviceMotionSource::start(double interval) {
    if (!device_->isAvailable())
        return false;
    // A missing, zero, negative or non-finite interval falls back to 10 ms.
    interval_ = (std::isfinite(interval) && interval > 0.0) ? interval : 0.01;
    startTime_ = device_->now();
    active_ = true;
    return true;
}

void SimulatedDeviceMotionSource::stop() { active_ = false; }

std::optional<DeviceMotion> SimulatedDeviceMotionSource::latest() const {
    if (!active_ || !device_->isAvailable())
        return std::nullopt;
    // Samples come at the requested interval: the pose is read at the time of the newest sample.
    const double elapsed = std::max(0.0, device_->now() - startTime_);
    // With a 0.01 s interval and 0.037 s elapsed, the sample time is 0.03. Every call within the
    // same interval therefore returns the same sample, with a timestamp relative to start.
    const double sampleTime = std::floor(elapsed / interval_) * interval_;
    const RotationMatrix attitude = attitudeForPose(device_->poseAt(startTime_ + sampleTime));
    DeviceMotion motion;
    // The attitude is computed in any case, because gravity is derived from it.
    if (device_->providesAttitude())
        motion.attitude = attitude;
    motion.gravity = gravityForAttitude(attitude);
    motion.timestamp = sampleTime;
    return motion;
}

} // namespace tarvo
