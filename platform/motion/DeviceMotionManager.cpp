/*
 * Forwards start, stop and polling to one motion source. It keeps the update interval and the
 * requested frame itself; every sample comes from the source.
 */
#include "platform/motion/DeviceMotionManager.h"
#include <cmath>

namespace tarvo {

// An empty pointer takes makeDefault()'s source instead.
DeviceMotionManager::DeviceMotionManager(std::shared_ptr<DeviceMotionSource> source)
    : source_(source ? std::move(source) : DeviceMotionSource::makeDefault()) {}

DeviceMotionManager::~DeviceMotionManager() {
    if (source_)
        source_->stop();
}

void DeviceMotionManager::setDeviceMotionUpdateInterval(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0)
        interval_ = seconds;
}

void DeviceMotionManager::startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame frame) {
    // The frame is only recorded. start receives just the interval, so an interval set after
    // starting applies only at the next start.
    frame_ = frame;
    if (source_)
        source_->start(interval_);
}

void DeviceMotionManager::stopDeviceMotionUpdates() {
    if (source_)
        source_->stop();
}

bool DeviceMotionManager::isDeviceMotionActive() const { return source_ && source_->isActive(); }

std::optional<DeviceMotion> DeviceMotionManager::deviceMotion() const {
    return source_ ? source_->latest() : std::nullopt;
}

} // namespace tarvo
