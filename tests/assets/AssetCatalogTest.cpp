/*
 * Checks the picture catalogue from the outside. It covers rendering at device pixel ratios,
 * agreement between the header's name lists and the catalogue, the moon-phase pictures and the
 * rule that picks them, refusals of bad names and sizes, aspect modes, tints, icon modes, and
 * sharing one drawing across threads. Two helpers, coverage and moonStats, reduce an image to
 * pixel counts and mean colours or brightness. The tests compare those numbers against loose
 * thresholds rather than exact pixels, except where a single pixel's alpha or colour is pinned.
 */
#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSet>
#include <QThreadPool>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"

namespace tarvo {
namespace {

// coverage() counts a pixel only when its alpha is at least 128, so faint antialiased edges are
// left out of both fields.
struct Coverage {
    double opaqueShare = 0; // share of pixels with alpha > 0
    QColor mean;            // mean un-premultiplied colour of those pixels
};

// Converting to Format_ARGB32 makes pixel() return straight, not premultiplied, channels whatever
// the source format was. The channel means are therefore true colours. When no pixel passes, mean
// stays a default-constructed QColor.
Coverage coverage(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    double n = 0, r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            ++n;
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    }
    Coverage c;
    // The share is taken over every pixel of the image, for example 100 counted pixels in a 48x48
    // image give 100/2304 ≈ 0.043.
    c.opaqueShare = n / double(img.width() * img.height());
    if (n > 0)
        c.mean = QColor(int(r / n), int(g / n), int(b / n));
    return c;
}

// Weighted brightness on a 0..255 scale: white gives 255 and the grey 0xBEBEBE gives 190.
double luminance(QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); }

// Share of the disc's pixels that are lit, and the mean brightness of the
// disc's left and right halves.
struct MoonStats {
    // Fraction of disc pixels whose luminance is above 110.
    double litShare = 0;
    double left = 0;
    double right = 0;
};

// Only pixels with alpha of at least 250 count as disc, so the antialiased rim and the transparent
// corners are ignored. Each half's mean is 0 when that half has no disc pixels.
MoonStats moonStats(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    double disc = 0, lit = 0, left = 0, nLeft = 0, right = 0, nRight = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) < 250)
                continue; // disc interior only
            const double l = luminance(p);
            ++disc;
            if (l > 110)
                ++lit;
            // Integer halving: at 160 pixels wide, columns 0..79 are left. For an odd width the
            // middle column falls on the right.
            if (x < img.width() / 2) {
                left += l;
                ++nLeft;
            } else {
                right += l;
                ++nRight;
            }
        }
    }
    return {disc > 0 ? lit / disc : 0, nLeft > 0 ? left / nLeft : 0, nRight > 0 ? right / nRight : 0};
}

// For each ratio the pixel size is the natural size times the ratio, e.g. 100x35 at ratio 3 gives
// 300x105. The logical size stays natural. An empty QSize asks for the natural size.
TEST(AssetCatalog, EveryNamedPictureRendersAtItsSizeForEachRatio) {
    for (const char* name : kNamedImages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(AssetCatalog::contains(name));
        const QSize natural = AssetCatalog::intrinsicSize(name);
        ASSERT_FALSE(natural.isEmpty());
        for (qreal dpr : {1.0, 2.0, 3.0}) {
            const QImage img = AssetCatalog::image(name, QSize(), dpr);
            ASSERT_FALSE(img.isNull()) << "dpr " << dpr;
            EXPECT_EQ(img.size(), natural * dpr);
            EXPECT_DOUBLE_EQ(img.devicePixelRatio(), dpr);
            EXPECT_EQ(img.deviceIndependentSize().toSize(), natural);
            // Something is drawn, and not a solid block.
            const Coverage c = coverage(img);
            EXPECT_GT(c.opaqueShare, 0.02) << "dpr " << dpr;
            EXPECT_LT(c.opaqueShare, 1.0) << "dpr " << dpr;
        }
    }
}

