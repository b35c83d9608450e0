#include "platform/motion/SimulatedDevice.h"
#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvo {

namespace {
double wrap360(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    double r = std::fmod(a, 360.0);
    if (r < 0)
        r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

double wrap180(double a)
{
    const double r = wrap360(a);
    return r > 180.0 ? r - 360.0 : r;
}
} // namespace

SimulatedDevice::SimulatedDevice(Clock clock) : clock_(std::move(clock)) {}

std::shared_ptr<SimulatedDevice> SimulatedDevice::shared()
{
    static const auto device = std::make_shared<SimulatedDevice>();
    return device;
}

double SimulatedDevice::now() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DevicePose SimulatedDevice::normalizedPose(const DevicePose& p)
{
    const double pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, -90.0, 90.0) : 0.0;
    return DevicePose{wrap360(p.yaw), pitch, wrap180(p.roll)};
}

DevicePose SimulatedDevice::poseAt(double t) const
{
    return timeline_ ? normalizedPose(timeline_(t)) : pose_;
}

void SimulatedDevice::setPose(const DevicePose& pose) { pose_ = normalizedPose(pose); }

void SimulatedDevice::nudge(double yaw, double pitch, double roll)
{
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    setPose(DevicePose{pose_.yaw + finite(yaw), pose_.pitch + finite(pitch), pose_.roll + finite(roll)});
}

} // namespace tarvo
