#include "platform/map/MapView.h"
#include "platform/core/Angles.h"
#include "platform/map/VectorBasemap.h"
#include "platform/ui/Animation.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QGestureEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QShowEvent>
#include <QTransform>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace tarvo {

namespace {
constexpr qint64 kRetryFailedAfterMs = 60000;
constexpr double kAnimationSeconds = 0.3;
constexpr quint64 kVectorTileBit = 1ULL << 63;
constexpr int kRasterCacheKiB = 32 * 1024; // 128 decoded tiles of 256 pixels a side
constexpr int kZoomSettleMs = 250;
// The largest change of zoom between two frames that is still one gesture (a wheel notch is 0.5).
constexpr double kGestureStep = 0.5;
constexpr int kTownLabelCacheKiB = 4 * 1024; // some hundreds of town names at ratio 2

double wrapX(double x) {
    x = std::fmod(x, kMapWorldSize);
    return x < 0 ? x + kMapWorldSize : x;
}

// An east-west distance taken the short way round the world (within half its width).
double shortWayX(double dx) {
    if (dx > kMapWorldSize / 2)
        return dx - kMapWorldSize;
    if (dx < -kMapWorldSize / 2)
        return dx + kMapWorldSize;
    return dx;
}
} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    // Costs in KiB. The pictures in view set the bounds of the other two caches at every frame.
    raster_.setMaxCost(kRasterCacheKiB);
    townLabels_.setMaxCost(kTownLabelCacheKiB);
    settle_.setSingleShot(true);
    settle_.setInterval(kZoomSettleMs);
    connect(&settle_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    basemap_ = &VectorBasemap::shared();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMouseTracking(false);
    basemapThread_.setMaxThreadCount(1);
}

MapView::~MapView() {
    {
        std::lock_guard lock(basemapDrawing_->mutex);
        basemapDrawing_->wanted.clear();
        basemapDrawing_->wantedLabels.clear();
    }
    basemapThread_.waitForDone();
}

// --- geometry ---------------------------------------------------------------------------------------

double MapView::scale() const { return kTileSize * std::exp2(zoom_) / kMapWorldSize; }

QPointF MapView::viewPointForMapPoint(const MapPoint& p) const {
    const double dx = shortWayX(p.x - centre_.x);
    const double s = scale();
    const double x = dx * s, y = (p.y - centre_.y) * s;
    const double a = -heading_ * kRadiansPerDegree;
    return QPointF(width() / 2.0 + x * std::cos(a) - y * std::sin(a),
                   height() / 2.0 + x * std::sin(a) + y * std::cos(a));
}

MapPoint MapView::mapPointForViewPoint(const QPointF& v) const {
    const double x = v.x() - width() / 2.0, y = v.y() - height() / 2.0;
    const double a = heading_ * kRadiansPerDegree;
    const double s = scale();
    return MapPoint{wrapX(centre_.x + (x * std::cos(a) - y * std::sin(a)) / s),
                    centre_.y + (x * std::sin(a) + y * std::cos(a)) / s};
}

MapRect MapView::visibleMapRect() const {
    const double s = scale();
    const double a = heading_ * kRadiansPerDegree;
    const double w = (std::fabs(width() * std::cos(a)) + std::fabs(height() * std::sin(a))) / s;
    const double h = (std::fabs(width() * std::sin(a)) + std::fabs(height() * std::cos(a))) / s;
    return MapRect{{centre_.x - w / 2, centre_.y - h / 2}, {w, h}};
}

MapCoordinate MapView::centerCoordinate() const { return coordinateForMapPoint(centre_); }

MapCoordinateRegion MapView::region() const {
    const MapRect r = visibleMapRect();
    const MapCoordinate top = coordinateForMapPoint({r.midX(), r.minY()});
    const MapCoordinate bottom = coordinateForMapPoint({r.midX(), r.maxY()});
    return MapCoordinateRegion{centerCoordinate(),
                               {top.latitude - bottom.latitude, r.size.width / kMapWorldSize * 360.0}};
}

namespace {
// The zoom that shows the whole span in a view of the size, and the centre's map point.
double zoomForRegion(const MapCoordinateRegion& region, double width, double height) {
    const MapPoint top = mapPointForCoordinate({region.center.latitude + region.span.latitudeDelta / 2, 0});
    const MapPoint bottom = mapPointForCoordinate({region.center.latitude - region.span.latitudeDelta / 2, 0});
    const double mapHeight = std::max(1e-9, bottom.y - top.y);
    const double mapWidth = std::max(1e-9, region.span.longitudeDelta / 360.0 * kMapWorldSize);
    const double s = std::min(std::max(1.0, width) / mapWidth, std::max(1.0, height) / mapHeight);
    return std::clamp(std::log2(s * kMapWorldSize / MapView::kTileSize), MapView::kMinimumZoom, MapView::kMaximumZoom);
}
} // namespace

