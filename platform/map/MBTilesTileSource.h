#pragma once
// Raster tiles from a user's MBTiles file (an SQLite database of PNG or JPEG tiles, rows counted
// from the south), opened read-only; every query binds its parameters.
#include "platform/map/TileSource.h"
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo {

class MBTilesTileSource : public TileSource {
    Q_OBJECT
public:
    explicit MBTilesTileSource(const QString& path, QObject* parent = nullptr);
    ~MBTilesTileSource() override;

    // False when the file could not be opened as an MBTiles database; error() says why.
    bool isOpen() const { return statement_ != nullptr; }
    const QString& error() const { return error_; }

    // The tile's picture now; none when the file has no such tile or it is not a picture.
    std::optional<QImage> tile(const TileKey& key) const;
    // A value of the metadata table.
    QString metadata(const QString& name) const;

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    QString attribution() const override;
    int maximumZoom() const override { return maximumZoom_; }

private:
    void deliver();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QString error_;
    QString attribution_;
    int maximumZoom_ = 19;
    std::vector<TileKey> pending_;
    bool deliveryQueued_ = false;
};

} // namespace tarvo
