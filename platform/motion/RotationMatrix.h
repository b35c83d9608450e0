#pragma once
// A device attitude as a 3x3 rotation and the gravity vector, in the true-north reference frame.
//
// Reference frame: X toward true north, Y toward west, Z vertical up (right-handed).
// Row i of the rotation is device axis i expressed in that frame: row 1 is the device's X axis
// (toward the right edge of a portrait screen), row 2 its Y axis (toward the top edge), row 3 its
// Z axis (out of the screen, toward the user). The back camera looks along -Z.
// Multiplying the rotation by a reference-frame vector gives the same vector in device axes.

namespace tarvo {

struct RotationMatrix {
    double m11 = 1, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 1, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 1;

    static RotationMatrix zero() { return RotationMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0}; }
    bool operator==(const RotationMatrix&) const = default;
};

// Acceleration vector in units of g, in device axes.
struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Acceleration&) const = default;
};

} // namespace tarvo