// The two header lists must not share a name, their union must equal allNames(), and allNames()
// must come back sorted. Layout pictures are only checked for drawing something at ratio 2.
TEST(AssetCatalog, NamesListedInTheHeaderAreExactlyTheCatalogue) {
    QSet<QString> declared;
    auto declare = [&](const char* n) {
        EXPECT_FALSE(declared.contains(n)) << n << " listed twice";
        declared.insert(n);
    };
    for (const char* n : kNamedImages)
        declare(n);
    for (const char* n : kLayoutImages)
        declare(n);
    for (const char* n : kLayoutImages) {
        SCOPED_TRACE(n);
        EXPECT_GT(coverage(AssetCatalog::image(n, QSize(), 2.0)).opaqueShare, 0.02);
    }
    const QStringList all = AssetCatalog::allNames();
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), declared);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // 24 = new + 6 waxing crescents + 4 waning crescents + 2 quarters + 5 + 5 gibbous + full.
    EXPECT_EQ(std::size(kMoonPhaseImages), 24u);
}

// Each phase picture shows a lit fraction that the engine's selection rule
// (ranges cut into equal steps, each bound belonging to the next picture) maps
// back to the same picture.
TEST(AssetCatalog, PhasePicturesShowAFractionOfTheirOwnStep) {
    // The bounds cut each range into equal steps. Waxing crescents split 0.015..0.475 into six
    // steps of about 0.0767, waning crescents into four of 0.115, and gibbous 0.525..0.98 into
    // five of 0.091.
    auto pictureFor = [](double k, bool waxing) -> std::string {
        auto numbered = [](const char* stem, double k, const double* bounds, int n) {
            int i = 0;
            // Counts the bounds at or below k, so a fraction equal to a bound moves to the next
            // picture. For example, waxing k = 0.245 passes three bounds and gives
            // moon_waxing_crescent_4. The n - 1 limit keeps the index within the n pictures.
            while (i < n - 1 && k >= bounds[i])
                ++i;
            return std::string(stem) + std::to_string(i + 1);
        };
        static const double waxCrescent[] = {0.09166666666666666, 0.16833333333333333, 0.245, 0.32166666666666666,
                                             0.3983333333333333};
        static const double wanCrescent[] = {0.13, 0.245, 0.36};
        static const double gibbous[] = {0.616, 0.7070000000000001, 0.798, 0.889};
        // Below 0.015 is new. 0.475 to 0.525, both ends included, is a quarter. 0.98 and above is
        // full.
        if (k < 0.015)
            return "moon_new";
        if (k < 0.475) {
            return waxing ? numbered("moon_waxing_crescent_", k, waxCrescent, 6)
                          : numbered("moon_waning_crescent_", k, wanCrescent, 4);
        }
        if (k <= 0.525)
            return waxing ? "moon_first_quarter" : "moon_last_quarter";
        if (k < 0.98)
            return numbered(waxing ? "moon_waxing_gibbous_" : "moon_waning_gibbous_", k, gibbous, 5);
        return "moon_full";
    };
    for (const MoonPhaseImage& m : kMoonPhaseImages) {
        EXPECT_EQ(pictureFor(m.illuminatedFraction, m.waxing), m.name);
    }
}

// Renders an 80x80 disc at ratio 2, 160 pixels across, and expects the lit share within 0.06 of k.
// Away from new and full, the lit half must be at least 20 brighter: the right half when waxing,
// the left when waning.
TEST(MoonPhase, LitShareFollowsTheFractionAndSide) {
    struct Case {
        double k;
        bool waxing;
    };
    for (const Case c : {Case{0.0, true}, Case{0.1, true}, Case{0.25, false}, Case{0.5, true}, Case{0.5, false},
                         Case{0.75, true}, Case{0.9, false}, Case{1.0, false}}) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << (c.waxing ? " waxing" : " waning"));
        const MoonStats s = moonStats(renderMoonPhase(c.k, c.waxing, QSize(80, 80), 2.0));
        EXPECT_NEAR(s.litShare, c.k, 0.06);
        if (c.k > 0.05 && c.k < 0.95) {
            const double litSide = c.waxing ? s.right : s.left;
            const double darkSide = c.waxing ? s.left : s.right;
            EXPECT_GT(litSide, darkSide + 20);
        }
    }
}

