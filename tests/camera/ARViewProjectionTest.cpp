// Every point the camera view draws comes from one projection of the view as it is now, after every
// resize: a table of window sizes by sun positions, each drawn point checked against a pinhole
// camera worked out here from the engine's altitude and azimuth. The suite runs headless and, in
// CTest, in a real window under Xvfb at pixel ratios 1 and 2 (see CMakeLists.txt).
#include "astronomy/SunObject.h"
#include "platform/core/Angles.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiHarness.h"
#include "tests/camera/CameraTestSupport.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using namespace test;

// A pinhole camera of 55.7 degrees across the view's height looking toward azimuth `yaw`, raised
// by `pitch` (degrees, held upright): where a direction lands on a view of `size`, and whether it
// lies in front. A direction behind is mirrored through the camera, as the arrow's aim takes it.
struct Pinhole {
    QPointF point;
    bool inFront = false;
};
Pinhole pinhole(const HorizontalCoordinate& c, double yaw, double pitch, QSizeF size) {
    const double y = yaw * kRadiansPerDegree, p = pitch * kRadiansPerDegree;
    const double ca = std::cos(c.altitude());
    const double d[3] = {ca * std::sin(c.azimuth()), ca * std::cos(c.azimuth()), std::sin(c.altitude())};
    const double forward[3] = {std::sin(y) * std::cos(p), std::cos(y) * std::cos(p), std::sin(p)};
    const double right[3] = {std::cos(y), -std::sin(y), 0};
    const double up[3] = {-std::sin(y) * std::sin(p), -std::cos(y) * std::sin(p), std::cos(p)};
    auto dot = [&d](const double* v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
    const double z = dot(forward);
    const double t = std::tan(static_cast<double>(55.7f) * kRadiansPerDegree / 2);
    const double aspect = size.width() / size.height();
    const double xn = dot(right) / (std::fabs(z) * t * aspect);
    const double yn = dot(up) / (std::fabs(z) * t);
    return {QPointF((1 + xn) * size.width() / 2, (1 - yn) * size.height() / 2), z > 0};
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Pago Pago, where the sun stands high in the east in the morning and the night comes early.
const Location kPagoPago(-14.2781, -170.7025);

TEST(SkyProjection, EveryDrawnPointFollowsTheViewAsItIsNowAfterEveryResize) {
    const SunObject engine;
    const Instant morning = at("UTC", 2026, 12, 14, 20, 10); // 09:10 local: azimuth about 109, altitude 45
    const Instant night = at("UTC", 2026, 12, 15, 8, 0);     // 21:00 local: below the horizon
    struct Pose {
        const char* name;
        Instant time;
        double yawFromBody, pitchFromBody; // the camera's aim relative to the sun, degrees
        bool bodyInFront;
    };
    const Pose poses[] = {
        {"on screen", morning, 5, -5, true},         {"off to the left", morning, 75, 0, true},
        {"off to the right", morning, -75, 0, true}, {"above", morning, 0, -60, true},
        {"behind", morning, 180, -45, false},        {"below the horizon", night, 0, 0, true},
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // the phone, wider, maximised (the screen's free area) and the phone again
    const QSize sizes[] = {{390, 844}, {600, 844}, screen->availableGeometry().size(), {390, 844}};

    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        const HorizontalCoordinate sun = *engine.horizontalCoordinatesForTime(pose.time, kPagoPago);
        const double yaw = sun.azimuth() / kRadiansPerDegree + pose.yawFromBody;
        const double pitch = sun.altitude() / kRadiansPerDegree + pose.pitchFromBody;
        CameraRig rig; // the perspective is set up once, for the phone, as the camera's activation does
        ARView& view = *rig.view;
        view.setSkyObject(std::make_shared<SunObject>());
        auto place = TRLocation::initWithPlacemark(std::make_shared<Placemark>(kPagoPago));
        view.setSelectedLocation(place);
        view.setDate(pose.time);
        test::selectTime(view, pose.time);
        view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
        view.setInForeground(true);
        view.show(); // a window of its own (a real one under Xvfb)
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            view.resize(size);
            UiHarness::settle();
            rig.frameAt({yaw, pitch, 0});
            ASSERT_EQ(view.size(), size);
            const QSizeF viewSize(view.size());
            EXPECT_EQ(pinhole(sun, yaw, pitch, viewSize).inFront, pose.bodyInFront);

            // the day's markers, the marker of the chosen time and its foot on the horizon
            bool wellInside = false, inside = false;
            auto check = [&](const SkyObjectView& marker, const HorizontalCoordinate& c, const char* what) {
                const Pinhole e = pinhole(c, yaw, pitch, viewSize);
                // a direction on the view is shown, where the projection puts it
                const bool onView = e.inFront && QRectF(QPointF(), viewSize).contains(e.point);
                if (onView) {
                    EXPECT_FALSE(marker.isHidden()) << what;
                }
                if (marker.isHidden())
                    return;
                EXPECT_LE(distance(marker.center(), e.point), 2.0) << what;
                const QPointF q = e.point;
                wellInside =
                    wellInside || (q.x() > 40 && q.x() < size.width() - 40 && q.y() > 40 && q.y() < size.height() - 40);
                inside =
                    inside || (q.x() > 20 && q.x() < size.width() - 20 && q.y() > 20 && q.y() < size.height() - 20);
            };
            ASSERT_EQ(view.skyObjectViews().size(), 48u);
            for (const auto& marker : view.skyObjectViews())
                check(*marker, *marker->coord(), "a marker of the day");
            check(*view.currentSkyObjectView(), sun, "the chosen time's marker");
            check(*view.currentSkyObjectHorizonProjection(), HorizontalCoordinate(0, sun.azimuth()), "its foot");

            // the arrow and its disc: at the bottom middle of the view as it is now, aimed at the sun
            const QPointF arrowAt(size.width() / 2.0, std::min(0.67 * size.height(), size.height() - 72.5));
            if (!inside) {
                ASSERT_FALSE(view.arrowView()->isHidden());
            } else if (wellInside) {
                EXPECT_TRUE(view.arrowView()->isHidden());
            }
            if (!view.arrowView()->isHidden()) {
                EXPECT_LE(distance(view.arrowView()->center(), arrowAt), 2.0);
                EXPECT_LE(distance(view.arrowBackground()->center(), arrowAt), 2.0);
                EXPECT_EQ(view.arrowBackground()->size(), QSizeF(105, 105));
                const QPointF aim = pinhole(sun, yaw, pitch, viewSize).point;
                const double expected = std::atan2(aim.y() - size.height() / 2.0, aim.x() - size.width() / 2.0);
                EXPECT_NEAR(std::remainder(view.arrowView()->rotation() - expected, 2 * M_PI), 0, 0.02);
            }

            // the overlay: the horizon passes where the camera's aim meets it
            view.arDrawingView()->grab();
            const Pinhole horizonAhead =
                pinhole(HorizontalCoordinate(0, yaw * kRadiansPerDegree), yaw, pitch, viewSize);
            if (horizonAhead.inFront && QRectF(QPointF(), viewSize).contains(horizonAhead.point)) {
                const QPainterPath& horizon = view.arDrawingView()->horizonPath();
                ASSERT_FALSE(horizon.isEmpty());
                double nearest = 1e9;
                for (double t = 0; t <= 1.0; t += 1.0 / 2000)
                    nearest = std::min(nearest, distance(horizon.pointAtPercent(t), horizonAhead.point));
                EXPECT_LE(nearest, 2.0);
            }
        }
    }
}

} // namespace
} // namespace tarvo
