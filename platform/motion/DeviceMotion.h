#pragma once
// One device-motion sample: the attitude (absent when the source has none) and gravity.
#include "platform/motion/RotationMatrix.h"
#include <optional>

namespace tarvo {

// The reference frames a device-motion request can name. Only the true-north frame is served:
// the others are answered by the same frame, which is what the sky view asks for.
enum class AttitudeReferenceFrame {
    XArbitraryZVertical,
    XArbitraryCorrectedZVertical,
    XMagneticNorthZVertical,
    XTrueNorthZVertical,
};

struct DeviceMotion {
    std::optional<RotationMatrix> attitude;
    Acceleration gravity;
    double timestamp = 0; // seconds since the updates started

    // The attitude's rotation; all nine values 0 when the sample carries no attitude.
    RotationMatrix rotationMatrix() const { return attitude ? *attitude : RotationMatrix::zero(); }
};

} // namespace tarvo
