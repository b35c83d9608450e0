// A picture of the camera view for a fixed place, time and attitude: the sun's day path with its hour
// markers and labels, the three season paths with their dots and dates, the horizon and the compass
// labels, over a plain sky. Saved as out/camera-overlay.png (under $TARVO_OUT_DIR when set, else
// under the source tree) and checked at a few pixels.
#include "CameraTestSupport.h"
#include "astronomy/MoonObject.h"
#include "platform/assets/AssetNames.h"
#include "astronomy/SunObject.h"
#include "platform/core/Angles.h"
#include "services/TRLocationManager.h"
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

QString outputDirectory() {
    if (!qEnvironmentVariableIsEmpty("TARVO_OUT_DIR"))
        return qEnvironmentVariable("TARVO_OUT_DIR");
    const QString source = qEnvironmentVariable("TARVO_SOURCE_DIR", QStringLiteral("."));
    return QDir(source).filePath(QStringLiteral("out"));
}

// A camera picture stand-in: a blue sky over a darker ground.
void paintSky(QPainter& painter, const QRectF& rect, double horizonY) {
    QLinearGradient sky(rect.topLeft(), QPointF(rect.left(), horizonY));
    sky.setColorAt(0, QColor(0x3C, 0x6E, 0xB4));
    sky.setColorAt(1, QColor(0xA8, 0xC8, 0xE8));
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), horizonY - rect.top()), sky);
    painter.fillRect(QRectF(rect.left(), horizonY, rect.width(), rect.bottom() - horizonY), QColor(0x4A, 0x55, 0x3C));
}

