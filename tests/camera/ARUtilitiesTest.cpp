// Projection of sky positions, checked against an independent pinhole camera model.
#include "CameraTestSupport.h"
#include "skydrawing/ARUtilities.h"
#include "platform/core/Angles.h"
#include "platform/motion/DeviceAttitude.h"
#include <gtest/gtest.h>
#include <cmath>

namespace tarvo {
namespace {

// ---- an independent camera: east-north-up vectors, pinhole with vertical field of view ----
struct V3 {
    // Components along east, north and up; skyDirection gives unit vectors in this frame, so a dot
    // product of two of them is the cosine of the angle between them.
    double e, n, u;
};
V3 operator*(double s, V3 v) { return {s * v.e, s * v.n, s * v.u}; }
V3 operator+(V3 a, V3 b) { return {a.e + b.e, a.n + b.n, a.u + b.u}; }
double dot(V3 a, V3 b) { return a.e * b.e + a.n * b.n + a.u * b.u; }
// Altitude up from the horizon, azimuth clockwise from north toward east: altitude 0 and azimuth
// 90 give (1, 0, 0), due east, and altitude 90 gives (0, 0, 1) whatever the azimuth.
V3 skyDirection(double altDeg, double azDeg) {
    return {std::cos(altDeg * kRadiansPerDegree) * std::sin(azDeg * kRadiansPerDegree),
            std::cos(altDeg * kRadiansPerDegree) * std::cos(azDeg * kRadiansPerDegree),
            std::sin(altDeg * kRadiansPerDegree)};
}

// Builds its own orthonormal camera basis from yaw, pitch and roll, so that it shares no code with
// the projection it checks.
struct PinholeCamera {
    double yaw, pitch, roll; // degrees; roll clockwise as seen on the screen
    double fovyDeg, width, height;

    // Returns false when the direction is behind the camera.
    bool project(V3 d, double& x, double& y) const {
        const V3 fwd = skyDirection(pitch, yaw);
        // Horizontal and perpendicular to fwd: the dot product is cos p sin y cos y − cos p cos y
        // sin y = 0; facing north it is due east.
        const V3 right0{std::cos(yaw * kRadiansPerDegree), -std::sin(yaw * kRadiansPerDegree), 0.0};
        // Tilting the forward direction up by 90 degrees gives the screen's up before roll; facing
        // level north this is straight up, (0, 0, 1).
        const V3 up0 = skyDirection(pitch + 90.0, yaw);
        // Roll turns right and up together within the plane perpendicular to fwd, which keeps the
        // basis orthonormal.
        const double c = std::cos(roll * kRadiansPerDegree), s = std::sin(roll * kRadiansPerDegree);
        const V3 right = c * right0 + (-s) * up0;
        const V3 up = c * up0 + s * right0;
        // Depth along the view axis; at zero or below, the direction lies on or behind the camera
        // plane and has no image.
        const double z = dot(d, fwd);
        if (z <= 0)
            return false;
        // t is the tangent of half the vertical field, so a point at the top or bottom edge of
        // that field lands at y = 0 or y = height.
        const double t = std::tan(fovyDeg * kRadiansPerDegree / 2);
        const double aspect = width / height;
        // Dividing by aspect × t maps the horizontal field's edges to ±1. Straight ahead on a 390
        // × 844 screen gives x = 195.
        x = width / 2 * (1 + dot(d, right) / z / (aspect * t));
        // The minus sign is there because screen y grows downward.
        y = height / 2 * (1 - dot(d, up) / z / t);
        return true;
    }
};

// Combines the projection (its field of view in radians) with the rotation for the pose. Per the
// ARMatrix test below, the product applies the right-hand factor first, so the rotation acts
// before the perspective.
ARMatrix4 viewMatrix(const DevicePose& pose, double fovyDeg, double w, double h) {
    ARMatrix4 projection, camera, combined;
    makePerspectiveMatrix(projection, fovyDeg * kRadiansPerDegree, w / h, kARNearPlane, kARFarPlane);
    matrixFromRotationMatrix(camera, attitudeForPose(pose));
    multiplyMatrices(combined, projection, camera);
    return combined;
}

TEST(ARProjection, AgreesWithAnIndependentPinholeCamera) {
    struct Case {
        DevicePose pose;
        double alt, az; // degrees
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0},        {{0, 0, 0}, 10, 15},       {{90, 0, 0}, 5, 100},   {{200, 35, 0}, 35, 200},
        {{200, 35, 0}, 50, 185},  {{300, -20, 0}, -25, 310}, {{45, 10, 30}, 20, 60}, {{45, 10, -75}, 0.5, 30},
        {{359, 60, 170}, 70, 10}, {{120, 80, 0}, 85, 300},   {{10, -60, 0}, -50, 5}, {{180, 0, 90}, 12, 170},
    };
    // 55.7 degrees is the field that makeCameraProjection returns for a zoom of 0, as checked in
    // CameraPerspective.
    const double W = 390, H = 844, fovy = 55.7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << c.pose.yaw << "/" << c.pose.pitch << "/" << c.pose.roll << " sky "
                                        << c.alt << "/" << c.az);
        const ARMatrix4 m = viewMatrix(c.pose, fovy, W, H);
        const PinholeCamera cam{c.pose.yaw, c.pose.pitch, c.pose.roll, fovy, W, H};
        double ex = 0, ey = 0;
        // Each case is chosen so that the target is ahead of the model camera; otherwise there
        // would be nothing to compare.
        ASSERT_TRUE(cam.project(skyDirection(c.alt, c.az), ex, ey));
        const QPointF p = ARUtilities::getViewLocationOfHorizontalCoordinate(
            HorizontalCoordinate(c.alt * kRadiansPerDegree, c.az * kRadiansPerDegree), QRectF(0, 0, W, H), m, false);
        ASSERT_TRUE(ARPointIsShown(p));
        // The tolerance scales with the screen: 1e-6 × 390 is about 0.0004 pixel.
        EXPECT_NEAR(p.x(), ex, 1e-6 * W);
        EXPECT_NEAR(p.y(), ey, 1e-6 * H);
    }
}

