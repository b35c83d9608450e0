/*
 * Resolves image names to entries in a static table, which is filled once when the compiled-in
 * resource is registered, and renders them as QImage, QPixmap or QIcon. Plain SVG pictures, glyphs
 * whose "currentColor" is replaced by a tint, and moon phases painted pixel by pixel all go
 * through cachedRender. cachedRender checks the request and keys the render on every parameter. It
 * keeps the result in a byte-bounded shared cache, and a key that is being drawn makes other
 * threads wait instead of drawing it twice. Icons use CatalogIconEngine, which renders per asked
 * size, mode and state through the same cache. preparedIcon fills that cache ahead of time on the
 * thread pool. Each kind of warning is logged once per name.
 */
#include "platform/assets/AssetCatalog.h"

#include <QCache>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/assets/AssetNames.h"

// The compiled-in resource lives in this static library; registering it by
// hand keeps the linker from dropping it. Must stand outside any namespace.
static void registerTarvoAssetResource() { Q_INIT_RESOURCE(tarvo_assets); }

namespace tarvo {

Q_LOGGING_CATEGORY(lcAssets, "tarvo.assets")

namespace {

// kWhite is also compared against in imageFor: only glyphs tinted exactly this white turn blue
// when selected or on.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x24, 0x86, 0xF8);
const QColor kGray(0xBE, 0xBE, 0xBE);

enum class Kind { Svg, Glyph, MoonPhase };

// One table record; `logical` is the size used when a caller asks with QSize(), and the aspect
// ratio kept by Fit.
struct Entry {
    Kind kind = Kind::Svg;
    QString resource;    // Svg and Glyph: path in the resource tree
    QColor tint;         // Glyph: colour that replaces "currentColor"
    QSize logical;       // natural size in points
    double fraction = 0; // MoonPhase
    bool waxing = true;  // MoonPhase
};

QString picture(const char* file) { return QStringLiteral(":/tarvo/assets/pictures/") + QLatin1String(file); }
QString glyph(const char* file) { return QStringLiteral(":/tarvo/assets/glyphs/") + QLatin1String(file); }

struct Table {
    QHash<QString, Entry> entries;
    QStringList names;
};

const Table& table() {
    // A function-local static is built once, and the first caller from any thread waits for it.
    // Registering the resource first makes sure the files exist before any lookup reads them.
    static const Table t = [] {
        registerTarvoAssetResource();
        Table tab;
        auto svg = [&](const char* name, const char* file, QSize size) {
            tab.entries.insert(QLatin1String(name), Entry{Kind::Svg, picture(file), QColor(), size, 0, true});
        };
        auto tinted = [&](const char* name, const char* file, const QColor& tint) {
            // All glyphs share a 24x24 natural size; only the file and the tint differ.
            tab.entries.insert(QLatin1String(name), Entry{Kind::Glyph, glyph(file), tint, QSize(24, 24), 0, true});
        };

        svg(kImageSun, "sun_image.svg", QSize(60, 60));
        svg(kImageMinorSun, "minor_sun_image.svg", QSize(10, 10));
        svg(kImageMinorMoon, "minor_moon_image.svg", QSize(10, 10));
        // Moon phase entries have no resource path; render paints them from the fraction and
        // direction stored here.
        for (const MoonPhaseImage& m : kMoonPhaseImages) {
            tab.entries.insert(QLatin1String(m.name), Entry{Kind::MoonPhase, QString(), QColor(), QSize(60, 60),
                                                            m.illuminatedFraction, m.waxing});
        }
        svg(kImageSunArrow, "sun_arrow.svg", QSize(100, 35));
        svg(kImageSunArrowBackground, "sun_arrow_bg.svg", QSize(105, 105));
        svg(kImageMoonArrow, "moon_arrow.svg", QSize(100, 35));
        svg(kImageMoonArrowBackground, "moon_arrow_bg.svg", QSize(105, 105));
        svg(kImageSunSelectedIcon, "sun_selected_icon.svg", QSize(88, 44));
        svg(kImageMoonSelectedIcon, "moon_selected_icon.svg", QSize(88, 44));
        tinted(kImageARIconBlue, "ar_icon.svg", kBlue);
        tinted(kImageMapBlue, "map.svg", kBlue);
        tinted(kImageStreetViewBlue, "street_view.svg", kBlue);
        tinted(kImageShadowBlue, "shadow.svg", kBlue);
        svg(kImageSunriseGlyph, "sunrise_glyph.svg", QSize(32, 32));
        svg(kImageSunsetGlyph, "sunset_glyph.svg", QSize(32, 32));
        tinted(kImageAlertOnBlue, "bell_on.svg", kBlue);
        tinted(kImageAlertOffBlue, "bell_off.svg", kBlue);
        tinted(kImageAlertOnWhite, "bell_on.svg", kWhite);
        tinted(kImageAlertOffGray, "bell_off.svg", kGray);
        tinted(kImageDisclosureChevronRight, "chevron_right.svg", kWhite);
        tinted(kImageDisclosureChevronDown, "chevron_down.svg", kWhite);
        tinted(kImageRevealIcon, "reveal.svg", kWhite);
        svg(kImageRecordCircle, "record_circle.svg", QSize(44, 44));
        svg(kImageRecordCircleFill, "record_circle_fill.svg", QSize(44, 44));

        // The same file appears under several names because the tint is part of the entry; each
        // name is a separate table row.
        tinted(kImageARIconWhite, "ar_icon.svg", kWhite);
        tinted(kImageMapWhite, "map.svg", kWhite);
        tinted(kImageStreetViewWhite, "street_view.svg", kWhite);
        tinted(kImageShadowWhite, "shadow.svg", kWhite);
        tinted(kImageCalendarWhite, "calendar.svg", kWhite);
        tinted(kImageCalendarBlue, "calendar.svg", kBlue);
        tinted(kImageNotificationsWhite, "bell.svg", kWhite);
        tinted(kImageNotificationsBlue, "bell.svg", kBlue);
        tinted(kImageFeedbackWhite, "feedback.svg", kWhite);
        tinted(kImageSettingsWhite, "settings.svg", kWhite);
        tinted(kImageRateWhite, "rate.svg", kWhite);
        tinted(kImageTutorialWhite, "tutorial.svg", kWhite);
        tinted(kImageLocationArrowOff, "location_arrow.svg", kWhite);
        tinted(kImageLocationArrowOn, "location_arrow_fill.svg", kBlue);
        tinted(kImageChevronLeftWhite, "chevron_left.svg", kWhite);
        tinted(kImageChevronRightWhite, "chevron_right.svg", kWhite);
        tinted(kImageNowWhite, "now.svg", kWhite);
        tinted(kImageDetailsWhite, "details.svg", kWhite);
        tinted(kImageOverlaySettingsWhite, "sliders.svg", kWhite);
        tinted(kImageZoomWhite, "zoom.svg", kWhite);
        tinted(kImageScreenshotWhite, "screenshot.svg", kWhite);
        tinted(kImageCalibrateWhite, "calibrate.svg", kWhite);
        tinted(kImageCompassWhite, "compass.svg", kWhite);
        tinted(kImageCompassBlue, "compass.svg", kBlue);
        tinted(kImageCloseWhite, "close.svg", kWhite);
        tinted(kImageBackWhite, "back.svg", kWhite);
        tinted(kImageBackBlue, "back.svg", kBlue);
        tinted(kImageSearchWhite, "search.svg", kWhite);
        tinted(kImageBookmarkWhite, "bookmark.svg", kWhite);
        tinted(kImageSavedPlacesWhite, "saved_places.svg", kWhite);
        tinted(kImageNotesWhite, "notes.svg", kWhite);
        tinted(kImageCoordinatesWhite, "coordinates.svg", kWhite);
        tinted(kImageTrashWhite, "trash.svg", kWhite);
        tinted(kImageCameraDisabled, "camera_disabled.svg", kGray);
        svg(kImageTree, "tree_image.svg", QSize(60, 100));
        svg(kImageTreeShadow, "tree_shadow_image.svg", QSize(100, 16));

        // QHash keys have no order, so they are sorted once here, and allNames then returns a
        // stable list.
        tab.names = tab.entries.keys();
        tab.names.sort();
        return tab;
    }();
    return t;
}

// The one lock for the render cache, the beingDrawn set and warnOnce's set of warned keys.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

// Renders shared by all callers; cost in bytes, bounded.
QCache<QString, QImage>& renderCache() {
    // The cost is the image's byte size, so the limit is 48 MiB of pixels; least recently used
    // renders are dropped past it.
    static QCache<QString, QImage> cache(48 * 1024 * 1024);
    return cache;
}

// The renders being drawn (guarded by stateMutex): a request for one of them waits for it rather
// than drawing it a second time; `drawn` is told when one is done.
QSet<QString>& beingDrawn() {
    static QSet<QString> keys;
    return keys;
}

std::condition_variable& drawn() {
    static std::condition_variable condition;
    return condition;
}

// 0 means unset, and then defaultDevicePixelRatio works the ratio out from the screens.
std::atomic<double> gDefaultDpr{0.0};

// Keys carry a prefix such as "unknown:" or "size:", so one name can warn once for each kind of
// problem. The logging happens after the lock is released.
void warnOnce(const QString& key, const QString& message) {
    static QSet<QString> warned;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        if (warned.contains(key))
            return;
        warned.insert(key);
    }
    qCWarning(lcAssets).noquote() << message;
}

// The returned pointer points into the never-modified static table and stays valid for the rest of
// the program.
const Entry* find(const QString& name) {
    const auto& entries = table().entries;
    auto it = entries.constFind(name);
    return it == entries.constEnd() ? nullptr : &it.value();
}

// Device pixel size for a logical size, or an empty size when out of bounds.
QSize pixelSize(QSizeF logical, qreal dpr) {
    // The small bias keeps rounding noise from adding a pixel: a product like 36.0000000001 gives
    // 36, while 12.5 still gives 13. The negated test also rejects NaN.
    const double w = std::ceil(logical.width() * dpr - 1e-6);
    const double h = std::ceil(logical.height() * dpr - 1e-6);
    if (!(w >= 1 && h >= 1 && w <= AssetCatalog::kMaxPixelSide && h <= AssetCatalog::kMaxPixelSide))
        return QSize();
    return QSize(int(w), int(h));
}

// An empty result means the file could not be opened; render treats that the same as an unreadable
// drawing.
QByteArray svgSource(const Entry& e, const QColor& tint) {
    QFile f(e.resource);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = f.readAll();
    if (e.kind == Kind::Glyph)
        data.replace("currentColor", tint.name(QColor::HexRgb).toLatin1());
    return data;
}

// Renders the drawing into `target` (pixel rectangle of `img`).
bool paintSvg(QImage& img, const QRectF& target, const QByteArray& source) {
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return false;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&p, target);
    return true;
}

