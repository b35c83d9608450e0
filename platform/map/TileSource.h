#pragma once
// Where the map's raster tiles come from. A source is asked for tiles by (zoom, x, y) in the
// slippy-map scheme (y from the north) and answers later, on the GUI thread, with the picture or a
// failure; the map shows the vector basemap where a tile failed or has not come yet. Sources read
// and decode on worker threads: no tile, however hostile, holds up the GUI thread.
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace tarvo {

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
    std::uint64_t packed() const {
        return (static_cast<std::uint64_t>(z) << 58) | (static_cast<std::uint64_t>(x) << 29) |
               static_cast<std::uint64_t>(y);
    }
};

class TileSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Replaces the wanted tiles by `tiles` in order of need (first is most wanted): tiles no longer
    // wanted that have not started are dropped; those not yet asked for are queued.
    virtual void setWantedTiles(const std::vector<TileKey>& tiles) = 0;
    // The text to show small in a corner of the map while this source's tiles are shown.
    virtual QString attribution() const = 0;
    virtual int maximumZoom() const { return 19; }
    // Why the source gives no tiles now (the server cannot be reached, the file cannot be read),
    // empty while it works; the map says it over the basemap.
    virtual QString problem() const { return {}; }

signals:
    void tileLoaded(tarvo::TileKey key, QImage image);
    void tileFailed(tarvo::TileKey key);
    void problemChanged();
};

} // namespace tarvo

Q_DECLARE_METATYPE(tarvo::TileKey)
