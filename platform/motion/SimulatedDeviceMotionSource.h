#pragma once
// Device motion read from a simulated device, sampled at the requested interval.
#include "platform/motion/DeviceMotionSource.h"
#include "platform/motion/SimulatedDevice.h"
#include <memory>

namespace tarvo {

class SimulatedDeviceMotionSource : public DeviceMotionSource {
public:
    // device: the device to read (the shared one when empty).
    explicit SimulatedDeviceMotionSource(std::shared_ptr<SimulatedDevice> device = {});

    bool start(double interval) override;
    void stop() override;
    bool isActive() const override { return active_; }
    std::optional<DeviceMotion> latest() const override;
    bool isStill() const override { return device_->isStill(); }
    std::shared_ptr<void> observeMovement(std::function<void()> observer) override {
        return device_->observeMovement(std::move(observer));
    }

    const std::shared_ptr<SimulatedDevice>& device() const { return device_; }

private:
    std::shared_ptr<SimulatedDevice> device_;
    double interval_ = 0.01;
    double startTime_ = 0;
    bool active_ = false;
};

} // namespace tarvo
