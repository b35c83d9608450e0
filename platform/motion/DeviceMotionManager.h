#pragma once
// The motion manager a view holds: asks its source for device motion at an interval in a reference
// frame and answers the newest sample when polled.
#include "platform/motion/DeviceMotionSource.h"
#include <memory>
#include <optional>

namespace tarvo {

class DeviceMotionManager {
public:
    // source: where the samples come from (DeviceMotionSource::makeDefault() when empty).
    explicit DeviceMotionManager(std::shared_ptr<DeviceMotionSource> source = {});
    ~DeviceMotionManager();
    DeviceMotionManager(const DeviceMotionManager&) = delete;
    DeviceMotionManager& operator=(const DeviceMotionManager&) = delete;

    bool showsDeviceMovementDisplay() const { return showsDeviceMovementDisplay_; }
    void setShowsDeviceMovementDisplay(bool shows) { showsDeviceMovementDisplay_ = shows; }

    double deviceMotionUpdateInterval() const { return interval_; }
    // Non-positive or non-finite intervals are ignored.
    void setDeviceMotionUpdateInterval(double seconds);

    void startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame frame);
    void stopDeviceMotionUpdates();
    bool isDeviceMotionActive() const;
    AttitudeReferenceFrame attitudeReferenceFrame() const { return frame_; }

    // The newest sample; none before the first sample or while stopped.
    std::optional<DeviceMotion> deviceMotion() const;
    // Whether the samples stay the same until `observeMovement`'s observer is called (see
    // DeviceMotionSource).
    bool isStill() const { return source_ && source_->isStill(); }
    std::shared_ptr<void> observeMovement(std::function<void()> observer) {
        return source_ ? source_->observeMovement(std::move(observer)) : nullptr;
    }

    const std::shared_ptr<DeviceMotionSource>& source() const { return source_; }

private:
    std::shared_ptr<DeviceMotionSource> source_;
    double interval_ = 0.01;
    AttitudeReferenceFrame frame_ = AttitudeReferenceFrame::XTrueNorthZVertical;
    bool showsDeviceMovementDisplay_ = false;
};

} // namespace tarvo