TEST(ARProjection, FacingADirectionPutsItAtTheCentreWithEastToTheRightOfNorth) {
    const double W = 390, H = 844;
    for (double yaw : {0.0, 73.0, 181.5, 300.0}) {
        for (double pitch : {-40.0, 0.0, 25.0, 60.0}) {
            const ARMatrix4 m = viewMatrix({yaw, pitch, 0}, 55.7, W, H);
            // the horizon band is flattened, so use the general branch unless the pitch is 0
            const QPointF p =
                ARUtilities::projectAltitudeAzimuth(pitch * kRadiansPerDegree, yaw * kRadiansPerDegree, W, H, m, false);
            EXPECT_NEAR(p.x(), W / 2, 1e-9);
            EXPECT_NEAR(p.y(), H / 2, 1e-9);
        }
    }
    const ARMatrix4 north = viewMatrix({0, 0, 0}, 55.7, W, H);
    // Level and facing north, +20 degrees of azimuth must fall to the right of centre and stay on
    // the middle row, and +20 degrees of altitude must rise, which means a smaller y.
    const QPointF east = ARUtilities::projectAltitudeAzimuth(0, 20 * kRadiansPerDegree, W, H, north, false);
    const QPointF west = ARUtilities::projectAltitudeAzimuth(0, -20 * kRadiansPerDegree, W, H, north, false);
    const QPointF up = ARUtilities::projectAltitudeAzimuth(20 * kRadiansPerDegree, 0, W, H, north, false);
    EXPECT_GT(east.x(), W / 2);
    EXPECT_LT(west.x(), W / 2);
    EXPECT_NEAR(east.y(), H / 2, 1e-9);
    EXPECT_LT(up.y(), H / 2);
}