// Declared ahead because its definition sits in the second anonymous namespace, after the public
// functions.
void paintMoon(QImage& img, QPointF centre, double side, double fraction, bool waxing);

// Does the drawing with no cache and no lock; cachedRender has already checked the name, size and
// ratio.
QImage render(const QString& name, const Entry& e, QSize logical, qreal dpr, AssetCatalog::AspectMode mode,
              const QColor& tint, qreal opacity) {
    const QSize px = pixelSize(QSizeF(logical), dpr);
    if (px.isEmpty())
        return QImage();

    // Where in the image the picture goes, in device pixels.
    QRectF target(QPointF(0, 0), QSizeF(px));
    // Fit centres the natural aspect in the pixel box. For example, a 100x35 entry asked at 50x50
    // with ratio 2 gives px 100x100, a target of 100x35, and a top offset of 32.5. Other modes
    // fill the whole box.
    if (mode == AssetCatalog::AspectMode::Fit) {
        QSizeF natural = QSizeF(e.logical).scaled(QSizeF(px), Qt::KeepAspectRatio);
        target = QRectF(QPointF((px.width() - natural.width()) / 2, (px.height() - natural.height()) / 2), natural);
    }

    QImage img;
    if (e.kind == Kind::MoonPhase) {
        // Always round: the disc fills the largest square in the middle of the target.
        img = QImage(px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        paintMoon(img, target.center(), std::min(target.width(), target.height()), e.fraction, e.waxing);
    } else {
        img = QImage(px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        const QByteArray source = svgSource(e, tint.isValid() ? tint : e.tint);
        // A null result is never cached, so a broken drawing is tried again on each request but
        // warns only once.
        if (source.isEmpty() || !paintSvg(img, target, source)) {
            warnOnce(QStringLiteral("broken:") + name,
                     QStringLiteral("AssetCatalog: the drawing of \"%1\" could not be read").arg(name));
            return QImage();
        }
    }
    // Fading redraws onto a fresh transparent image with painter opacity; at 1.0 this step is
    // skipped.
    if (opacity < 1.0) {
        QImage faded(img.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(opacity);
        p.drawImage(0, 0, img);
        p.end();
        img = faded;
    }
    // With the ratio set, the image reports its logical size, px divided by dpr.
    img.setDevicePixelRatio(dpr);
    return img;
}

QImage cachedRender(const QString& name, QSize logical, qreal dpr, AssetCatalog::AspectMode mode,
                    const QColor& tint = QColor(), qreal opacity = 1.0) {
    const Entry* e = find(name);
    if (!e) {
        warnOnce(QStringLiteral("unknown:") + name, QStringLiteral("AssetCatalog: no image named \"%1\"").arg(name));
        return QImage();
    }
    // QSize() itself asks for the natural size; any other empty size, such as 0x10, is refused.
    if (logical == QSize()) {
        logical = e->logical;
    } else if (logical.isEmpty()) {
        warnOnce(QStringLiteral("size:") + name, QStringLiteral("AssetCatalog: empty size asked for \"%1\"").arg(name));
        return QImage();
    }
    // The negated test also refuses NaN ratios.
    if (!(dpr > 0) || !std::isfinite(dpr)) {
        warnOnce(QStringLiteral("dpr:") + name,
                 QStringLiteral("AssetCatalog: invalid device pixel ratio asked for \"%1\"").arg(name));
        return QImage();
    }
    if (pixelSize(QSizeF(logical), dpr).isEmpty()) {
        warnOnce(QStringLiteral("size:") + name,
                 QStringLiteral("AssetCatalog: size %1x%2 at ratio %3 is out of range for \"%4\"")
                     .arg(logical.width())
                     .arg(logical.height())
                     .arg(dpr)
                     .arg(name));
        return QImage();
    }

    // Every parameter that changes the pixels is in the key. The ratio is kept to 6 significant
    // digits and the opacity to 4, so values that match to that many digits share one render. No
    // tint leaves an empty field.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6|%7")
                            .arg(name)
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(dpr, 0, 'g', 6)
                            .arg(int(mode))
                            .arg(tint.isValid() ? tint.name() : QString())
                            .arg(opacity, 0, 'g', 4);
    {
        std::unique_lock<std::mutex> lock(stateMutex());
        // Waits while another thread draws this key, then checks the cache. If that thread failed,
        // nothing was cached and this thread draws it itself.
        drawn().wait(lock, [&] { return !beingDrawn().contains(key); });
        if (QImage* hit = renderCache().object(key))
            return *hit;
        // Claiming the key before unlocking keeps a second caller from starting the same drawing.
        beingDrawn().insert(key);
    }
    // Drawing runs outside the lock, so different keys render in parallel.
    QImage img = render(name, *e, logical, dpr, mode, tint, opacity);
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        if (!img.isNull()) {
            // The cost is at least 1, so the cache still counts an image that reports no bytes.
            const qsizetype cost = std::max<qsizetype>(1, img.sizeInBytes());
            renderCache().insert(key, new QImage(img), cost);
        }
        beingDrawn().remove(key);
    }
    // Notifies after the lock is released; waiters check their own key again and go back to sleep
    // if it is still being drawn.
    drawn().notify_all();
    return img;
}

// Draws a catalogue picture at whatever size and state a widget asks for.
class CatalogIconEngine : public QIconEngine {
public:
    explicit CatalogIconEngine(QString name) : name_(std::move(name)) {}

    // The image is made at the paint device's ratio and carries it, so it covers `rect` at its
    // logical size.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage img = imageFor(rect.size(), dpr, mode, state);
        if (!img.isNull())
            painter->drawImage(rect.topLeft(), img);
    }

    // `size` is in device pixels here; QIcon sets the pixmap's ratio itself.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Rendered at ratio 1 so the image is exactly `size` pixels; the pixmap then gets `scale` as
    // its ratio, or 1 when that is not positive.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (!qGuiApp)
            return QPixmap();
        const QImage img = imageFor(size, 1.0, mode, state);
        if (img.isNull())
            return QPixmap();
        QPixmap pm = QPixmap::fromImage(img);
        pm.setDevicePixelRatio(scale > 0 ? scale : 1.0);
        return pm;
    }

    // The natural aspect fitted into the asked size. For example, a 100x35 entry in 24x24 gives
    // 24x8.4, which becomes 24x8.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const Entry* e = find(name_);
        if (!e)
            return QSize();
        return QSizeF(e->logical).scaled(QSizeF(size), Qt::KeepAspectRatio).toSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        const Entry* e = find(name_);
        return e ? QList<QSize>{e->logical} : QList<QSize>{};
    }

    QString key() const override { return QStringLiteral("tarvo.assets"); }
    QString iconName() override { return name_; }
    bool isNull() override { return find(name_) == nullptr; }
    QIconEngine* clone() const override { return new CatalogIconEngine(name_); }

