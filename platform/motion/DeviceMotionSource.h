#pragma once
// Where device-motion samples come from: the machine's sensors, or a simulated device.
#include "platform/motion/DeviceMotion.h"
#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

class DeviceMotionSource {
public:
    virtual ~DeviceMotionSource() = default;

    // Begin producing samples about every interval seconds. False when the source cannot run.
    virtual bool start(double interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The newest sample; none before the first one after start() or while stopped.
    virtual std::optional<DeviceMotion> latest() const = 0;
    // Whether the samples stay as they are until the source reports a movement (a simulated device
    // lying still); sensors are never still.
    virtual bool isStill() const { return false; }
    // Calls `observer` (GUI thread) whenever a still source moves or stops being still, for as long
    // as the answer is held; sources that are never still answer nothing.
    virtual std::shared_ptr<void> observeMovement(std::function<void()> observer) {
        (void)observer;
        return nullptr;
    }

    using Factory = std::function<std::shared_ptr<DeviceMotionSource>()>;
    // The source a new motion manager uses: the installed factory's, else the sensors when the machine
    // has an attitude sensor referenced to north, else the shared simulated device.
    static std::shared_ptr<DeviceMotionSource> makeDefault();
    // Installs a factory (tests, or a desktop build that wants the simulated device); empty restores.
    static void setDefaultFactory(Factory factory);
};

} // namespace tarvo
