// Fonts really resolve to the installed families; animations finish at once at scale 0; grabs
// come out at device pixel ratio 2.
#include "platform/ui/Animation.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

TEST(Fonts, NamedFacesResolveToTheirInstalledFamiliesWithoutFallback) {
    struct Case {
        const char* name;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {"AvenirNext-Medium", "Lato", "Medium"},
        {"AvenirNext-DemiBold", "Lato", "Semibold"},
        {"AvenirNext-Bold", "Lato", "Bold"},
        {"AvenirNextCondensed-DemiBold", "Roboto Condensed", "Medium"},
        {"AvenirNextCondensed-Bold", "Roboto Condensed", "Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Fonts::isInstalled(c.name));
        const QFont font = Fonts::font(c.name, 18);
        EXPECT_EQ(font.pixelSize(), 18);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.styleName(), c.style);
        // The glyphs come from that family's own file, not a substitute.
        EXPECT_EQ(QRawFont::fromFont(font).familyName(), c.family);
    }
    // Unknown names fall back to Lato Regular (logged), never to a random family.
    EXPECT_FALSE(Fonts::faceFor("Helvetica-Oblique").has_value());
    EXPECT_EQ(QFontInfo(Fonts::font("Helvetica-Oblique", 12)).family(), "Lato");
}

TEST(Animation, ScaleZeroAppliesTheEndStateInsideTheCall) {
    ASSERT_EQ(Animation::durationScale(), 0.0);
    QWidget w;
    double last = -1;
    bool done = false;
    Animation::run(
        &w, 0.3, [&](double t) { last = t; }, [&] { done = true; });
    EXPECT_EQ(last, 1.0);
    EXPECT_TRUE(done);
    Animation::setAlpha(&w, 0.25);
    EXPECT_DOUBLE_EQ(Animation::alpha(&w), 0.25);
    Animation::fade(&w, 1.0, 0.3);
    EXPECT_EQ(w.graphicsEffect(), nullptr); // full opacity leaves no effect behind
    Animation::setDurationScale(-3);
    EXPECT_EQ(Animation::durationScale(), 0.0);
    EXPECT_EQ(Animation::scaledMilliseconds(std::nan("")), 0);
}

TEST(UiHarness, GrabWritesAPngAtDevicePixelRatioTwo) {
    auto window = UiHarness::showInWindow(new ViewController);
    EXPECT_EQ(window->size(), PhoneWindow::defaultSize());
    EXPECT_EQ(window->contentArea()->geometry(),
              QRect(0, PhoneWindow::kStatusBarHeight, 390, 844 - PhoneWindow::kStatusBarHeight));
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/window.png");
    ASSERT_TRUE(UiHarness::grab(window.get(), path));
    QImage image(path);
    EXPECT_EQ(image.size(), QSize(780, 1688));
    // The status strip is navy.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0x0F, 0x1C, 0x2C));
    EXPECT_FALSE(UiHarness::grab(nullptr, path));
}