MapCoordinateRegion MapView::regionThatFits(const MapCoordinateRegion& region) const {
    if (!region.center.isValid())
        return this->region();
    const double zoom = zoomForRegion(region, width(), height());
    const double s = kTileSize * std::exp2(zoom) / kMapWorldSize;
    const MapPoint c = mapPointForCoordinate(region.center);
    const double h = height() / s;
    const MapCoordinate top = coordinateForMapPoint({c.x, c.y - h / 2});
    const MapCoordinate bottom = coordinateForMapPoint({c.x, c.y + h / 2});
    return MapCoordinateRegion{region.center, {top.latitude - bottom.latitude, width() / s / kMapWorldSize * 360.0}};
}

void MapView::setRegion(const MapCoordinateRegion& region, bool animated) {
    if (!region.center.isValid() || !(region.span.latitudeDelta > 0) || !(region.span.longitudeDelta > 0))
        return;
    const double zoom = zoomForRegion(region, width(), height());
    const MapPoint c = mapPointForCoordinate(region.center);
    fittedRegion_ = region;
    if (animated) {
        animateTo(c, zoom);
    } else {
        centre_ = c;
        zoom_ = zoom;
        regionChanged();
    }
}

void MapView::setCenterCoordinate(const MapCoordinate& coordinate, bool animated) {
    if (!coordinate.isValid())
        return;
    const MapPoint c = mapPointForCoordinate(coordinate);
    if (fittedRegion_)
        fittedRegion_->center = coordinate;
    if (animated) {
        animateTo(c, zoom_);
    } else {
        centre_ = c;
        regionChanged();
    }
}

void MapView::setZoomLevel(double zoom) {
    if (!std::isfinite(zoom))
        return;
    zoom_ = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    fittedRegion_.reset();
    regionChanged();
}

void MapView::setCameraHeading(double heading) {
    if (!std::isfinite(heading))
        return;
    heading_ = std::fmod(heading, 360.0);
    if (heading_ < 0)
        heading_ += 360.0;
    regionChanged();
}

void MapView::animateTo(MapPoint target, double zoom) {
    const MapPoint from = centre_;
    const double fromZoom = zoom_;
    const double dx = shortWayX(target.x - from.x);
    const int generation = ++animationGeneration_;
    Animation::run(
        this, kAnimationSeconds,
        [this, from, dx, target, fromZoom, zoom, generation](double t) {
            if (generation != animationGeneration_)
                return;
            centre_ = MapPoint{wrapX(from.x + dx * t), from.y + (target.y - from.y) * t};
            zoom_ = fromZoom + (zoom - fromZoom) * t;
            regionChanged();
        },
        [this, generation] {
            if (generation != animationGeneration_)
                return;
            if (delegate_)
                delegate_->mapViewRegionDidChangeAnimated(this, true);
        });
}

void MapView::regionChanged() {
    const std::vector<TileKey> wanted = wantedTiles();
    if (source_ && !(wanted == lastWanted_)) {
        std::vector<TileKey> ask;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const TileKey& key : wanted) {
            const auto failed = failedAt_.constFind(key.packed());
            if (raster_.contains(key.packed()) || (failed != failedAt_.cend() && now - *failed < kRetryFailedAfterMs))
                continue;
            ask.push_back(key);
        }
        lastWanted_ = wanted;
        source_->setWantedTiles(ask);
    }
    update();
}

void MapView::userChangedRegion() {
    ++animationGeneration_; // a user's move ends a running animation
    fittedRegion_.reset();
    regionChanged();
    if (delegate_)
        delegate_->mapViewRegionDidChangeAnimated(this, false);
}

int MapView::tileZoom() const {
    const int maxZoom =
        source_ ? std::min(source_->maximumZoom(), static_cast<int>(kMaximumZoom)) : static_cast<int>(kMaximumZoom);
    return std::clamp(static_cast<int>(std::lround(zoom_)), 0, maxZoom);
}

