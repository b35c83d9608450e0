// The overlay: path pieces and clipping, dots, the horizon, labels and the display switches.
#include "CameraTestSupport.h"
#include "platform/ui/Fonts.h"
#include "camera/ARDrawingView.h"
#include "skydrawing/OverlayLabelSpace.h"
#include "skydrawing/TRAROverlayText.h"
#include <algorithm>
#include <optional>
#include "skydrawing/ARImageTurn.h"
#include "skydrawing/ARPolyline.h"
#include "skydrawing/ARShared.h"
#include "platform/motion/DeviceAttitude.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRSettingsManager.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

constexpr double W = 390, H = 844;

ARMatrix4 viewMatrix(const DevicePose& pose) {
    ARMatrix4 projection, camera, combined;
    makeCameraProjection(projection, 0.0f, 1.0, W / H);
    matrixFromRotationMatrix(camera, attitudeForPose(pose));
    multiplyMatrices(combined, projection, camera);
    return combined;
}

QImage blank() {
    QImage image(static_cast<int>(W), static_cast<int>(H), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TRARSkyObjectPosition sample(double altDeg, double azDeg, bool major = false) {
    TRARSkyObjectPosition p(HorizontalCoordinate(altDeg * kRadiansPerDegree, azDeg * kRadiansPerDegree), Instant(0));
    p.setIsMajorPosition(major);
    return p;
}

int alphaAt(const QImage& image, double x, double y) {
    return qAlpha(image.pixel(static_cast<int>(x), static_cast<int>(y)));
}

int moveCount(const QPainterPath& path) {
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isMoveTo() ? 1 : 0;
    return n;
}

TEST(TRAROverlayPath, SegmentsTowardInfinityAreClippedNotLostOrSmeared) {
    const ARMatrix4 north = viewMatrix({0, 0, 0});
    // the second sample lies all but square to the camera axis: it projects ever further right
    for (double nearlySquare : {89.9999, 90.0 - 1e-10, 90.0 - 1e-14}) {
        SCOPED_TRACE(nearlySquare);
        const QPointF far = ARUtilities::projectAltitudeAzimuth(0.5 * kRadiansPerDegree,
                                                                nearlySquare * kRadiansPerDegree, W, H, north, false);
        ASSERT_TRUE(ARPointIsShown(far));
        EXPECT_GT(far.x(), 1e7);

        TRAROverlayPath path;
        path.setPathColor(Qt::red);
        path.setPathPositions({sample(0.5, 0), sample(0.5, nearlySquare)});
        QImage image = blank();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        path.draw(painter, QRectF(0, 0, W, H), north);
        painter.end();
        ASSERT_TRUE(path.pathVisible());
        const QRectF box = path.bezierPath().boundingRect();
        EXPECT_LT(box.right(), 1e5) << box.right(); // nothing absurdly far handed to the rasteriser

        // the line runs from the middle to the right edge, close to the horizon row
        const QPointF start = ARUtilities::projectAltitudeAzimuth(0.5 * kRadiansPerDegree, 0, W, H, north, false);
        const double slope = (far.y() - start.y()) / (far.x() - start.x());
        for (double x : {W / 2 + 20, W - 30, W - 2}) {
            const double y = start.y() + slope * (x - start.x());
            EXPECT_GT(alphaAt(image, x, y), 200) << x;
        }
        EXPECT_EQ(alphaAt(image, 10, start.y()), 0);
        EXPECT_EQ(alphaAt(image, W / 2, 100), 0);
    }

    // the clipper itself: infinite and huge end points keep their direction
    ARPolyline line(QRectF(0, 0, 100, 100), 0);
    line.lineTo(QPointF(50, 50));
    line.lineTo(QPointF(INFINITY, 50));
    line.lineTo(QPointF(1e300, -1e300));
    const QRectF box = line.path().boundingRect();
    EXPECT_NEAR(box.right(), 100, 1e-6);
    EXPECT_NEAR(box.left(), 50, 1e-6);
}

TEST(TRAROverlayPath, HiddenSamplesBreakTheLine) {
    const ARMatrix4 north = viewMatrix({0, 0, 0});
    TRAROverlayPath path;
    // left part, a sample behind the camera, right part
    path.setPathPositions({sample(5, -5), sample(8, -2), sample(10, 180), sample(8, 2), sample(5, 5)});
    QImage image = blank();
    QPainter painter(&image);
    path.draw(painter, QRectF(0, 0, W, H), north);
    EXPECT_EQ(moveCount(path.bezierPath()), 2);

    // all hidden: nothing drawn and the path is not visible
    TRAROverlayPath hidden;
    hidden.setPathPositions({sample(10, 180), sample(20, 170)});
    QImage empty = blank();
    QPainter p2(&empty);
    hidden.draw(p2, QRectF(0, 0, W, H), north);
    p2.end();
    EXPECT_FALSE(hidden.pathVisible());
    EXPECT_EQ(empty, blank());
    // samples without a position are left out like hidden ones
    TRAROverlayPath gaps;
    gaps.setPathPositions(
        {sample(5, -5), sample(6, -3), TRARSkyObjectPosition(std::nullopt, Instant(0)), sample(6, 3), sample(5, 5)});
    gaps.draw(painter, QRectF(0, 0, W, H), north);
    EXPECT_EQ(moveCount(gaps.bezierPath()), 2);
}

TEST(ARDrawingView, HorizonClosesWhenBothEndsAreUsedAndVanishesOffScreen) {
    ARDrawingView overlay;
    overlay.resize(static_cast<int>(W), static_cast<int>(H));
    overlay.displaySwitches().setShows(DisplaySwitch::Horizon, true);

    overlay.setProjectionCameraTransform(viewMatrix({0, 0, 0}));
    QImage image = blank();
    QPainter painter(&image);
    overlay.drawHorizon(painter);
    painter.end();
    // facing north: points 340..20 degrees are used (0 and 350 among them), so the line closes
    const QPainterPath& h = overlay.horizonPath();
    ASSERT_GE(h.elementCount(), 2);
    EXPECT_EQ(QPointF(h.elementAt(h.elementCount() - 1)), QPointF(h.elementAt(0)));
    // it reaches both screen edges
    EXPECT_GT(alphaAt(image, 1, H / 2), 0);
    EXPECT_GT(alphaAt(image, W - 2, H / 2), 0);

    overlay.setProjectionCameraTransform(viewMatrix({0, 70, 0})); // looking high up
    QImage none = blank();
    QPainter p2(&none);
    overlay.drawHorizon(p2);
    p2.end();
    EXPECT_TRUE(overlay.horizonPath().isEmpty());
    EXPECT_EQ(none, blank());
}

// The compass letters never make way: not for the foot marker beside "S" around noon, nor for an
// hour label on the same spot; the hour label gives way to the letter, as to the marker.
TEST(ARDrawingView, CompassLettersStayWhereOtherLabelsAndMarkersCrowdThem) {
    ARDrawingView overlay;
    overlay.resize(static_cast<int>(W), static_cast<int>(H));
    overlay.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    overlay.setProjectionCameraTransform(viewMatrix({180, 0, 0})); // facing south: "S" in the middle
    const QPointF s(W / 2, H / 2);
    // an hour label (drawn 30 points below its sample) that would stand on the letter
    HorizontalCoordinate above = test::coordinateAt(QPointF(W / 2, H / 2 - 30));
    TRARSkyObjectPosition noon(HorizontalCoordinate(above.altitude(), above.azimuth() + M_PI), Instant(0));
    noon.setIsMajorPosition(true);
    overlay.setSkyObjectPositions({noon});
    const QRectF foot(s.x() - 5, s.y() - 15, 30, 30); // the horizon foot marker just right of the letter
    overlay.setReservedLabelRects({foot});

    QImage image = blank();
    QPainter painter(&image);
    overlay.drawRect(painter, QRectF(0, 0, W, H));
    painter.end();
    const std::vector<QRectF>& drawn = overlay.drawnLabelRects();
    const auto letter = std::find_if(drawn.begin(), drawn.end(), [&](const QRectF& r) { return r.contains(s); });
    ASSERT_NE(letter, drawn.end()) << "the S was left out";
    EXPECT_LT(letter->width(), 40) << "the label at the letter's place is not the letter";
    for (const QRectF& other : drawn) {
        if (&other != &*letter) {
            EXPECT_FALSE(other.intersects(*letter));
            EXPECT_FALSE(other.intersects(foot));
        }
    }
}

// Each path in its own band of the screen; which bands get ink for each set of switches.
TEST(ARDrawingView, DisplaySwitchesChooseWhatIsDrawn) {
    ARDrawingView overlay;
    overlay.resize(static_cast<int>(W), static_cast<int>(H));
    overlay.setSkyObjectType(SkyObjectTypeSun);
    overlay.setProjectionCameraTransform(viewMatrix({0, 0, 0}));
    // labels stand upright only with a device held upright
    auto device = std::make_shared<SimulatedDevice>();
    auto motion = std::make_shared<DeviceMotionManager>(std::make_shared<SimulatedDeviceMotionSource>(device));
    motion->startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame::XTrueNorthZVertical);
    overlay.setMotionManager(motion);
    auto row = [](double altDeg) {
        std::vector<TRARSkyObjectPosition> r;
        for (double az = -20; az <= 20; az += 2.5)
            r.push_back(sample(altDeg, az, az == 0));
        return r;
    };
    overlay.setSkyObjectPositions(row(20));
    overlay.setEquinoxSkyObjectPositions(row(10));
    overlay.setSummerSolsticeSkyObjectPositions(row(-10));
    overlay.setWinterSolsticeSkyObjectPositions(row(-20));
    // the screen row of an altitude at screen column x (circles of altitude bend a little)
    auto yAt = [](double altDeg, double x) {
        const double t = std::tan(static_cast<double>(55.7f) * kRadiansPerDegree / 2);
        const double az = std::atan((2 * x / W - 1) * (W / H) * t);
        return ARUtilities::projectAltitudeAzimuth(altDeg * kRadiansPerDegree, az, W, H, viewMatrix({0, 0, 0}), false)
            .y();
    };
    auto y = [&](double altDeg) { return yAt(altDeg, W / 2); };

    struct Case {
        bool horizon, equinox, june, december, dates;
        bool dayPath, equinoxPath, junePath, decemberPath, horizonLine;
        bool equinoxLabel, juneLabel, decemberLabel;
    };
    const Case cases[] = {
        {false, false, false, false, true, true, false, false, false, false, false, false, false},
        {true, true, false, false, false, true, true, false, false, true, false, false, false},
        {false, true, true, false, true, true, true, true, false, false, true, true, false},
        {false, false, false, true, true, true, false, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizon << c.equinox << c.june << c.december << c.dates);
        overlay.displaySwitches().setShows(DisplaySwitch::Horizon, c.horizon);
        overlay.displaySwitches().setShows(DisplaySwitch::EquinoxPath, c.equinox);
        overlay.displaySwitches().setShows(DisplaySwitch::SummerSolsticePath, c.june);
        overlay.displaySwitches().setShows(DisplaySwitch::WinterSolsticePath, c.december);
        overlay.displaySwitches().setShows(DisplaySwitch::EquinoxSolsticeDates, c.dates);
        QImage image = blank();
        QPainter painter(&image);
        overlay.drawRect(painter, QRectF(0, 0, W, H));
        painter.end();
        const double x = W / 2 + 110; // right of the labels, on the lines
        EXPECT_EQ(alphaAt(image, x, yAt(20, x)) > 0, c.dayPath);
        EXPECT_EQ(alphaAt(image, x, yAt(10, x)) > 0, c.equinoxPath);
        EXPECT_EQ(alphaAt(image, x, yAt(-10, x)) > 0, c.junePath);
        EXPECT_EQ(alphaAt(image, x, yAt(-20, x)) > 0, c.decemberPath);
        EXPECT_EQ(alphaAt(image, x, yAt(0, x)) > 0, c.horizonLine);
        // hour labels: 30 below the day path's noon sample, 20 below the equinox one, 40 right of
        // June's and 40 left of December's
        EXPECT_GT(alphaAt(image, W / 2, y(20) + 30), 0);
        EXPECT_EQ(alphaAt(image, W / 2, y(10) + 20) > 0, c.equinoxLabel);
        EXPECT_EQ(alphaAt(image, W / 2 + 40, y(-10)) > 0, c.juneLabel);
        EXPECT_EQ(alphaAt(image, W / 2 - 40, y(-20)) > 0, c.decemberLabel);
        // season paths have a dot of radius 10 at the major sample, the day path has none
        EXPECT_EQ(alphaAt(image, W / 2 + 6, y(10) - 6) > 0, c.equinoxPath);
        EXPECT_EQ(alphaAt(image, W / 2 + 6, y(20) - 6), 0);
    }
}

TEST(TRAROverlayText, DrawsCentredOnItsPointWithTurningOffsets) {
    const QFont font = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 14);
    TRAROverlayText label(QStringLiteral("E"), Qt::white, font, 0.0, M_PI / 2);
    EXPECT_EQ(label.azimuth(), static_cast<float>(M_PI / 2));
    EXPECT_EQ(label.coord(), HorizontalCoordinate(0.0, static_cast<double>(static_cast<float>(M_PI / 2))));

    // the ink's centre sits at the point plus the offset turned by the rotation
    auto inkCentre = [](const QImage& image) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    n += 1;
                }
        return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
    };
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    label.draw(painter, QRectF(0, 0, 200, 200), QPointF(100, 100), static_cast<float>(M_PI / 2), 40, 0);
    painter.end();
    const QPointF c = inkCentre(image);
    EXPECT_NEAR(c.x(), 100, 1.5);
    EXPECT_NEAR(c.y(), 140, 1.5);

    // without background only the text is drawn; a NaN point draws nothing
    label.setHideBackground(true);
    QImage bare(200, 200, QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    QPainter p2(&bare);
    label.draw(p2, QRectF(0, 0, 200, 200), QPointF(100, 100), 0.0f, 0, 0);
    label.draw(p2, QRectF(0, 0, 200, 200), QPointF(std::nan(""), 50), 0.0f, 0, 0);
    p2.end();
    int translucent = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb px = bare.pixel(x, y);
            if (qAlpha(px) > 40 && qRed(px) < 40)
                ++translucent; // the black background would show here
        }
    EXPECT_EQ(translucent, 0);
    EXPECT_LT(inkCentre(bare).y(), 110);

    // a label whose sky position is behind the camera is not drawn
    QImage none(200, 200, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    QPainter p3(&none);
    label.draw(p3, QRectF(0, 0, 200, 200), viewMatrix({270, 0, 0}), 0.0f, 0, 0);
    p3.end();
    EXPECT_EQ(inkCentre(none), QPointF(-1, -1));
}

