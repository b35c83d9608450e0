/*
 * Column-major matrix helpers and the sky projection. The perspective from makeCameraProjection
 * and the attitude matrix from matrixFromRotationMatrix can be combined with multiplyMatrices into
 * the one matrix that projectAltitudeAzimuth applies to altitude and azimuth in radians. The
 * result is a point in view coordinates, or the hidden point for a position behind the camera.
 */
#include "skydrawing/ARUtilities.h"
#include "platform/core/Angles.h"

namespace tarvo {

void multiplyMatrixByVector(ARVector4& out, const ARMatrix4& m, double x, double y, double z, double w) {
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
}

void makePerspectiveMatrix(ARMatrix4& out, double fovy, double aspect, double near, double far) {
    // Example: fovy of 90 degrees in radians gives f = 1, and with aspect 0.5 out[0] becomes 2.
    const double f = 1.0 / std::tan(fovy / 2.0);
    out.fill(0.0);
    out[0] = f / aspect;
    out[5] = f;
    // With the camera planes 0.25 and 1.1, out[10] = 1.35 / -0.85 ≈ -1.59 and out[14] = 0.55 /
    // -0.85 ≈ -0.65. The -1 in out[11] copies -z into w for the perspective divide.
    out[10] = (near + far) / (near - far);
    out[11] = -1.0;
    out[14] = 2.0 * far * near / (near - far);
}

void multiplyMatrices(ARMatrix4& out, const ARMatrix4& a, const ARMatrix4& b) {
    // Summing into a temporary is what lets out be a or b: writing straight into out would
    // overwrite entries still needed by later sums.
    ARMatrix4 result{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + j] * b[4 * i + k];
            result[4 * i + j] = sum;
        }
    }
    out = result;
}

void matrixFromRotationMatrix(ARMatrix4& out, const RotationMatrix& r) {
    out = ARMatrix4{r.m11, r.m21, r.m31, 0.0, r.m12, r.m22, r.m32, 0.0, r.m13, r.m23, r.m33, 0.0, 0.0, 0.0, 0.0, 1.0};
}

float makeCameraProjection(ARMatrix4& out, float fieldOfView, double zoomFactor, double aspect) {
    const float fov = fieldOfView == 0.0f ? kARDefaultFieldOfView : fieldOfView;
    // A zoom factor that is not a positive number is taken as no zoom.
    const double zoom = (std::isfinite(zoomFactor) && zoomFactor > 0.0) ? zoomFactor : 1.0;
    // Example: a reported 0 becomes 55.7 degrees, and a zoom of 2 narrows it to 27.85 degrees,
    // which is also the value returned.
    const float horizontalFOV = static_cast<float>(static_cast<double>(fov) / zoom);
    makePerspectiveMatrix(out, static_cast<double>(horizontalFOV) * kRadiansPerDegree, aspect, kARNearPlane,
                          kARFarPlane);
    return horizontalFOV;
}

QPointF ARUtilities::getViewLocationOfHorizontalCoordinate(const HorizontalCoordinate& coordinate, const QRectF& frame,
                                                           const ARMatrix4& projectionTransform,
                                                           bool allowingPointsBehind) {
    return projectAltitudeAzimuth(coordinate.altitude(), coordinate.azimuth(), frame.width(), frame.height(),
                                  projectionTransform, allowingPointsBehind);
}

QPointF ARUtilities::projectAltitudeAzimuth(double h, double a, double width, double height, const ARMatrix4& m,
                                            bool allowingPointsBehind) {
    double s;
    double k;
    // Within a thousandth of a radian of the horizon the point is (-cos a, sin a, 0) on the unit
    // circle, which avoids dividing by a tangent near 0.
    if (h > -0.001 && h < 0.001) {
        s = 0.0;
        k = 1.0;
    } else {
        s = h > 0.0 ? 1.0 : -1.0;
        const double degrees = h * kDegreesPerRadian;
        // Elsewhere the direction is scaled so its third component is -1 above the horizon and +1
        // below. For example, h = 45 degrees and a = 0 give (-1, 0, -1). Near the zenith k is 0,
        // giving (0, 0, -1) instead of dividing by tan 90 degrees.
        k = (degrees > 89.999 && degrees < 90.001) ? 0.0 : 1.0 / std::fabs(std::tan(h));
    }
    ARVector4 c;
    multiplyMatrixByVector(c, m, -k * std::cos(a), k * std::sin(a), -s, 1.0);
    // A NaN c2 (NaN input) fails this test as well, so such positions stay hidden.
    if (!(c[2] < 0.0) && !allowingPointsBehind)
        return ARHiddenPoint();
    // Dividing by |w| keeps the signs of c0 and c1, so a point let through from behind stays on
    // its own side of the centre.
    const double w = std::fabs(c[3]);
    // A normalised x of +1 lands on the left edge and -1 on the right: width 400 with c0/w = 0.5
    // gives x = 100. A normalised y of +1 lands on the bottom edge.
    const double x = width * 0.5 * (1.0 - c[0] / w);
    const double y = height - 0.5 * (1.0 - c[1] / w) * height;
    return QPointF(x, y);
}

} // namespace tarvo
