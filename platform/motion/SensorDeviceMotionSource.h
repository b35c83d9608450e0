#pragma once
// Device motion from the machine's sensors (Qt Sensors): the rotation sensor gives the attitude and
// the accelerometer, in its gravity mode, the gravity vector.
#include "platform/motion/DeviceMotionSource.h"
#include <QElapsedTimer>
#include <QObject>
#include <memory>

class QRotationSensor;
class QAccelerometer;

namespace tarvo {

class SensorDeviceMotionSource : public QObject, public DeviceMotionSource {
    Q_OBJECT
public:
    SensorDeviceMotionSource();
    ~SensorDeviceMotionSource() override;

    // True when the machine has a rotation sensor that measures the turn about the vertical (so the
    // attitude can be referred to north); stand-in backends that report fixed values do not count.
    static bool isAvailable();

    bool start(double interval) override;
    void stop() override;
    bool isActive() const override { return active_; }
    std::optional<DeviceMotion> latest() const override { return latest_; }

private:
    void readRotation();
    void readAcceleration();

    std::unique_ptr<QRotationSensor> rotation_;
    std::unique_ptr<QAccelerometer> accelerometer_;
    std::optional<DeviceMotion> latest_;
    QElapsedTimer elapsed_;
    bool active_ = false;
};

} // namespace tarvo