TEST(ARProjection, PointsBehindTheCameraAreHiddenUnlessAllowed) {
    const double W = 390, H = 844;
    const ARMatrix4 m = viewMatrix({0, 0, 0}, 55.7, W, H);
    // Altitude 10, azimuth π is due south, so it is behind a camera facing north.
    const HorizontalCoordinate south(10 * kRadiansPerDegree, M_PI);
    EXPECT_FALSE(
        ARPointIsShown(ARUtilities::getViewLocationOfHorizontalCoordinate(south, QRectF(0, 0, W, H), m, false)));
    const QPointF behind = ARUtilities::getViewLocationOfHorizontalCoordinate(south, QRectF(0, 0, W, H), m, true);
    ASSERT_TRUE(ARPointIsShown(behind));
    // directly behind and above: mirrored to the centre column, above the middle
    EXPECT_NEAR(behind.x(), W / 2, 1e-9);
}

// With the identity as the matrix, the projection hands back the direction vector it built:
// x = W/2 (1 - v0), y = H/2 (1 + v1), shown only when v2 < 0.
TEST(ARProjection, DirectionVectorBandsAndZenith) {
    const double W = 200, H = 100;
    struct Case {
        double h, a;
        bool shown;
        double v0, v1; // expected when shown (or with points behind allowed)
    };
    // An azimuth of 0.7 radians makes both cos and sin nonzero, so both screen components are
    // tested.
    const double a = 0.7;
    // Away from the bands the vector is the horizontal direction scaled by cot(h). At h = 0.001, k
    // is about 1000; at π/4, k is 1, so azimuth 0 gives v0 = −1 and v1 = 0.
    const double k = 1.0 / std::tan(0.001);
    // Altitudes with |h| < 0.001 must act as 0, and ±0.001 must not. An altitude 0.0005° below the
    // zenith must give the zenith's (0, 0) within 1e-9, even though cot there is about 8.7e-6.
    const Case cases[] = {
        {0.0, a, false, -std::cos(a), std::sin(a)},    // horizon: v2 = 0, hidden
        {0.0005, a, false, -std::cos(a), std::sin(a)}, // inside the band, same as 0
        {-0.0009, a, false, -std::cos(a), std::sin(a)},
        {0.001, a, true, -k * std::cos(a), k * std::sin(a)}, // band edge takes the general branch
        {-0.001, a, false, -k * std::cos(a), k * std::sin(a)},
        {M_PI / 2, a, true, 0.0, 0.0}, // zenith: k = 0
        {89.9995 * kRadiansPerDegree, a, true, 0.0, 0.0},
        {M_PI / 4, 0.0, true, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h=" << c.h);
        const QPointF p = ARUtilities::projectAltitudeAzimuth(c.h, c.a, W, H, kARIdentityMatrix, false);
        EXPECT_EQ(ARPointIsShown(p), c.shown);
        // With points behind allowed, every case is shown, so its vector can always be read back.
        const QPointF q = ARUtilities::projectAltitudeAzimuth(c.h, c.a, W, H, kARIdentityMatrix, true);
        ASSERT_TRUE(ARPointIsShown(q));
        // This inverts x = W/2 (1 − v0). The tolerance grows with |v| because v reaches about 1000
        // at the band edge.
        EXPECT_NEAR(1.0 - 2.0 * q.x() / W, c.v0, 1e-9 * std::max(1.0, std::fabs(c.v0)));
        EXPECT_NEAR(2.0 * q.y() / H - 1.0, c.v1, 1e-9 * std::max(1.0, std::fabs(c.v1)));
    }
}

TEST(ARProjection, ZeroMatrixAndBadInputGiveTheHiddenPoint) {
    for (bool behind : {false, true}) {
        // A zero matrix, a NaN altitude and an infinite azimuth must all give the hidden point,
        // whichever flag is passed.
        EXPECT_FALSE(ARPointIsShown(ARUtilities::projectAltitudeAzimuth(0.3, 1.0, 390, 844, kARZeroMatrix, behind)));
        const ARMatrix4 m = viewMatrix({0, 0, 0}, 55.7, 390, 844);
        EXPECT_FALSE(ARPointIsShown(ARUtilities::projectAltitudeAzimuth(std::nan(""), 0.0, 390, 844, m, behind)));
        EXPECT_FALSE(ARPointIsShown(ARUtilities::projectAltitudeAzimuth(0.1, INFINITY, 390, 844, m, behind)));
    }
}

TEST(ARProjection, FrameOriginIsIgnored) {
    const ARMatrix4 m = viewMatrix({30, 20, 10}, 55.7, 390, 844);
    const HorizontalCoordinate c(25 * kRadiansPerDegree, 40 * kRadiansPerDegree);
    // Only the frame's size enters the result: a rect moved to (−50, 120) must give the same
    // point.
    const QPointF p = ARUtilities::getViewLocationOfHorizontalCoordinate(c, QRectF(0, 0, 390, 844), m, false);
    const QPointF q = ARUtilities::getViewLocationOfHorizontalCoordinate(c, QRectF(-50, 120, 390, 844), m, false);
    EXPECT_EQ(p, q);
}

TEST(ARMatrix, ProductsIdentityAndRotationLayout) {
    // a: translation by (1, 2, 3); b: scale by (2, 3, 4). a*b scales then translates.
    const ARMatrix4 a{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const ARMatrix4 b{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    ARMatrix4 ab, ba, same;
    multiplyMatrices(ab, a, b);
    multiplyMatrices(ba, b, a);
    ARVector4 v;
    // ab·v = a(b v): (1, 1, 1) is scaled to (2, 3, 4), then translated to (3, 5, 7). In the other
    // order, (2, 3, 4) is scaled to (4, 9, 16).
    multiplyMatrixByVector(v, ab, 1, 1, 1, 1);
    EXPECT_EQ(v, (ARVector4{3, 5, 7, 1}));
    multiplyMatrixByVector(v, ba, 1, 1, 1, 1);
    EXPECT_EQ(v, (ARVector4{4, 9, 16, 1}));
    multiplyMatrices(same, a, kARIdentityMatrix);
    EXPECT_EQ(same, a);
    multiplyMatrices(same, kARIdentityMatrix, b);
    EXPECT_EQ(same, b);
    // the result may be one of the factors
    ARMatrix4 inPlace = a;
    multiplyMatrices(inPlace, inPlace, b);
    EXPECT_EQ(inPlace, ab);

    ARMatrix4 r;
    matrixFromRotationMatrix(r, RotationMatrix{});
    EXPECT_EQ(r, kARIdentityMatrix);
    matrixFromRotationMatrix(r, RotationMatrix{1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The nine values fill the flat array as 1, 4, 7 / 2, 5, 8 / 3, 6, 9. The fourth row and
    // column are the identity's, so even the zero rotation keeps a 1 in the last slot.
    EXPECT_EQ(r, (ARMatrix4{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1}));
    matrixFromRotationMatrix(r, RotationMatrix::zero());
    EXPECT_EQ(r, (ARMatrix4{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ARMatrix, CameraPerspective) {
    ARMatrix4 p;
    // The call returns the vertical field in degrees: 0 gives 55.7. Dividing 70 by 2 gives 35.
    EXPECT_FLOAT_EQ(makeCameraProjection(p, 0.0f, 1.0, 0.5), 55.7f);
    // The float 55.7f is widened exactly as the function would widen it, so the expected f matches
    // to the last bit.
    const double f = 1.0 / std::tan(static_cast<double>(55.7f) * kRadiansPerDegree / 2);
    EXPECT_DOUBLE_EQ(p[5], f);
    // The horizontal scale is f divided by the aspect, here 0.5.
    EXPECT_DOUBLE_EQ(p[0], f / 0.5);
    EXPECT_NEAR(p[10], -1.588235, 1e-6);
    EXPECT_NEAR(p[14], -0.647059, 1e-6);
    // Column-major, so p[11] = −1 with p[15] = 0 makes the fourth output component the negated
    // depth.
    EXPECT_EQ(p[11], -1.0);
    EXPECT_EQ(p[15], 0.0);
    EXPECT_FLOAT_EQ(makeCameraProjection(p, 70.0f, 2.0, 0.5), 35.0f);
    EXPECT_FLOAT_EQ(makeCameraProjection(p, 70.0f, 0.0, 0.5), 70.0f); // a zoom of 0 is no zoom
}

} // namespace
} // namespace tarvo