// The catalogue's new and full pictures are read at 60x60, ratio 2, with the same disc statistics.
TEST(MoonPhase, NewMoonIsDarkButVisibleAndFullMoonIsLit) {
    const QImage dark = AssetCatalog::image(kImageMoonNew, QSize(60, 60), 2.0);
    const QImage full = AssetCatalog::image(kImageMoonFull, QSize(60, 60), 2.0);
    const MoonStats d = moonStats(dark), f = moonStats(full);
    EXPECT_LT(d.litShare, 0.02);
    EXPECT_GT(f.litShare, 0.95);
    // The dark disc is still drawn (opaque, not black) so it shows on navy.
    EXPECT_GT(coverage(dark).opaqueShare, 0.6);
    EXPECT_GT(coverage(dark).mean.lightness(), 25);
    // Quarter pictures are lit on their own side.
    const MoonStats first = moonStats(AssetCatalog::image(kImageMoonFirstQuarter, QSize(60, 60), 2.0));
    const MoonStats last = moonStats(AssetCatalog::image(kImageMoonLastQuarter, QSize(60, 60), 2.0));
    // Quarters need a 40-point brightness gap, twice the margin used for rendered phases.
    EXPECT_GT(first.right, first.left + 40);
    EXPECT_GT(last.left, last.right + 40);
}

// NaN and negative fractions draw as 0, and fractions above 1 or infinite draw as 1. Both are
// compared image for image with the in-range render.
TEST(MoonPhase, OutOfRangeInputIsClampedOrRefused) {
    const QImage newMoon = renderMoonPhase(0.0, true, QSize(30, 30), 2.0);
    const QImage fullMoon = renderMoonPhase(1.0, true, QSize(30, 30), 2.0);
    EXPECT_EQ(renderMoonPhase(std::numeric_limits<double>::quiet_NaN(), true, QSize(30, 30), 2.0), newMoon);
    EXPECT_EQ(renderMoonPhase(-3.0, false, QSize(30, 30), 2.0), renderMoonPhase(0.0, false, QSize(30, 30), 2.0));
    EXPECT_EQ(renderMoonPhase(1.5, true, QSize(30, 30), 2.0), fullMoon);
    EXPECT_EQ(renderMoonPhase(std::numeric_limits<double>::infinity(), true, QSize(30, 30), 2.0), fullMoon);

    // A zero or negative size, a ratio of 0 or NaN, or a 30000x30000 request at ratio 2 gives a
    // null image instead of a drawing.
    EXPECT_TRUE(renderMoonPhase(0.5, true, QSize(0, 30), 2.0).isNull());
    EXPECT_TRUE(renderMoonPhase(0.5, true, QSize(-5, -5), 2.0).isNull());
    EXPECT_TRUE(renderMoonPhase(0.5, true, QSize(30, 30), 0.0).isNull());
    EXPECT_TRUE(renderMoonPhase(0.5, true, QSize(30, 30), std::numeric_limits<double>::quiet_NaN()).isNull());
    EXPECT_TRUE(renderMoonPhase(0.5, true, QSize(30000, 30000), 2.0).isNull());
    // Non-square: the disc stays round, in the middle.
    const QImage wide = renderMoonPhase(1.0, true, QSize(90, 30), 1.0);
    EXPECT_EQ(wide.size(), QSize(90, 30));
    EXPECT_EQ(qAlpha(wide.pixel(5, 15)), 0);
    EXPECT_EQ(qAlpha(wide.pixel(45, 15)), 255);
}

// QtMessageHandler is a plain function pointer, so the handler lambda cannot capture. It counts
// through a static instead, which is reset here so a repeated run starts from zero.
TEST(AssetCatalog, UnknownNamesAndBadSizesGiveNullAndWarnOnce) {
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtWarningMsg && msg.contains(QLatin1String("no_such_picture")))
                ++warnings;
        });
    EXPECT_FALSE(AssetCatalog::contains(QStringLiteral("no_such_picture")));
    EXPECT_TRUE(AssetCatalog::image(QStringLiteral("no_such_picture")).isNull());
    EXPECT_TRUE(AssetCatalog::image(QStringLiteral("no_such_picture"), QSize(20, 20), 2.0).isNull());
    EXPECT_TRUE(AssetCatalog::pixmap(QStringLiteral("no_such_picture")).isNull());
    EXPECT_TRUE(AssetCatalog::icon(QStringLiteral("no_such_picture")).isNull());
    EXPECT_FALSE(AssetCatalog::intrinsicSize(QStringLiteral("no_such_picture")).isValid());
    // The previous handler is put back before the count is checked. Six lookups of one unknown
    // name must produce exactly one matching warning.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);

    // Names are exact: no case folding, no file extension.
    EXPECT_FALSE(AssetCatalog::contains(QStringLiteral("Sun_Image")));
    EXPECT_FALSE(AssetCatalog::contains(QStringLiteral("sun_image.svg")));
    EXPECT_FALSE(AssetCatalog::contains(QString()));

    // Each bad ratio gives a null image, and so does an empty width.
    for (qreal dpr : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(AssetCatalog::image(kImageSun, QSize(30, 30), dpr).isNull()) << dpr;
    }
    EXPECT_TRUE(AssetCatalog::image(kImageSun, QSize(0, 30), 2.0).isNull());
    // A 5000-pixel side is refused while 4096 at ratio 1 is drawn, so the size limit lies between
    // them.
    EXPECT_TRUE(AssetCatalog::image(kImageSun, QSize(5000, 5000), 1.0).isNull());
    EXPECT_FALSE(AssetCatalog::image(kImageSun, QSize(4096, 4096), 1.0).isNull());
}