TEST(ARDrawingView, HourLabelsTakeTheTimeFormatWhenTheSamplesAreSet) {
    PreferenceStore& store = PreferenceStore::standard();
    store.setInteger(TRTimeFormatPreferenceKey, 0);
    ARDrawingView overlay;
    overlay.setTimeZone(*TimeZone::named("UTC")); // the formatters are shared: not the zone another view left
    std::vector<TRARSkyObjectPosition> samples;
    for (int h = 0; h <= 2; ++h) {
        TRARSkyObjectPosition p(HorizontalCoordinate(0.1, 0.1), test::at("UTC", 2024, 3, 20, 12 + h));
        p.setIsMajorPosition(h != 1);
        samples.push_back(p);
    }
    overlay.setSkyObjectPositions(samples);
    overlay.setEquinoxSkyObjectPositions(samples);
    ASSERT_EQ(overlay.skyObjectLabels().size(), 2u);
    EXPECT_EQ(overlay.skyObjectLabels()[0].text(), "12pm");
    EXPECT_EQ(overlay.skyObjectLabels()[1].text(), "2pm");
    EXPECT_EQ(overlay.equinoxLabels()[0].text(), "12pm Mar 20");
    EXPECT_EQ(overlay.skyObjectLabels()[0].position(), samples[0]);

    store.setInteger(TRTimeFormatPreferenceKey, 1);
    EXPECT_EQ(overlay.skyObjectLabels()[0].text(), "12pm"); // kept until the next samples
    overlay.setSkyObjectPositions(samples);
    EXPECT_EQ(overlay.skyObjectLabels()[0].text(), "12:00");
    store.removeObjectForKey(TRTimeFormatPreferenceKey);
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

TEST(ARImageTurn, TurnsClockwiseAboutTheCentreAndKeepsTheRatio) {
    QImage picture(21, 21, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    for (int y = 9; y <= 11; ++y)
        for (int x = 17; x <= 19; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, 255)); // a dot right of the centre
    const QImage turned = turnedImage(picture, M_PI / 2);
    EXPECT_EQ(turned.devicePixelRatio(), 2.0);
    const QPointF centre(turned.width() / 2.0, turned.height() / 2.0);
    // a quarter turn clockwise on screen takes "right of the centre" to "below the centre"
    EXPECT_GT(qAlpha(turned.pixel(static_cast<int>(centre.x()), static_cast<int>(centre.y() + 8))), 200);
    EXPECT_EQ(qAlpha(turned.pixel(static_cast<int>(centre.x() + 8), static_cast<int>(centre.y()))), 0);
    EXPECT_EQ(qAlpha(turned.pixel(static_cast<int>(centre.x()), static_cast<int>(centre.y() - 8))), 0);
    // no turn is the same picture; NaN is left alone
    const QImage same = turnedImage(picture, 0);
    EXPECT_GT(qAlpha(same.pixel(same.width() / 2 + 8, same.height() / 2)), 200);
    EXPECT_EQ(turnedImage(picture, std::nan("")), picture);
}

} // namespace
} // namespace tarvo