private:
    // Unknown names and empty sizes give a null image. SVG entries have no tint, so they never
    // match kWhite and are never recoloured. Disabled icons are faded to 35%.
    QImage imageFor(QSize size, qreal dpr, QIcon::Mode mode, QIcon::State state) const {
        const Entry* e = find(name_);
        if (!e || size.isEmpty())
            return QImage();
        QColor tint;
        if (e->kind == Kind::Glyph && e->tint == kWhite && (mode == QIcon::Selected || state == QIcon::On))
            tint = kBlue;
        const qreal opacity = mode == QIcon::Disabled ? 0.35 : 1.0;
        return cachedRender(name_, size, dpr, AssetCatalog::AspectMode::Fit, tint, opacity);
    }

    QString name_;
};

// ---- Moon phase painting -------------------------------------------------

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A Hermite ease over [e0, e1]; e0 0.25, e1 1.25 and x 0.75 give t 0.5 and a result of 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Lattice hash to [0, 1).
double hash2(int x, int y) {
    // Unsigned arithmetic wraps by definition, and negative coordinates become large unsigned
    // values. The low 24 bits divided by 2^24 give [0, 1).
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFFu) / double(0x1000000);
}

// Hashes at the four lattice corners are blended with smoothed weights, so the noise is continuous
// and equals hash2 at integer points.
double valueNoise(double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = hash2(ix, iy), b = hash2(ix + 1, iy), c = hash2(ix, iy + 1), d = hash2(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Relative brightness of the surface at a point of the unit disc: darker
// plains with ragged edges, mottled highlands, and a few bright craters.
double surfaceAlbedo(double x, double y) {
    struct Blob {
        double x, y, r, depth;
    };
    static constexpr Blob kPlains[] = {
        {-0.34, -0.30, 0.36, 0.20}, {0.06, -0.40, 0.26, 0.18}, {0.30, -0.10, 0.28, 0.20}, {-0.08, 0.02, 0.30, 0.14},
        {-0.50, 0.18, 0.28, 0.18},  {0.34, 0.32, 0.18, 0.14},  {0.56, 0.02, 0.14, 0.12},
    };
    // Ragged, merging outlines: the distance to each plain's centre is shaken by noise.
    const double shake =
        0.55 * (valueNoise(x * 3.5 + 4.1, y * 3.5 + 9.3) - 0.5) + 0.25 * (valueNoise(x * 9 + 1.7, y * 9 + 5.2) - 0.5);
    // Each plain darkens by its full depth inside a quarter of its radius, less as it fades, and
    // not at all past 1.25 radii. The shared shake bends all the outlines together.
    double a = 1.0;
    for (const Blob& b : kPlains) {
        const double d = std::hypot(x - b.x, y - b.y) / b.r + shake;
        a -= b.depth * (1.0 - smoothstep(0.25, 1.25, d));
    }
    // Three octaves of noise, each finer and weaker, mottle the surface within ±0.09 in total.
    a += 0.08 * (valueNoise(x * 4 + 11.3, y * 4 + 2.7) - 0.5);
    a += 0.06 * (valueNoise(x * 11 + 3.1, y * 11 + 8.9) - 0.5);
    a += 0.04 * (valueNoise(x * 27 + 7.7, y * 27 + 1.3) - 0.5);
    struct Crater {
        double x, y, r;
    };
    static constexpr Crater kCraters[] = {
        {-0.10, 0.64, 0.06}, {0.50, -0.46, 0.045}, {-0.62, -0.04, 0.04}, {0.22, 0.58, 0.03}, {-0.40, 0.52, 0.035}};
    for (const Crater& c : kCraters) {
        const double d = std::hypot(x - c.x, y - c.y) / c.r;
        // Each crater adds a bright peak at its centre and a faint ring near 1.8 radii.
        a += 0.18 * std::exp(-d * d * 1.5) + 0.04 * std::exp(-(d - 1.8) * (d - 1.8) * 2.0);
    }
    // The clamp stops overlapping plains from going black and peaks from glowing too much.
    return std::clamp(a, 0.5, 1.15);
}

} // namespace

QImage AssetCatalog::image(const QString& name) {
    // Natural size, the default ratio and Fit.
    return cachedRender(name, QSize(), defaultDevicePixelRatio(), AspectMode::Fit);
}

QImage AssetCatalog::image(const QString& name, QSize logicalSize, qreal dpr, AspectMode mode) {
    return cachedRender(name, logicalSize, dpr, mode);
}

QImage AssetCatalog::image(const QString& name, QSizeF logicalSize, qreal dpr) {
    // Fractional point sizes are rounded up, so 23.2 becomes 24. Non-finite and out-of-range
    // values are refused before the conversion to int.
    const double w = std::ceil(logicalSize.width());
    const double h = std::ceil(logicalSize.height());
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > kMaxPixelSide || h > kMaxPixelSide)
        return QImage();
    return cachedRender(name, QSize(int(w), int(h)), dpr, AspectMode::Fit);
}

