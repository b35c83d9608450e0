/*
 * Reads the compact basemap file into land rings and border lines in map points, draws them into
 * raster tiles, and serves the gazetteer's towns by population. The file is the tag TNE1 and a
 * little-endian u32 layer count. Each layer then holds a kind byte (0 land, 1 borders) and a u32
 * part count. Each part holds a varint point count, then zigzag-varint deltas of longitude and
 * latitude. Any read past the end leaves the basemap empty with an error. renderTile thins and
 * clips each part against the tile before drawing it.
 */
#include "platform/map/VectorBasemap.h"
#include "platform/core/Gazetteer.h"
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <utility>

namespace tarvo {

namespace {
// A stored 12345 is 1.2345 degrees.
constexpr double kUnit = 1e-4; // degrees per stored step

// Any read past the end clears ok() and returns 0, so callers may read on and check once. The
// bytes are held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    // Base 128, low group first, with the high bit marking more bytes: 0xAC 0x02 gives 0x2C + (2
    // << 7) = 300. Ten bytes without an end count as damage.
    quint64 varint() {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= data_.size()) {
                ok_ = false;
                return 0;
            }
            const auto byte = static_cast<unsigned char>(data_[pos_++]);
            value |= static_cast<quint64>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
        ok_ = false;
        return 0;
    }
    // Maps 0, 1, 2, 3, 4 to 0, -1, 1, -2, 2; for v = 3, 1 ^ -1 gives -2.
    qint64 zigzag() {
        const quint64 v = varint();
        return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1);
    }
    quint32 u32() {
        if (pos_ + 4 > data_.size()) {
            ok_ = false;
            return 0;
        }
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<quint32>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    quint8 u8() {
        if (pos_ >= data_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<quint8>(data_[pos_++]);
    }
    // On a match, reading goes on just past the tag.
    bool magic(const char* text) {
        const auto n = static_cast<qsizetype>(std::strlen(text));
        if (data_.size() < n || std::memcmp(data_.constData(), text, static_cast<std::size_t>(n)) != 0)
            return ok_ = false;
        pos_ = n;
        return true;
    }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// Starts from an inverted rectangle (world size down to 0), so the first point sets every bound.
MapRect boundsOf(const std::vector<MapPoint>& points) {
    double x0 = kMapWorldSize, y0 = kMapWorldSize, x1 = 0, y1 = 0;
    for (const MapPoint& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return MapRect{{x0, y0}, {x1 - x0, y1 - y0}};
}

// Edges that only touch count as intersecting.
bool intersects(const MapRect& a, const MapRect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Sutherland-Hodgman clipping of a ring against the rectangle [lo, hi] in both axes.
std::vector<QPointF> clipRing(const std::vector<QPointF>& ring, double lo, double hi) {
    std::vector<QPointF> out = ring;
    // Each of the four passes keeps the part of the ring on the inner side of one edge (x >= lo, x
    // <= hi, y >= lo, y <= hi); an empty result ends the loop early.
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        const std::vector<QPointF> in = std::move(out);
        out.clear();
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= lo;
            case 1:
                return p.x() <= hi;
            case 2:
                return p.y() >= lo;
            default:
                return p.y() <= hi;
            }
        };
        // Called only on a side that crosses the edge, where one end is inside and the other not,
        // so the divisor is never zero.
        auto cross = [&](const QPointF& a, const QPointF& b) {
            const double bound = (edge == 0 || edge == 2) ? lo : hi;
            const double t = (edge < 2) ? (bound - a.x()) / (b.x() - a.x()) : (bound - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        for (std::size_t i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            // For each side prev to cur: entering adds the crossing and cur, staying inside adds
            // cur, and leaving adds only the crossing.
            if (inside(cur)) {
                if (!inside(prev))
                    out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (inside(prev)) {
                out.push_back(cross(prev, cur));
            }
        }
    }
    return out;
}

// Liang-Barsky clipping of a segment to the square [lo, hi]; false when nothing of it is inside.
bool clipSegment(QPointF& a, QPointF& b, double lo, double hi) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // The four edge tests. For example, (-10,5) to (10,5) with lo 0 and hi 20: the left test gives
    // t = -10 / -20 = 0.5, raising t0, so a becomes (0,5) and b stays.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - lo, hi - a.x(), a.y() - lo, hi - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge is either wholly outside it (q < 0) or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // start keeps the unclipped a, from which b is measured after a has moved.
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}
} // namespace

const VectorBasemap& VectorBasemap::shared() {
    // Built once, on the first call. A resource that cannot be opened gives empty bytes, and so an
    // empty basemap whose error() says it is not a basemap file.
    static const VectorBasemap basemap = [] {
        QFile file(QStringLiteral(":/tarvo/basemap/naturalearth-50m.bin"));
        return VectorBasemap(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }();
    return basemap;
}

VectorBasemap::VectorBasemap(const QByteArray& bytes) {
    Reader reader(bytes);
    if (!reader.magic("TNE1")) {
        error_ = QStringLiteral("Not a basemap file.");
        return;
    }
    // Reading stops as soon as any read fails; the check after the loops then empties the basemap.
    const quint32 layers = reader.u32();
    for (quint32 l = 0; l < layers && reader.ok(); ++l) {
        const quint8 kind = reader.u8();
        const quint32 parts = reader.u32();
        // Kinds other than 0 and 1 are still read, to stay in step with the bytes, but they are
        // not kept.
        std::vector<Part>& target = kind == 0 ? land_ : borders_;
        for (quint32 i = 0; i < parts && reader.ok(); ++i) {
            const quint64 count = reader.varint();
            // Each point takes at least two bytes, so a count above the file's size cannot be
            // true; refusing it keeps reserve from asking for a vast allocation.
            if (count > static_cast<quint64>(bytes.size())) {
                error_ = QStringLiteral("The basemap file is damaged.");
                land_.clear(), borders_.clear();
                return;
            }
            Part part;
            part.points.reserve(count);
            // Points are deltas from the previous one, starting at 0 in each part; x is longitude
            // and y latitude, in kUnit steps.
            qint64 x = 0, y = 0;
            for (quint64 k = 0; k < count && reader.ok(); ++k) {
                x += reader.zigzag();
                y += reader.zigzag();
                part.points.push_back(
                    mapPointForCoordinate({static_cast<double>(y) * kUnit, static_cast<double>(x) * kUnit}));
            }
            part.bounds = boundsOf(part.points);
            if (kind <= 1)
                target.push_back(std::move(part));
        }
    }
    // A truncated file leaves no partial layers: both lists are emptied.
    if (!reader.ok()) {
        error_ = QStringLiteral("The basemap file is damaged.");
        land_.clear(), borders_.clear();
    }
}

QImage VectorBasemap::renderTile(const TileKey& key, qreal dpr, const QSizeF& size) const {
    QImage image(static_cast<int>(std::lround(size.width() * dpr)), static_cast<int>(std::lround(size.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(waterColor());
    // The side of one tile in map units: at zoom 3 the world is 8 tiles across, so span is an
    // eighth of kMapWorldSize.
    const double span = kMapWorldSize / static_cast<double>(1LL << key.z);
    const double sx = size.width() / span, sy = size.height() / span;
    const MapRect tileRect{{key.x * span, key.y * span}, {span, span}};
    // Four tile points in map units: parts that come only this close to the tile are still drawn,
    // so outlines along its border are not cut short.
    const double pad = 4.0 / std::min(sx, sy);
    const MapRect reach{{tileRect.minX() - pad, tileRect.minY() - pad}, {span + 2 * pad, span + 2 * pad}};
    auto toTile = [&](const MapPoint& p) {
        return QPointF((p.x - tileRect.minX()) * sx, (p.y - tileRect.minY()) * sy);
    };
    // Clipping 4 points beyond each side keeps the clip edges themselves out of sight, while no
    // coordinate strays far from the tile.
    const double clipHigh = std::max(size.width(), size.height()) + 4.0;
    // The data holds far more detail than a tile of a far view can show: points closer than half a
    // device pixel to the last one kept are left out (a tile of a whole continent draws about a
    // third faster, and looks the same).
    const double step = 0.5 / dpr;
    auto apart = [step](const QPointF& a, const QPointF& b) {
        return std::fabs(a.x() - b.x()) >= step || std::fabs(a.y() - b.y()) >= step;
    };

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath landPath;
    // With odd-even filling, a ring lying inside another land ring stays water.
    landPath.setFillRule(Qt::OddEvenFill);
    for (const Part& part : land_) {
        if (!intersects(part.bounds, reach))
            continue;
        std::vector<QPointF> ring;
        for (const MapPoint& p : part.points) {
            const QPointF q = toTile(p);
            // Thinning happens in tile points, before clipping; the first point of each ring is
            // always kept.
            if (ring.empty() || apart(q, ring.back()))
                ring.push_back(q);
        }
        ring = clipRing(ring, -4.0, clipHigh);
        // A clipped ring with fewer than three points has no area to fill.
        if (ring.size() < 3)
            continue;
        landPath.moveTo(ring[0]);
        for (std::size_t i = 1; i < ring.size(); ++i)
            landPath.lineTo(ring[i]);
        landPath.closeSubpath();
    }
    painter.fillPath(landPath, landColor());

    // Thinner dashes in the far views below zoom 4.
    QPen pen(borderColor(), key.z < 4 ? 0.8 : 1.2, Qt::DashLine);
    painter.setPen(pen);
    QPainterPath borderPath;
    for (const Part& part : borders_) {
        if (!intersects(part.bounds, reach))
            continue;
        QPointF last = toTile(part.points.front());
        for (std::size_t i = 1; i < part.points.size(); ++i) {
            QPointF b = toTile(part.points[i]);
            // The last point is never skipped, so each border reaches its end.
            if (i + 1 < part.points.size() && !apart(b, last))
                continue;
            // last moves on to b before clipping, so a segment clipped away still advances the
            // walk.
            QPointF a = std::exchange(last, b);
            if (!clipSegment(a, b, -4.0, clipHigh))
                continue;
            // A segment that starts where the path ends continues it, so a border stays one
            // polyline with unbroken dashes; after a gap, a new subpath starts.
            if (borderPath.isEmpty() || borderPath.currentPosition() != a)
                borderPath.moveTo(a);
            borderPath.lineTo(b);
        }
    }
    painter.drawPath(borderPath);
    return image;
}

// Fills towns_ from the shared gazetteer on first use only; the members are mutable so that the
// const townsIn can call this.
void VectorBasemap::loadTowns() const {
    if (townsLoaded_)
        return;
    townsLoaded_ = true;
    const std::shared_ptr<const Gazetteer> gazetteer = Gazetteer::sharedPointer();
    towns_.clear();
    towns_.reserve(gazetteer->size());
    for (const Place& place : gazetteer->places())
        towns_.push_back(Town{mapPointForCoordinate({place.latitude, place.longitude}),
                              QString::fromUtf8(place.name.data(), static_cast<qsizetype>(place.name.size())),
                              place.population});
    // stable_sort keeps the gazetteer's order among towns of equal population.
    std::stable_sort(towns_.begin(), towns_.end(),
                     [](const Town& a, const Town& b) { return a.population > b.population; });
}

std::vector<VectorBasemap::Town> VectorBasemap::townsIn(const MapRect& rect, long long minimumPopulation,
                                                        std::size_t limit) const {
    loadTowns();
    std::vector<Town> found;
    for (const Town& town : towns_) {
        // Because towns_ is sorted by population, the first town below the minimum ends the
        // search, as no later one can qualify; reaching the limit ends it too.
        if (town.population < minimumPopulation || found.size() >= limit)
            break;
        if (town.point.x >= rect.minX() && town.point.x <= rect.maxX() && town.point.y >= rect.minY() &&
            town.point.y <= rect.maxY())
            found.push_back(town);
    }
    return found;
}

} // namespace tarvo