namespace tarvo {
namespace {

// Labels drawn in one pass never print over each other or over a reserved rectangle: a later
// label that would is left out, one clear of them is drawn.
TEST(OverlayLabelSpaceTest, ALabelOverAnEarlierOneOrAReservedRectangleIsLeftOut) {
    const QFont font(QStringLiteral("Roboto Condensed"), 12);
    TRAROverlayText six(QStringLiteral("6pm"), Qt::white, font, 0.0, 0.0);
    TRAROverlayText five(QStringLiteral("5pm"), Qt::yellow, font, 0.0, 0.0);
    auto paint = [&](bool space, bool both, QPointF fiveAt, QRectF reserved) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        std::optional<OverlayLabelSpace> labels;
        if (space) {
            labels.emplace();
            labels->reserve(reserved);
        }
        six.draw(p, QRectF(0, 0, 200, 100), QPointF(60, 50), 0.0f, 0, 0);
        if (both)
            five.draw(p, QRectF(0, 0, 200, 100), fiveAt, 0.0f, 0, 0);
        return image;
    };
    const QImage onlySix = paint(false, false, {}, {});
    EXPECT_NE(paint(false, true, QPointF(66, 52), {}), onlySix); // without a space they overprint
    EXPECT_EQ(paint(true, true, QPointF(66, 52), {}), onlySix);  // with one the later label goes
    EXPECT_NE(paint(true, true, QPointF(150, 50), {}), onlySix); // clear of it, it is drawn
    // a reserved rectangle (the marker) keeps the first label out too
    QImage blank(200, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    EXPECT_EQ(paint(true, false, {}, QRectF(50, 40, 20, 20)), blank);
}

} // namespace
} // namespace tarvo
