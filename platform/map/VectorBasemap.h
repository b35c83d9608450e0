#pragma once
// The offline basemap: land, and borders between countries, from Natural Earth's public-domain
// 1:50m data (compiled in), and the gazetteer's towns. Drawn wherever no raster tile can be had,
// so the map is never blank.
#include "platform/map/MapGeometry.h"
#include "platform/map/TileSource.h"
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace tarvo {

class Gazetteer;

class VectorBasemap {
public:
    struct Part {
        std::vector<MapPoint> points; // map points
        MapRect bounds;
    };
    struct Town {
        MapPoint point;
        QString name;
        long long population = 0;
    };

    // The compiled-in basemap (loaded once) and the shared gazetteer's towns.
    static const VectorBasemap& shared();
    // A basemap read from the bytes of a basemap file; empty when they are not one (error() says why).
    explicit VectorBasemap(const QByteArray& bytes);

    bool isEmpty() const { return land_.empty(); }
    const QString& error() const { return error_; }
    const std::vector<Part>& land() const { return land_; }
    const std::vector<Part>& borders() const { return borders_; }

    // The tile drawn at `dpr`, `size` points (a tile shown larger or smaller than 256 points is drawn
    // at that size rather than scaled: lines keep their width).
    QImage renderTile(const TileKey& key, qreal dpr, const QSizeF& size = QSizeF(256, 256)) const;

    // Towns inside `rect` with at least `minimumPopulation` people, most populous first (at most
    // `limit`), from the shared gazetteer.
    std::vector<Town> townsIn(const MapRect& rect, long long minimumPopulation, std::size_t limit) const;

    static QColor waterColor() { return QColor(0xAA, 0xD3, 0xDF); }
    static QColor landColor() { return QColor(0xF2, 0xEF, 0xE9); }
    static QColor borderColor() { return QColor(0x9A, 0x8F, 0xA5); }

private:
    void loadTowns() const;

    std::vector<Part> land_;
    std::vector<Part> borders_;
    QString error_;
    mutable std::vector<Town> towns_; // by population, most first
    mutable bool townsLoaded_ = false;
};

} // namespace tarvo
