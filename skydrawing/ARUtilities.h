#pragma once
// Sky-to-screen projection: 4x4 matrices in column-major order (row r, column c at index 4c + r),
// the perspective of the active camera, the camera matrix of the device attitude, and the
// projection of a horizontal coordinate onto a view. Shared by the camera and map overlays.
#include "astronomy/Coordinates.h"
#include "platform/motion/RotationMatrix.h"
#include <QPointF>
#include <QRectF>
#include <array>
#include <cmath>

namespace tarvo {

using ARMatrix4 = std::array<double, 16>;
using ARVector4 = std::array<double, 4>;

constexpr ARMatrix4 kARZeroMatrix{};
constexpr ARMatrix4 kARIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = m * (x, y, z, w)
void multiplyMatrixByVector(ARVector4& out, const ARMatrix4& m, double x, double y, double z, double w);
// OpenGL-style perspective with f = 1 / tan(fovy / 2); out[15] is 0.
void makePerspectiveMatrix(ARMatrix4& out, double fovy, double aspect, double near, double far);
// out = a * b. Safe when out is also a or b.
void multiplyMatrices(ARMatrix4& out, const ARMatrix4& a, const ARMatrix4& b);
// The rotation in the upper-left 3x3 block (rows stay rows), 1 at out[15], zeros elsewhere.
void matrixFromRotationMatrix(ARMatrix4& out, const RotationMatrix& rotation);

// The point of a direction that is not shown: both coordinates NaN.
inline QPointF ARHiddenPoint() { return QPointF(std::nan(""), std::nan("")); }
inline bool ARPointIsShown(const QPointF& p) { return !std::isnan(p.x()) && !std::isnan(p.y()); }

// Camera set-up constants.
constexpr float kARDefaultFieldOfView = 55.7f; // degrees, for a camera that reports 0
constexpr double kARNearPlane = 0.25;
constexpr double kARFarPlane = static_cast<double>(1.1f);

// The perspective of a camera: fieldOfView (degrees, long side of the picture; 0 = unknown) divided
// by the zoom factor serves as the vertical field of view of the portrait view of the given
// aspect (width / height). Writes the matrix and returns the effective field of view in degrees.
float makeCameraProjection(ARMatrix4& out, float fieldOfView, double zoomFactor, double aspect);

class ARUtilities {
public:
    ARUtilities() = delete;

    // Screen point of a sky position in a view of the frame's size (its origin is ignored), or the
    // hidden point when the position lies behind the camera and points behind are not allowed.
    static QPointF getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate, const QRectF& frame,
                                                         const ARMatrix4& projectionTransform,
                                                         bool allowingPointsBehind);

    // The same with the view's width and height given directly.
    static QPointF projectAltitudeAzimuth(double altitude, double azimuth, double width, double height,
                                          const ARMatrix4& projectionTransform, bool allowingPointsBehind);
};

} // namespace tarvo
