/*
 * Builds the attitude matrix of a yaw, pitch and roll pose and derives gravity from it as the
 * negated third column. The rows are screen right, screen up and the negated camera axis, in a
 * north-west-up frame.
 */
#include "platform/motion/DeviceAttitude.h"
#include "platform/core/Angles.h"
#include <cmath>

namespace tarvo {

RotationMatrix attitudeForPose(const DevicePose& pose) {
    const double cy = std::cos(pose.yaw * kRadiansPerDegree), sy = std::sin(pose.yaw * kRadiansPerDegree);
    const double cp = std::cos(pose.pitch * kRadiansPerDegree), sp = std::sin(pose.pitch * kRadiansPerDegree);
    const double cr = std::cos(pose.roll * kRadiansPerDegree), sr = std::sin(pose.roll * kRadiansPerDegree);

    // Frame: X north, Y west, Z up. Camera forward F, screen up U0 and screen right X0 before roll.
    const double f[3] = {cp * cy, -cp * sy, sp};
    const double u0[3] = {-sp * cy, sp * sy, cp};
    // At zero yaw, X0 is (0, -1, 0), which is east: on the right of a camera facing north.
    const double x0[3] = {-sy, -cy, 0.0};

    RotationMatrix r;
    // Roll turns the pre-roll screen axes about the camera axis. At roll 90, the right axis
    // becomes -U0 and the up axis becomes X0.
    const double xr[3] = {cr * x0[0] - sr * u0[0], cr * x0[1] - sr * u0[1], cr * x0[2] - sr * u0[2]};
    const double yr[3] = {cr * u0[0] + sr * x0[0], cr * u0[1] + sr * x0[1], cr * u0[2] + sr * x0[2]};
    r.m11 = xr[0];
    r.m12 = xr[1];
    r.m13 = xr[2];
    r.m21 = yr[0];
    r.m22 = yr[1];
    r.m23 = yr[2];
    r.m31 = -f[0];
    r.m32 = -f[1];
    r.m33 = -f[2];
    return r;
}

Acceleration gravityForAttitude(const RotationMatrix& a) { return Acceleration{-a.m13, -a.m23, -a.m33}; }

} // namespace tarvo