QPixmap AssetCatalog::pixmap(const QString& name, QSize logicalSize, qreal dpr, AspectMode mode) {
    if (!qGuiApp) {
        warnOnce(QStringLiteral("noapp"), QStringLiteral("AssetCatalog: pixmaps need a QGuiApplication"));
        return QPixmap();
    }
    // A ratio of 0 means the default ratio.
    if (dpr == 0)
        dpr = defaultDevicePixelRatio();
    const QImage img = cachedRender(name, logicalSize, dpr, mode);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

QIcon AssetCatalog::icon(const QString& name) {
    if (!find(name)) {
        warnOnce(QStringLiteral("unknown:") + name, QStringLiteral("AssetCatalog: no image named \"%1\"").arg(name));
        return QIcon();
    }
    // QIcon takes ownership of the engine, which looks the name up again on each request.
    return QIcon(new CatalogIconEngine(name));
}

QIcon AssetCatalog::preparedIcon(const QString& name, QSize logicalSize) {
    QIcon icon = AssetCatalog::icon(name);
    // Without a size or a GUI application the icon is returned as it is, with no rendering done
    // ahead.
    if (icon.isNull() || logicalSize.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return icon;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
    // The picture the icon's pixmap is made of: QIcon::pixmap asks the engine for the size in device
    // pixels (the logical size times a ratio above 1), which scaledPixmap() draws at ratio 1.
    const QSize devicePixels = dpr > 1.0 ? logicalSize * dpr : logicalSize;
    // Fire and forget: the icon is returned at once, and a request that comes before the render
    // ends waits on beingDrawn.
    QThreadPool::globalInstance()->start(
        [name, devicePixels] { cachedRender(name, devicePixels, 1.0, AssetCatalog::AspectMode::Fit); });
    return icon;
}

bool AssetCatalog::contains(const QString& name) { return find(name) != nullptr; }

QStringList AssetCatalog::allNames() { return table().names; }

QSize AssetCatalog::intrinsicSize(const QString& name) {
    const Entry* e = find(name);
    return e ? e->logical : QSize();
}

qreal AssetCatalog::defaultDevicePixelRatio() {
    const double set = gDefaultDpr.load();
    if (set > 0)
        return set;
    // The default is never below 2.0, and the largest screen ratio wins; without a GUI application
    // it is 2.0.
    qreal best = 2.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* s : QGuiApplication::screens())
            best = std::max(best, s->devicePixelRatio());
    }
    return best;
}

