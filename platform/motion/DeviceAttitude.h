#pragma once
// Attitude helpers: a rotation from the way a hand-held device is pointed, and its gravity.
#include "platform/motion/RotationMatrix.h"

namespace tarvo {

// How a portrait device is held, in degrees:
//  yaw   - azimuth the back camera faces, from true north through east;
//  pitch - elevation of the camera axis above the horizon (negative below);
//  roll  - turn of the device about the camera axis, positive clockwise as the user sees the
//          screen (the top edge moves to the right).
struct DevicePose {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
    bool operator==(const DevicePose&) const = default;
};

// The attitude rotation (rows = device axes in the true-north frame) of a pose.
RotationMatrix attitudeForPose(const DevicePose& pose);
// Gravity in device axes, in g: the reference frame's down vector (0, 0, -1) turned into device axes.
Acceleration gravityForAttitude(const RotationMatrix& attitude);

} // namespace tarvo