// The box is 240x80 pixels. Fit draws the round disc at most 80 across, centred on column 120, so
// column 30 stays clear. Stretch widens it across the box, so column 70 falls inside.
TEST(AssetCatalog, FitKeepsTheAspectAndStretchFills) {
    // The sun's disc is round: asked for a wide box, Fit leaves the sides clear.
    const QImage fit = AssetCatalog::image(kImageSun, QSize(120, 40), 2.0, AssetCatalog::AspectMode::Fit);
    const QImage stretch = AssetCatalog::image(kImageSun, QSize(120, 40), 2.0, AssetCatalog::AspectMode::Stretch);
    ASSERT_EQ(fit.size(), QSize(240, 80));
    ASSERT_EQ(stretch.size(), QSize(240, 80));
    EXPECT_EQ(qAlpha(fit.pixel(30, 40)), 0);
    EXPECT_EQ(qAlpha(stretch.pixel(70, 40)), 255); // inside the stretched disc
    EXPECT_EQ(qAlpha(fit.pixel(120, 40)), 255);

    // Fractional ratios round up to whole pixels.
    EXPECT_EQ(AssetCatalog::image(kImageMinorSun, QSize(10, 10), 1.25).size(), QSize(13, 13));
    // The default render is at least at ratio 2 and has the natural logical size.
    const QImage natural = AssetCatalog::image(kImageSunArrow);
    EXPECT_GE(natural.devicePixelRatio(), 2.0);
    EXPECT_EQ(natural.deviceIndependentSize().toSize(), QSize(100, 35));
}

// The mean colour of the opaque pixels must lie within 6 per channel of each glyph's tint.
TEST(AssetCatalog, GlyphsCarryTheirTint) {
    struct Case {
        const char* name;
        QColor colour;
    };
    for (const Case& c : {Case{kImageAlertOnBlue, QColor(0x2486F8)}, Case{kImageAlertOffBlue, QColor(0x2486F8)},
                          Case{kImageAlertOnWhite, QColor(0xFFFFFF)}, Case{kImageAlertOffGray, QColor(0xBEBEBE)},
                          Case{kImageMapBlue, QColor(0x2486F8)}, Case{kImageRevealIcon, QColor(0xFFFFFF)},
                          Case{kImageDisclosureChevronDown, QColor(0xFFFFFF)}}) {
        SCOPED_TRACE(c.name);
        const QColor mean = coverage(AssetCatalog::image(c.name, QSize(48, 48), 2.0)).mean;
        EXPECT_NEAR(mean.red(), c.colour.red(), 6);
        EXPECT_NEAR(mean.green(), c.colour.green(), 6);
        EXPECT_NEAR(mean.blue(), c.colour.blue(), 6);
    }
    // On and off bells differ in shape, not only in colour.
    EXPECT_GT(coverage(AssetCatalog::image(kImageAlertOnWhite, QSize(24, 24), 2.0)).opaqueShare,
              coverage(AssetCatalog::image(kImageAlertOffGray, QSize(24, 24), 2.0)).opaqueShare + 0.05);
}