std::vector<TileKey> MapView::wantedTiles() const {
    const int z = tileZoom();
    const long long n = 1LL << z;
    const double tileSpan = kMapWorldSize / static_cast<double>(n);
    const MapRect r = visibleMapRect();
    const long long x0 = static_cast<long long>(std::floor(r.minX() / tileSpan));
    const long long x1 = static_cast<long long>(std::floor(r.maxX() / tileSpan));
    const long long y0 = static_cast<long long>(std::floor(r.minY() / tileSpan));
    const long long y1 = static_cast<long long>(std::floor(r.maxY() / tileSpan));
    const double cx = centre_.x / tileSpan, cy = centre_.y / tileSpan;
    struct Entry {
        TileKey key;
        bool ring;
        double distance;
    };
    std::vector<Entry> entries;
    QHash<quint64, bool> seen;
    for (long long y = y0 - 1; y <= y1 + 1; ++y) {
        if (y < 0 || y >= n)
            continue;
        for (long long x = x0 - 1; x <= x1 + 1; ++x) {
            if (x1 - x0 + 3 > n && (x < x0 || x > x1))
                continue;
            const TileKey key{z, static_cast<int>(((x % n) + n) % n), static_cast<int>(y)};
            if (seen.contains(key.packed()))
                continue;
            seen.insert(key.packed(), true);
            const bool ring = x < x0 || x > x1 || y < y0 || y > y1;
            entries.push_back({key, ring, std::hypot(x + 0.5 - cx, y + 0.5 - cy)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.ring != b.ring ? !a.ring : a.distance < b.distance;
    });
    std::vector<TileKey> keys;
    keys.reserve(entries.size());
    for (const Entry& e : entries)
        keys.push_back(e.key);
    return keys;
}

// --- content ----------------------------------------------------------------------------------------

void MapView::setTileSource(std::unique_ptr<TileSource> source) {
    source_ = std::move(source);
    raster_.clear();
    scaled_.clear();
    failedAt_.clear();
    lastWanted_.clear();
    if (source_) {
        connect(source_.get(), &TileSource::tileLoaded, this, &MapView::tileLoaded);
        connect(source_.get(), &TileSource::tileFailed, this, &MapView::tileFailed);
        connect(source_.get(), &TileSource::problemChanged, this, qOverload<>(&QWidget::update));
    }
    regionChanged();
}

void MapView::setMarkedCoordinate(std::optional<MapCoordinate> coordinate) {
    marked_ = coordinate;
    update();
}

void MapView::tileLoaded(TileKey key, const QImage& image) {
    failedAt_.remove(key.packed());
    scaled_.remove(key.packed());
    raster_.insert(key.packed(), new QImage(image),
                   static_cast<int>(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
    update();
}

void MapView::tileFailed(TileKey key) {
    failedAt_.insert(key.packed(), QDateTime::currentMSecsSinceEpoch());
    update();
}

QString MapView::noticeText() const {
    const QString problem = source_ ? source_->problem() : QString();
    if (problem.isEmpty() || !basemap_)
        return {};
    return problem + QStringLiteral(". Showing the built-in map (Natural Earth).");
}

QString MapView::attributionText() const {
    // what the last frame drew: the source's tiles, the basemap (where tiles failed or are still
    // loading), or both
    QStringList parts;
    if (source_ && frame_.rasterTiles > 0 && !source_->attribution().isEmpty())
        parts << source_->attribution();
    if (frame_.basemapTiles > 0 || (!source_ && basemap_))
        parts << QStringLiteral("Natural Earth");
    return parts.join(QStringLiteral(" \u00B7 "));
}

const QImage* MapView::vectorTile(const TileKey& key, const QSizeF& size, qreal dpr, bool zooming, bool drawNow) {
    if (!basemap_)
        return nullptr;
    if (dpr != vectorDpr_) {
        vector_.clear();
        scaled_.clear();
        vectorDpr_ = dpr;
    }
    // Drawn at its size on the screen, so it is laid down as it is: one picture per tile, and sharper
    // than a scaled copy. While the zoom moves, a picture drawn at another size is scaled instead
    // (drawing the land of a far view costs more than scaling it); the frame at rest draws it anew.
    // A tile larger than kMaximumScaledTileSide device pixels a side is drawn at its own size and
    // scaled while painting.
    QSize pixels(static_cast<int>(std::lround(size.width() * dpr)), static_cast<int>(std::lround(size.height() * dpr)));
    if (pixels.width() > kMaximumScaledTileSide || pixels.height() > kMaximumScaledTileSide || pixels.isEmpty())
        pixels = QSize(static_cast<int>(kTileSize * dpr), static_cast<int>(kTileSize * dpr));
    if (const QImage* cached = vector_.object(key.packed()); cached && (cached->size() == pixels || zooming)) {
        basemapScaled_ = basemapScaled_ || cached->size() != pixels;
        return cached;
    }
    if (!drawNow) {
        basemapMissing_.push_back(BasemapDrawing::Tile{key, pixels, dpr, {}});
        return nullptr;
    }
    scaled_.remove(key.packed() | kVectorTileBit);
    auto* image = new QImage(basemap_->renderTile(key, dpr, QSizeF(pixels) / dpr));
    const int cost = static_cast<int>(std::max<qsizetype>(1, image->sizeInBytes() / 1024));
    vector_.insert(key.packed(), image, cost);
    return vector_.object(key.packed());
}

void MapView::drawBasemapInBackground() {
    const std::shared_ptr<BasemapDrawing> work = basemapDrawing_;
    std::lock_guard lock(work->mutex);
    if (work->busy)
        std::erase_if(basemapMissing_,
                      [&](const BasemapDrawing::Tile& tile) { return tile.key.packed() == work->busy->packed(); });
    work->wanted = std::exchange(basemapMissing_, {});
    std::erase_if(labelsMissing_, [&](const BasemapDrawing::Label& label) { return label.name == work->busyLabel; });
    work->wantedLabels = std::exchange(labelsMissing_, {});
    if (work->running || (work->wanted.empty() && work->wantedLabels.empty()) || !basemap_)
        return;
    work->running = true;
    // The thread reads only the basemap (shared and never changed) and the work; the view waits for
    // it before it goes.
    basemapThread_.start([this, work, basemap = basemap_] {
        for (;;) {
            BasemapDrawing::Tile tile;
            std::optional<BasemapDrawing::Label> label;
            {
                std::lock_guard lock(work->mutex);
                if (!work->wantedLabels.empty()) {
                    label = std::move(work->wantedLabels.front());
                    work->wantedLabels.erase(work->wantedLabels.begin());
                    work->busyLabel = label->name;
                } else if (!work->wanted.empty()) {
                    tile = std::move(work->wanted.front());
                    work->wanted.erase(work->wanted.begin());
                    work->busy = tile.key;
                } else {
                    work->running = false;
                    return;
                }
            }
            if (label)
                label->made = makeTownLabel(label->name, label->font, label->dpr);
            else
                tile.image = basemap->renderTile(tile.key, tile.dpr, QSizeF(tile.pixels) / tile.dpr);
            {
                std::lock_guard lock(work->mutex);
                if (label) {
                    work->busyLabel.clear();
                    work->drawnLabels.push_back(std::move(*label));
                } else {
                    work->busy.reset();
                    work->drawn.push_back(std::move(tile));
                }
            }
            QMetaObject::invokeMethod(
                this, [this] { update(); }, Qt::QueuedConnection);
        }
    });
}

void MapView::takeBasemapDrawn(int z, qreal dpr) {
    std::vector<BasemapDrawing::Tile> drawn;
    std::vector<BasemapDrawing::Label> labels;
    {
        std::lock_guard lock(basemapDrawing_->mutex);
        drawn.swap(basemapDrawing_->drawn);
        labels.swap(basemapDrawing_->drawnLabels);
    }
    for (BasemapDrawing::Label& label : labels) {
        if (label.dpr == townLabelDpr_ && !townLabels_.contains(label.name)) {
            const int cost = static_cast<int>(std::max<qsizetype>(1, label.made.image.sizeInBytes() / 1024));
            townLabels_.insert(label.name, new TownLabel(std::move(label.made)), cost);
        }
    }
    for (BasemapDrawing::Tile& tile : drawn) {
        if (tile.key.z != z || tile.dpr != dpr || dpr != vectorDpr_ || tile.image.isNull())
            continue;
        if (const QImage* held = vector_.object(tile.key.packed()); held && held->size() == tile.pixels)
            continue;
        scaled_.remove(tile.key.packed() | kVectorTileBit);
        const int cost = static_cast<int>(std::max<qsizetype>(1, tile.image.sizeInBytes() / 1024));
        vector_.insert(tile.key.packed(), new QImage(std::move(tile.image)), cost);
    }
}

// A basemap tile not drawn yet, shown from the pictures of a coarser level (the part of it the tile
// covers) or of the next finer one (all four); false when none is held.
bool MapView::drawStandIn(QPainter& painter, const TileKey& key, const QRectF& target) {
    for (int up = 1; up <= 2 && key.z - up >= 0; ++up) {
        const TileKey coarse{key.z - up, key.x >> up, key.y >> up};
        if (const QImage* picture = vector_.object(coarse.packed())) {
            const double part = picture->width() / static_cast<double>(1 << up);
            const QRectF source((key.x - (coarse.x << up)) * part, (key.y - (coarse.y << up)) * part, part,
                                picture->height() / static_cast<double>(1 << up));
            painter.drawImage(target, *picture, source);
            return true;
        }
    }
    std::array<const QImage*, 4> fine{};
    for (int i = 0; i < 4; ++i) {
        fine[i] = vector_.object(TileKey{key.z + 1, key.x * 2 + i % 2, key.y * 2 + i / 2}.packed());
        if (!fine[i])
            return false;
    }
    const QSizeF half = target.size() / 2;
    for (int i = 0; i < 4; ++i)
        painter.drawImage(QRectF(target.topLeft() + QPointF(i % 2 * half.width(), i / 2 * half.height()), half),
                          *fine[i]);
    return true;
}

// Only pictures of the tile level in view are kept (another level's are drawn at other sizes), and
// at most twice as many as the view shows, so panning back finds them; `tiles` tiles of `pixels`
// device pixels a side are in view.
void MapView::trimTileCaches(int z, long long tiles, double pixels, bool gesture) {
    const auto level = [](quint64 key) { return static_cast<int>((key >> 58) & 0x1F); };
    for (QCache<quint64, QImage>* cache : {&vector_, &scaled_}) {
        const QList<quint64> keys = cache->keys();
        for (quint64 key : keys)
            if (level(key) != z && !(gesture && cache == &vector_ && std::abs(level(key) - z) <= 2))
                cache->remove(key);
    }
    const double side = std::min<double>(pixels, kMaximumScaledTileSide) + 1;
    const double inView = static_cast<double>(tiles) * side * side * 4 / 1024;
    const int budget = static_cast<int>(std::clamp(2 * inView, 4096.0, 256.0 * 1024));
    vector_.setMaxCost(budget);
    scaled_.setMaxCost(budget);
}

// --- drawing ----------------------------------------------------------------------------------------

// A town's dot and name with its white halo, drawn once at the pixel ratio: stroking the outline of
// the letters anew at every frame cost more than all the rest of a frame of the basemap.
const MapView::TownLabel* MapView::townLabel(const QString& name, qreal dpr, bool drawNow) {
    if (dpr != townLabelDpr_) {
        townLabels_.clear();
        townLabelDpr_ = dpr;
    }
    if (const TownLabel* cached = townLabels_.object(name))
        return cached;
    QFont font = this->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    if (!drawNow) {
        labelsMissing_.push_back(BasemapDrawing::Label{name, font, dpr, {}});
        return nullptr;
    }
    auto* made = new TownLabel(makeTownLabel(name, font, dpr));
    const int cost = static_cast<int>(std::max<qsizetype>(1, made->image.sizeInBytes() / 1024));
    townLabels_.insert(name, made, cost);
    return townLabels_.object(name);
}

MapView::TownLabel MapView::makeTownLabel(const QString& name, QFont font, qreal dpr) {
    const QFontMetricsF metrics(font);
    TownLabel made;
    made.label = QRectF(5, -metrics.height() / 2, metrics.horizontalAdvance(name) + 2, metrics.height());
    QPainterPath text;
    text.addText(made.label.left(), made.label.top() + metrics.ascent(), font, name);
    // the halo reaches 1.5 points past the letters, the dot's ring 3 points from the town
    const QRectF reach = text.boundingRect().adjusted(-3, -3, 3, 3).united(QRectF(-4, -4, 8, 8));
    made.offset = QPointF(std::floor(reach.left() * dpr) / dpr, std::floor(reach.top() * dpr) / dpr);
    made.image = QImage(static_cast<int>(std::ceil((reach.right() - made.offset.x()) * dpr)),
                        static_cast<int>(std::ceil((reach.bottom() - made.offset.y()) * dpr)),
                        QImage::Format_ARGB32_Premultiplied);
    made.image.setDevicePixelRatio(dpr);
    made.image.fill(Qt::transparent);
    QPainter painter(&made.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-made.offset);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0x4A, 0x4A, 0x4A));
    painter.drawEllipse(QPointF(0, 0), 2.5, 2.5);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    painter.fillPath(text, QColor(0x33, 0x33, 0x33));
    painter.end();
    return made;
}

void MapView::drawTile(QPainter& painter, const QRectF& target, const QRectF& visible, quint64 key, const QImage& image,
                       bool asIs, qreal dpr, bool zooming) {
    if (asIs) {
        painter.drawImage(target, image);
        return;
    }
    const QSize pixels(static_cast<int>(std::lround(target.width() * dpr)),
                       static_cast<int>(std::lround(target.height() * dpr)));
    if (zooming && image.size() != pixels) {
        // While the zoom moves, every frame wants another size: a scaled copy would be made anew
        // for each tile at each frame. The picture is scaled as it is painted instead; the frame at
        // rest draws the tile at its size.
        painter.drawImage(target, image);
        return;
    }
    if (pixels.width() > kMaximumScaledTileSide || pixels.height() > kMaximumScaledTileSide) {
        // Zoomed past the source's deepest level, a scaled copy of the whole tile would outgrow any
        // memory: only the part in view is drawn, scaled as it is painted.
        const QRectF shown = target.intersected(visible);
        if (shown.isEmpty() || image.isNull())
            return;
        const double sx = image.width() / target.width(), sy = image.height() / target.height();
        const QRectF source((shown.left() - target.left()) * sx, (shown.top() - target.top()) * sy, shown.width() * sx,
                            shown.height() * sy);
        painter.drawImage(shown, image, source);
        return;
    }
    // Scaling a tile smoothly at every frame costs more than the rest of the frame together: the
    // tile is scaled once to its size on the screen and then laid down pixel for pixel.
    const QImage* scaled = &image;
    if (image.size() != pixels) {
        scaled = scaled_.object(key);
        if (!scaled || scaled->size() != pixels) {
            auto* fresh = new QImage(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            fresh->setDevicePixelRatio(dpr);
            scaled_.insert(key, fresh, static_cast<int>(std::max<qsizetype>(1, fresh->sizeInBytes() / 1024)));
            scaled = scaled_.object(key);
            if (!scaled)
                return;
        }
    }
    // Laid down pixel for pixel. A turned map takes each screen pixel from the nearest tile pixel:
    // filtering a turned picture triples the cost of the frame, and neighbouring tiles then meet
    // without the faint seams that filtered edges leave.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(target.topLeft(), QSizeF(pixels) / dpr), *scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawMap(painter, QRectF(rect()));
}

void MapView::drawMap(QPainter& painter, const QRectF& rect) {
    frame_ = FrameStats{};
    painter.save();
    painter.fillRect(rect, neutralGroundColor());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int z = tileZoom();
    const long long n = 1LL << z;
    const double tileSpan = kMapWorldSize / static_cast<double>(n);
    const double side = tileSpan * scale(); // view points per tile
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool turned = heading_ != 0.0;

    painter.translate(rect.center());
    if (turned)
        painter.rotate(-heading_);
    // the drawn rectangle in the tiles' frame (turned back, bounded)
    const QRectF visible =
        QTransform().rotate(heading_).mapRect(rect.translated(-rect.center())).adjusted(-2, -2, 2, 2);
    const bool exact = !turned && std::fabs(side - kTileSize) < 1e-6;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);

    bool anyVector = false;
    const MapRect r = visibleMapRect();
    const long long x0 = static_cast<long long>(std::floor(r.minX() / tileSpan));
    const long long x1 = static_cast<long long>(std::floor(r.maxX() / tileSpan));
    const long long y0 = std::max<long long>(0, static_cast<long long>(std::floor(r.minY() / tileSpan)));
    const long long y1 = std::min<long long>(n - 1, static_cast<long long>(std::floor(r.maxY() / tileSpan)));
    // A gesture: the zoom changed a little since a frame drawn a moment ago. Its frames keep the
    // pictures of the neighbouring levels and draw few new tiles each (a new level would draw all the
    // tiles of the view in one frame, several frames' time): the rest are shown from those pictures.
    const bool gesture = zoom_ != lastFrameZoom_ && lastFrameZoom_ >= 0 && zoomChanged_.isValid() &&
                         zoomChanged_.elapsed() < kZoomSettleMs && std::fabs(zoom_ - lastFrameZoom_) <= kGestureStep;
    if (zoom_ != lastFrameZoom_) {
        lastFrameZoom_ = zoom_;
        zoomChanged_.restart();
    }
    const bool zooming = zoomChanged_.elapsed() < kZoomSettleMs;
    trimTileCaches(z, (x1 - x0 + 1) * std::max<long long>(0, y1 - y0 + 1), side * dpr, gesture);
    takeBasemapDrawn(z, dpr);
    basemapMissing_.clear();
    labelsMissing_.clear();
    basemapScaled_ = false;
    for (long long y = y0; y <= y1; ++y) {
        for (long long x = x0; x <= x1; ++x) {
            const TileKey key{z, static_cast<int>(((x % n) + n) % n), static_cast<int>(y)};
            // snap the tile's edges to device pixels so neighbours meet without seams
            const double left = (x * tileSpan - centre_.x) * scale();
            const double top = (y * tileSpan - centre_.y) * scale();
            QRectF target(left, top, side, side);
            if (!turned) {
                const double ox = rect.center().x(), oy = rect.center().y();
                const double l = std::round((left + ox) * dpr) / dpr - ox;
                const double t = std::round((top + oy) * dpr) / dpr - oy;
                const double rr = std::round((left + side + ox) * dpr) / dpr - ox;
                const double b = std::round((top + side + oy) * dpr) / dpr - oy;
                target = QRectF(l, t, rr - l, b - t);
            }
            const QImage* image = source_ ? raster_.object(key.packed()) : nullptr;
            if (image) {
                drawTile(painter, target, visible, key.packed(), *image, exact, dpr);
                ++frame_.rasterTiles;
                continue;
            }
            // the basemap where the source failed, and under a tile until it comes
            const auto failed = failedAt_.constFind(key.packed());
            const bool useVector = !source_ || (failed != failedAt_.cend() && now - *failed < kRetryFailedAfterMs);
            if (const QImage* v = vectorTile(key, target.size(), dpr, zooming, !gesture)) {
                drawTile(painter, target, visible, key.packed() | kVectorTileBit, *v, exact, dpr, zooming);
                ++frame_.basemapTiles;
            } else if (basemap_) {
                basemapScaled_ = true; // the frame at rest draws it
                if (drawStandIn(painter, key, target)) {
                    ++frame_.basemapTiles;
                    ++frame_.standInTiles;
                }
            }
            if (useVector) {
                ++frame_.vectorTiles;
                anyVector = true;
            } else {
                ++frame_.loadingTiles;
            }
        }
    }
    painter.restore();
    if (basemapScaled_)
        settle_.start();
    frame_.heldKiB = raster_.totalCost() + vector_.totalCost() + scaled_.totalCost();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (anyVector && basemap_) {
        // Towns: more of them the closer the view.
        const long long minimumPopulation = zoom_ < 4 ? 5000000 : zoom_ < 6 ? 1000000 : zoom_ < 8 ? 200000 : 0;
        std::vector<QRectF> taken;
        // Device pixels a point as the painter lays them down (a picture of the view made through a
        // scaled painter has more than the view's own ratio).
        const QTransform toDevice = painter.combinedTransform();
        const qreal ratio = toDevice.isScaling() && !toDevice.isRotating()
                                ? std::max(std::fabs(toDevice.m11()), std::fabs(toDevice.m22()))
                                : dpr;
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const VectorBasemap::Town& town : basemap_->townsIn(visibleMapRect(), minimumPopulation, 60)) {
            const QPointF at = viewPointForMapPoint(town.point);
            if (!rect.contains(at))
                continue;
            const TownLabel* picture = townLabel(town.name, ratio, !gesture);
            if (!picture)
                continue;
            const QRectF label = picture->label.translated(at);
            if (!rect.contains(label) ||
                std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(label); }))
                continue;
            taken.push_back(label);
            // laid down on whole device pixels, as it was drawn
            const QPointF corner = at + picture->offset;
            painter.drawImage(QPointF(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio),
                              picture->image);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    drawBasemapInBackground();
    if (marked_) {
        const QPointF at = viewPointForMapPoint(mapPointForCoordinate(*marked_));
        painter.setPen(QPen(Qt::white, 2.5));
        painter.setBrush(QColor(0x24, 0x86, 0xF8));
        painter.drawEllipse(at, 6.5, 6.5);
    }
    // the source's attribution, small in the bottom-right corner
    const QString attribution = attributionText();
    double attributionHeight = 0;
    if (!attribution.isEmpty()) {
        QFont font = this->font();
        font.setPointSizeF(9);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(attribution) + 8;
        const double h = metrics.height() + 2;
        const QRectF box(rect.right() - w - 2, rect.bottom() - h - 2, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(box, Qt::AlignCenter, attribution);
        attributionHeight = h + 2;
    }
    noticeRect_ = QRectF();
    if (const QString notice = noticeText(); !notice.isEmpty()) {
        drawNotice(painter, rect.adjusted(0, 0, 0, -attributionHeight), notice);
    } else if (noticeRoomAsked_ > 0) {
        noticeRoomAsked_ = 0;
        if (noticeNeedsRoom_)
            noticeNeedsRoom_(0);
    }
    painter.restore();
}

// A rounded box within `rect`, the text wrapped within it: at the bottom unless that hides what is
// drawn over the map and another place does not.
void MapView::drawNotice(QPainter& painter, const QRectF& rect, const QString& text) {
    QFont font = this->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // the places in order, first at the notice's usual width, then narrower (a taller box fits
    // beside a ring where a wide one does not)
    auto boxFor = [&](double widest) {
        const double width = std::max(40.0, std::min(rect.width() - 16, widest));
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, width - 16, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
        return QSizeF(bounds.width() + 16, bounds.height() + 12);
    };
    const double gap = 6;
    auto placesFor = [&](const QSizeF& size) {
        const double left = rect.left() + gap;
        const double middle = rect.center().x() - size.width() / 2;
        const double right = rect.right() - gap - size.width();
        const double top = rect.top() + gap;
        const double bottom = rect.bottom() - gap - size.height();
        return std::vector<QRectF>{QRectF(QPointF(middle, bottom), size), QRectF(QPointF(middle, top), size),
                                   QRectF(QPointF(left, bottom), size),   QRectF(QPointF(right, bottom), size),
                                   QRectF(QPointF(left, top), size),      QRectF(QPointF(right, top), size)};
    };
    QRectF box = placesFor(boxFor(340.0)).front();
    if (noticeCovers_) {
        bool placed = false;
        for (const double widest : {340.0, 170.0}) {
            for (const QRectF& candidate : placesFor(boxFor(widest))) {
                if (!placed && rect.contains(candidate) && !noticeCovers_(candidate)) {
                    box = candidate;
                    placed = true;
                }
            }
        }
        // nowhere free: the drawing is asked to leave the bottom to the notice
        const double room = (this->rect().bottom() + 1 - box.top()) + gap;
        if (!placed && noticeNeedsRoom_ && room > noticeRoomAsked_) {
            noticeRoomAsked_ = room;
            noticeNeedsRoom_(room);
        }
    }
    noticeRect_ = box;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x33, 0x33, 215));
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(8, 6, -8, -6), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fittedRegion_ && width() > 0 && height() > 0)
        zoom_ = zoomForRegion(*fittedRegion_, width(), height());
    regionChanged();
}

