#include "platform/motion/SensorDeviceMotionSource.h"
#include "platform/core/Angles.h"
#include "platform/motion/IndustrialIo.h"
#include <QAccelerometer>
#include <QRotationSensor>
#include <QSensor>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kStandardGravity = 9.80665;

// A usable backend is a real one: Qt's stand-in backends are named "dummy.*" or "generic.*"; the
// generic rotation is derived from the accelerometer and has no turn about the vertical.
bool isStandIn(const QByteArray& identifier) {
    return identifier.startsWith("dummy.") || identifier.startsWith("generic.");
}

// The device's attitude from the rotation reading. The reading's reference has the device lying
// face up with its top toward north; its angles are applied about z, then x, then y (degrees).
// Device axis i in east-north-up coordinates is column i of Rz(z) Rx(x) Ry(y); the rows of the
// result are those axes in the north-west-up frame.
RotationMatrix attitudeFromRotationReading(double xDeg, double yDeg, double zDeg) {
    const double cx = std::cos(xDeg * kRadiansPerDegree), sx = std::sin(xDeg * kRadiansPerDegree);
    const double cy = std::cos(yDeg * kRadiansPerDegree), sy = std::sin(yDeg * kRadiansPerDegree);
    const double cz = std::cos(zDeg * kRadiansPerDegree), sz = std::sin(zDeg * kRadiansPerDegree);
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    double zx[3][3] = {};
    double m[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                zx[i][j] += rz[i][k] * rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += zx[i][k] * ry[k][j];
    // Column j of m is device axis j in (east, north, up); north-west-up = (north, -east, up).
    auto axis = [&](int j, double out[3]) {
        out[0] = m[1][j];
        out[1] = -m[0][j];
        out[2] = m[2][j];
    };
    double ax[3], ay[3], az[3];
    axis(0, ax);
    axis(1, ay);
    axis(2, az);
    return RotationMatrix{ax[0], ax[1], ax[2], ay[0], ay[1], ay[2], az[0], az[1], az[2]};
}
} // namespace

SensorDeviceMotionSource::SensorDeviceMotionSource() = default;
SensorDeviceMotionSource::~SensorDeviceMotionSource() = default;

bool SensorDeviceMotionSource::isAvailable() {
    if (!industrialIoDevicesPresent())
        return false;
    const auto ids = QSensor::sensorsForType(QRotationSensor::sensorType);
    for (const QByteArray& id : ids) {
        if (isStandIn(id))
            continue;
        QRotationSensor probe;
        probe.setIdentifier(id);
        if (probe.connectToBackend() && probe.hasZ())
            return true;
    }
    return false;
}

bool SensorDeviceMotionSource::start(double interval) {
    stop();
    rotation_ = std::make_unique<QRotationSensor>();
    accelerometer_ = std::make_unique<QAccelerometer>();
    accelerometer_->setAccelerationMode(QAccelerometer::Gravity);
    const double seconds = (std::isfinite(interval) && interval > 0.0) ? std::max(interval, 0.001) : 0.01;
    const int rate = static_cast<int>(std::lround(1.0 / seconds));
    rotation_->setDataRate(rate);
    accelerometer_->setDataRate(rate);
    connect(rotation_.get(), &QSensor::readingChanged, this, &SensorDeviceMotionSource::readRotation);
    connect(accelerometer_.get(), &QSensor::readingChanged, this, &SensorDeviceMotionSource::readAcceleration);
    if (!rotation_->start()) {
        rotation_.reset();
        accelerometer_.reset();
        return false;
    }
    accelerometer_->start();
    elapsed_.start();
    active_ = true;
    return true;
}

void SensorDeviceMotionSource::stop() {
    if (rotation_)
        rotation_->stop();
    if (accelerometer_)
        accelerometer_->stop();
    rotation_.reset();
    accelerometer_.reset();
    latest_.reset();
    active_ = false;
}

void SensorDeviceMotionSource::readRotation() {
    const QRotationReading* r = rotation_ ? rotation_->reading() : nullptr;
    if (!r)
        return;
    DeviceMotion motion = latest_.value_or(DeviceMotion{});
    motion.attitude = attitudeFromRotationReading(r->x(), r->y(), r->z());
    if (!accelerometer_ || !accelerometer_->reading()) {
        const RotationMatrix& a = *motion.attitude;
        motion.gravity = Acceleration{-a.m13, -a.m23, -a.m33};
    }
    motion.timestamp = static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
    latest_ = motion;
}

void SensorDeviceMotionSource::readAcceleration() {
    const QAccelerometerReading* r = accelerometer_ ? accelerometer_->reading() : nullptr;
    if (!r)
        return;
    DeviceMotion motion = latest_.value_or(DeviceMotion{});
    // The accelerometer reads the reaction to gravity (up); gravity itself points the other way.
    motion.gravity = Acceleration{-r->x() / kStandardGravity, -r->y() / kStandardGravity, -r->z() / kStandardGravity};
    motion.timestamp = static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
    latest_ = motion;
}

} // namespace tarvo