bool near(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

TEST(CameraOverlayRender, ParisInJuneLookingSouthWest) {
    test::CameraRig rig;
    ARView& view = *rig.view;
    view.configureProjection(0.0f, 0.5); // the wide lens
    view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    view.displaySwitches().setShows(DisplaySwitch::EquinoxPath, true);
    view.displaySwitches().setShows(DisplaySwitch::SummerSolsticePath, true);
    view.displaySwitches().setShows(DisplaySwitch::WinterSolsticePath, true);
    view.displaySwitches().setShows(DisplaySwitch::EquinoxSolsticeDates, true);
    // the place is the service's selected place, so hour labels read in its zone
    TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("Europe/Paris", 48.8566, 2.3522));
    view.setSelectedLocation(TRLocationManager::sharedInstance().selectedLocation()); // as its screen hands it
    view.setSkyObject(std::make_shared<SunObject>());
    view.setDate(test::at("Europe/Paris", 2024, 6, 10, 12));
    test::selectTime(view, test::at("Europe/Paris", 2024, 6, 10, 16, 30));
    view.setInForeground(true);
    const DevicePose pose{225, 30, 0};
    rig.frameAt(pose);

    const double W = 390, H = 844, dpr = 2;
    QImage image(static_cast<int>(W * dpr), static_cast<int>(H * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    const QPointF south =
        view.arDrawingView()->getViewLocationOfHorizontalCoordinate(HorizontalCoordinate(0, M_PI), false);
    ASSERT_TRUE(ARPointIsShown(south));
    {
        QPainter painter(&image);
        paintSky(painter, QRectF(0, 0, W, H), south.y());
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QDir().mkpath(outputDirectory());
    const QString file = QDir(outputDirectory()).filePath(QStringLiteral("camera-overlay.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();

    auto px = [&](QPointF p) { return image.pixel(static_cast<int>(p.x() * dpr), static_cast<int>(p.y() * dpr)); };
    // the horizon line (0x2486F8 at 0.8 over the ground) a little right of south
    const QPointF h = view.arDrawingView()->getViewLocationOfHorizontalCoordinate(
        HorizontalCoordinate(0, 222 * kRadiansPerDegree), false);
    const QColor horizonOverGround =
        QColor::fromRgbF(0.8f * 0x24 / 255.f + 0.2f * 0x4A / 255.f, 0.8f * 0x86 / 255.f + 0.2f * 0x55 / 255.f,
                         0.8f * 0xF8 / 255.f + 0.2f * 0x3C / 255.f);
    EXPECT_TRUE(near(px(h), horizonOverGround, 40)) << std::hex << px(h);
    // the selected sun marker: the warm sun disc at its centre
    ASSERT_FALSE(view.currentSkyObjectView()->isHidden());
    const QRgb sun = px(view.currentSkyObjectView()->center());
    EXPECT_GT(qRed(sun), 200);
    EXPECT_GT(qGreen(sun), 180);
    EXPECT_LT(qBlue(sun), qRed(sun) - 30);
    EXPECT_EQ(view.arDrawingView()->skyObjectLabels()[14].text(), "2pm");
    // the equinox path has its dot at the 14:00 sample, in its green
    const auto& equinox = view.arDrawingView()->equinoxSkyObjectPositions();
    const QPointF e = view.arDrawingView()->getViewLocationOfHorizontalCoordinate(*equinox[28].coordinate(), false);
    ASSERT_TRUE(ARPointIsShown(e));
    EXPECT_TRUE(near(px(e + QPointF(0, 7)), QColor(0x00, 0xFF, 0x80), 70)) << std::hex << px(e + QPointF(0, 7));
    // the sky away from everything is untouched
    EXPECT_TRUE(near(px(QPointF(8, 8)), QColor(0x3C, 0x6E, 0xB4), 6));

    // leave the process as the other tests expect it: a place in UTC
    TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("UTC", 0, 1));
    TimeZone::setDefaultZone(*TimeZone::named("UTC"));
}

// The moon on a tilted device: its grey path with phase markers and the compass letters on the
// horizon (out/camera-overlay-moon.png); then, turned away from every marker of its path, the arrow
// pointing to it (out/camera-overlay-moon-arrow.png).
TEST(CameraOverlayRender, MoonOnATiltedDeviceAndItsArrow) {
    test::CameraRig rig;
    ARView& view = *rig.view;
    view.configureProjection(0.0f, 0.5);
    view.displaySwitches().setShows(DisplaySwitch::Horizon, true);
    TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("Europe/Paris", 48.8566, 2.3522));
    view.setSelectedLocation(TRLocationManager::sharedInstance().selectedLocation());
    view.setSkyObject(std::make_shared<MoonObject>());
    // The screen gives the arrow the moon's pictures when the moon is chosen.
    view.setArrowBackground(QString::fromLatin1(kImageMoonArrowBackground));
    view.setArrowImage(QString::fromLatin1(kImageMoonArrow));
    view.setDate(test::at("Europe/Paris", 2024, 6, 10, 12));
    test::selectTime(view, test::at("Europe/Paris", 2024, 6, 10, 20, 0));
    view.setInForeground(true);

    const double W = 390, H = 844, dpr = 2;
    auto render = [&](const DevicePose& pose, const char* name) {
        rig.frameAt(pose);
        rig.frameAt(pose);
        QImage image(static_cast<int>(W * dpr), static_cast<int>(H * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(QColor(0x1B, 0x2A, 0x44)); // an evening sky
        {
            QPainter painter(&image);
            view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        QDir().mkpath(outputDirectory());
        const QString file = QDir(outputDirectory()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    };

    // Looking south-west, tilted by 15 degrees: the evening path, its phase markers, "S" on the horizon.
    const QImage path = render(DevicePose{205, 25, 15}, "camera-overlay-moon.png");
    EXPECT_FALSE(view.currentSkyObjectView()->isHidden());
    int grey = 0;
    for (int y = 0; y < path.height(); y += 3)
        for (int x = 0; x < path.width(); x += 3)
            grey += near(path.pixel(x, y), QColor(0xBE, 0xBE, 0xBE), 20) ? 1 : 0;
    EXPECT_GT(grey, 50);
    EXPECT_TRUE(view.arrowView()->isHidden());

    // Near the June full moon its whole path stays low in the south; looking up toward the north no
    // marker is in view, so the arrow points the way.
    view.setDate(test::at("Europe/Paris", 2024, 6, 21, 12));
    test::selectTime(view, test::at("Europe/Paris", 2024, 6, 21, 23, 30));
    render(DevicePose{10, 60, -10}, "camera-overlay-moon-arrow.png");
    EXPECT_FALSE(view.arrowView()->isHidden()); // animations are instant in tests

    TRLocationManager::sharedInstance().setSelectedLocation(test::placeIn("UTC", 0, 1));
    TimeZone::setDefaultZone(*TimeZone::named("UTC"));
}

} // namespace
} // namespace tarvo