// A map put away (another module in front) gives its pictures back: they are tens of megabytes at
// a high pixel ratio. Shown again, it asks its source once more (the disk cache or the file answers).
void MapView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return; // the window minimised: the map comes back as it was
    raster_.clear();
    vector_.clear();
    scaled_.clear();
    townLabels_.clear();
    lastWanted_.clear();
    {
        std::lock_guard lock(basemapDrawing_->mutex);
        basemapDrawing_->wanted.clear();
        basemapDrawing_->wantedLabels.clear();
        basemapDrawing_->drawn.clear();
        basemapDrawing_->drawnLabels.clear();
    }
    if (source_)
        source_->setWantedTiles({});
}

void MapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    regionChanged();
}

// --- gestures ---------------------------------------------------------------------------------------

void MapView::panByView(const QPointF& delta) {
    const double a = heading_ * kRadiansPerDegree;
    const double s = scale();
    const double dx = (delta.x() * std::cos(a) - delta.y() * std::sin(a)) / s;
    const double dy = (delta.x() * std::sin(a) + delta.y() * std::cos(a)) / s;
    const MapPoint top = mapPointForCoordinate({kMapMaxLatitude, 0});
    const MapPoint bottom = mapPointForCoordinate({-kMapMaxLatitude, 0});
    centre_ = MapPoint{wrapX(centre_.x - dx), std::clamp(centre_.y - dy, top.y, bottom.y)};
}

