/*
 * Chooses the source a new motion manager gets: an installed factory first, then the sensors, then
 * a simulated device.
 */
#include "platform/motion/DeviceMotionSource.h"
#include "platform/motion/SensorDeviceMotionSource.h"
#include "platform/motion/SimulatedDeviceMotionSource.h"

namespace tarvo {

namespace {
DeviceMotionSource::Factory& installedFactory() {
    static DeviceMotionSource::Factory factory;
    return factory;
}
} // namespace

std::shared_ptr<DeviceMotionSource> DeviceMotionSource::makeDefault() {
    if (const Factory& f = installedFactory()) {
        // A factory that answers an empty pointer falls through to the built-in choice.
        if (auto source = f())
            return source;
    }
    // Sensor availability is probed once and then cached.
    static const bool sensors = SensorDeviceMotionSource::isAvailable();
    if (sensors)
        return std::make_shared<SensorDeviceMotionSource>();
    return std::make_shared<SimulatedDeviceMotionSource>();
}

void DeviceMotionSource::setDefaultFactory(Factory factory) { installedFactory() = std::move(factory); }

} // namespace tarvo