// The white map glyph stays white in Normal mode. On and Selected both tint it to the blue
// 0x2486F8 and must give the same colour.
TEST(AssetCatalog, IconsRenderAtEveryRatioAndTurnBlueWhenSelected) {
    const QIcon icon = AssetCatalog::icon(kImageMapWhite);
    ASSERT_FALSE(icon.isNull());
    const QPixmap normal = icon.pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(normal.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(normal.devicePixelRatio(), 2.0);
    EXPECT_EQ(coverage(normal.toImage()).mean, QColor(0xFFFFFF));

    const QColor on = coverage(icon.pixmap(QSize(24, 24), 2.0, QIcon::Normal, QIcon::On).toImage()).mean;
    const QColor selected = coverage(icon.pixmap(QSize(24, 24), 2.0, QIcon::Selected).toImage()).mean;
    EXPECT_NEAR(on.blue(), 0xF8, 6);
    EXPECT_NEAR(on.red(), 0x24, 6);
    EXPECT_EQ(on, selected);

    // Disabled is faded, not gone.
    const QImage disabled = icon.pixmap(QSize(24, 24), 2.0, QIcon::Disabled).toImage();
    // Disabled mode is checked by its strongest alpha, which must stay between 40 and 140.
    int maxAlpha = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(disabled.pixel(x, y)));
    EXPECT_GT(maxAlpha, 40);
    EXPECT_LT(maxAlpha, 140);

    // Coloured pictures keep their colours when selected.
    const QIcon sun = AssetCatalog::icon(kImageSunSelectedIcon);
    EXPECT_EQ(sun.pixmap(QSize(88, 44), 1.0, QIcon::Selected).toImage(),
              sun.pixmap(QSize(88, 44), 1.0, QIcon::Normal).toImage());

    // The pixmap form needs no ratio.
    const QPixmap pm = AssetCatalog::pixmap(kImageSunriseGlyph, QSize(16, 16), 3.0);
    EXPECT_EQ(pm.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 3.0);
}

// Threads asking at once for a picture not drawn yet share one drawing of it (the screens' first
// icons are drawn on the pool while the GUI thread may ask for them).
TEST(AssetCatalog, APictureAskedForOnManyThreadsAtOnceIsDrawnOnce) {
    // The latch holds all eight threads until each has arrived, so their requests overlap. No
    // other test in this file asks for the sun at 37x41 and ratio 1.5.
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<qint64> keys(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Equal cacheKey values mean every thread received the same shared image data, not
            // separately drawn copies.
            keys[static_cast<std::size_t>(i)] = AssetCatalog::image(kImageSun, QSize(37, 41), 1.5).cacheKey();
        });
    }
    for (auto& t : threads)
        t.join();
    for (qint64 key : keys)
        EXPECT_EQ(key, keys.front()) << "drawn more than once";
}

// An unknown name gives a null prepared icon. Waiting for the global pool lets any background
// drawing finish before the icon is drawn at the primary screen's ratio and compared with the
// plain icon.
TEST(AssetCatalog, APreparedIconDrawsAsTheIcon) {
    EXPECT_TRUE(AssetCatalog::preparedIcon(QStringLiteral("no such picture"), QSize(24, 24)).isNull());
    const QIcon prepared = AssetCatalog::preparedIcon(kImageCalendarWhite, QSize(24, 24));
    QThreadPool::globalInstance()->waitForDone();
    const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QImage drawn = prepared.pixmap(QSize(24, 24), dpr).toImage();
    EXPECT_EQ(coverage(drawn).mean, QColor(0xFFFFFF));
    EXPECT_EQ(drawn, AssetCatalog::icon(kImageCalendarWhite).pixmap(QSize(24, 24), dpr).toImage());
}

// At 60x60 and ratio 1, pixel (36,36) lies within the sun's middle and must be warm yellow: red
// above 240, green above 215, blue below 170.
TEST(AssetCatalog, SunAndArrowsUseTheirBodysColour) {
    // The sun disc's middle is the warm yellow, the moon arrow's head grey.
    const QImage sun = AssetCatalog::image(kImageSun, QSize(60, 60), 1.0).convertToFormat(QImage::Format_ARGB32);
    const QColor centre = QColor(sun.pixel(36, 36));
    EXPECT_GT(centre.red(), 240);
    EXPECT_GT(centre.green(), 215);
    EXPECT_LT(centre.blue(), 170);
    const QImage moonArrow =
        AssetCatalog::image(kImageMoonArrow, QSize(100, 35), 1.0).convertToFormat(QImage::Format_ARGB32);
    // Masking to 0xFFFFFF drops alpha so only the arrowhead's grey is compared.
    EXPECT_EQ(QColor(moonArrow.pixel(88, 17)).rgb() & 0xFFFFFF, 0xBEBEBEu);
    // The arrow points right: its head is on the right, the left end is clear.
    EXPECT_EQ(qAlpha(moonArrow.pixel(10, 17)), 0);
}

} // namespace
} // namespace tarvo