void AssetCatalog::setDefaultDevicePixelRatio(qreal dpr) {
    // A value that is not positive, or not finite, clears the setting back to the screen-based
    // choice.
    gDefaultDpr.store(dpr > 0 && std::isfinite(dpr) ? double(dpr) : 0.0);
}

// The disc is centred in the whole image, and the result is not cached.
QImage renderMoonPhase(double illuminatedFraction, bool waxing, QSize logicalSize, qreal dpr) {
    if (logicalSize.isEmpty() || !(dpr > 0) || !std::isfinite(dpr))
        return QImage();
    const QSize px = pixelSize(QSizeF(logicalSize), dpr);
    if (px.isEmpty())
        return QImage();
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    paintMoon(img, QPointF(px.width() / 2.0, px.height() / 2.0), std::min(px.width(), px.height()), illuminatedFraction,
              waxing);
    img.setDevicePixelRatio(dpr);
    return img;
}

namespace {

// Paints the phase disc into the square of `side` device pixels around
// `centre`, over whatever the image holds there (the image starts transparent).
void paintMoon(QImage& img, QPointF centre, double side, double fraction, bool waxing) {
    // The negated test also returns on a NaN side.
    if (!(side >= 1))
        return;
    // NaN counts as a new moon.
    const double k = std::isnan(fraction) ? 0.0 : clamp01(fraction);
    const double cx = centre.x(), cy = centre.y();
    // Leave room for the rim.
    const double radius = std::max(0.5, side / 2.0 - std::max(1.0, side * 0.02));
    const double pixel = 1.0 / radius;                // one device pixel in disc units
    const double soft = std::max(1.2 * pixel, 0.035); // half width of the terminator's soft edge
    const double rimWidth = std::max(1.0, side * 0.015) * pixel;
    // k 0 puts the terminator at x 1, with nothing lit; k 0.5 puts it at 0, a straight half; k 1
    // puts it at -1, fully lit.
    const double terminator = 1.0 - 2.0 * k; // terminator x at the equator
    const double reach = radius * (1.0 + rimWidth + pixel) + 1;

    // Only rows and columns that can reach the disc or rim are visited, clipped to the image.
    const int y0 = std::max(0, int(std::floor(cy - reach))), y1 = std::min(img.height(), int(std::ceil(cy + reach)));
    const int x0 = std::max(0, int(std::floor(cx - reach))), x1 = std::min(img.width(), int(std::ceil(cx + reach)));
    for (int py = y0; py < y1; ++py) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        // Each pixel is sampled at its centre, in disc units.
        const double y = (py + 0.5 - cy) / radius;
        for (int pxi = x0; pxi < x1; ++pxi) {
            const double x = (pxi + 0.5 - cx) / radius;
            const double r = std::sqrt(x * x + y * y);
            if (r > 1.0 + rimWidth + pixel)
                continue;

            // Coverage is 1 inside and 0 outside, falling linearly over about one pixel at the
            // limb.
            const double disc = clamp01((1.0 - r) / pixel + 0.5);
            double red = 0, green = 0, blue = 0;
            if (disc > 0) {
                const double half = std::sqrt(std::max(0.0, 1.0 - y * y)); // limb x at this height
                // The terminator is an ellipse, x = terminator × half-width of the row. When
                // waxing, light lies to the right of it; waning mirrors x. For k 0.25 at the
                // equator, x > 0.5 is lit.
                const double t = terminator * half;
                const double along = waxing ? x : -x;
                // Exact new and full moons skip the soft edge, so no light shows at the limb of a
                // new moon.
                const double lit = k <= 0 ? 0.0 : (k >= 1 ? 1.0 : smoothstep(t - soft, t + soft, along));
                const double albedo = surfaceAlbedo(x, y);
                // The height on a sphere dims the lit side toward the limb, to 80% at the edge.
                const double z = std::sqrt(std::max(0.0, 1.0 - r * r));
                const double litGrey = 222.0 * albedo * (0.80 + 0.20 * z);
                const double darkGrey = 44.0 * (0.85 + 0.15 * albedo);
                const double g = darkGrey + (litGrey - darkGrey) * lit;
                // Cool, slightly blue shadow; neutral light.
                red = g * (1.0 - 0.06 * (1 - lit));
                green = g * (1.0 - 0.02 * (1 - lit));
                blue = g * (1.0 + 0.10 * (1 - lit));
            }
            // Thin dark rim just outside the disc.
            const double rimIn = clamp01((r - 1.0) / pixel + 0.5);
            const double rimOut = clamp01((1.0 + rimWidth - r) / pixel + 0.5);
            const double rim = 0.45 * rimIn * rimOut;
            const double a = disc + rim * (1.0 - disc);
            if (a <= 0)
                continue;
            // Premultiplied; the rim is black, so it adds alpha only.
            auto ch = [&](double c) { return int(std::lround(std::clamp(c, 0.0, 255.0) * disc)); };
            line[pxi] = qRgba(ch(red), ch(green), ch(blue), int(std::lround(a * 255.0)));
        }
    }
}

} // namespace

} // namespace tarvo