void MapView::zoomAbout(const QPointF& viewPoint, double factor) {
    const MapPoint before = mapPointForViewPoint(viewPoint);
    zoom_ = std::clamp(zoom_ + std::log2(factor), kMinimumZoom, kMaximumZoom);
    const MapPoint after = mapPointForViewPoint(viewPoint);
    const double dx = shortWayX(before.x - after.x);
    centre_ = MapPoint{wrapX(centre_.x + dx), centre_.y + (before.y - after.y)};
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !scrollEnabled_)
        return QWidget::mousePressEvent(event);
    ++animationGeneration_;
    dragging_ = true;
    dragMoved_ = false;
    dragLast_ = event->position();
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - dragLast_;
    dragLast_ = event->position();
    if (delta.isNull())
        return;
    dragMoved_ = true;
    panByView(delta);
    regionChanged();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    if (dragMoved_)
        userChangedRegion();
}

void MapView::wheelEvent(QWheelEvent* event) {
    if (!zoomEnabled_)
        return QWidget::wheelEvent(event);
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    zoomAbout(event->position(), std::exp2(steps * 0.5));
    userChangedRegion();
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    const double step = std::min(width(), height()) / 8.0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!scrollEnabled_)
            break;
        const QPointF d = event->key() == Qt::Key_Left    ? QPointF(step, 0)
                          : event->key() == Qt::Key_Right ? QPointF(-step, 0)
                          : event->key() == Qt::Key_Up    ? QPointF(0, step)
                                                          : QPointF(0, -step);
        panByView(d);
        userChangedRegion();
        return;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        if (!zoomEnabled_)
            break;
        zoomAbout(QPointF(width() / 2.0, height() / 2.0), event->key() == Qt::Key_Minus ? 0.5 : 2.0);
        userChangedRegion();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        townLabels_.clear();
    if (event->type() == QEvent::NativeGesture && zoomEnabled_) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomAbout(gesture->position(), 1.0 + gesture->value());
            regionChanged();
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            userChangedRegion();
            return true;
        }
    }
    if (event->type() == QEvent::Gesture && zoomEnabled_) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            zoomAbout(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            if (pinch->state() == Qt::GestureFinished)
                userChangedRegion();
            else
                regionChanged();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace tarvo
