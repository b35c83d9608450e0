#pragma once
// Raster tiles from a user's MBTiles file (an SQLite database of PNG or JPEG tiles, rows counted
// from the south), opened read-only; every query binds its parameters.
//
// The file is the user's and may be hostile: tiles are read and decoded on a worker thread, a tile's
// length is checked in the query before its bytes are read, and every query has a bounded number of
// steps and time (a `tiles` view over an endless query is cut off, and the file is then given up).
// A file that cannot be read stays the source: the map shows the basemap and says why.
#include "platform/map/TileSource.h"
#include <QElapsedTimer>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo {

class MBTilesTileSource : public TileSource {
    Q_OBJECT
public:
    // Virtual machine steps of one query (in thousands) and its time, before it is cut off.
    static constexpr int kQueryStepBudget = 20000;
    static constexpr int kQueryTimeBudgetMs = 500;

    explicit MBTilesTileSource(const QString& path, QObject* parent = nullptr);
    ~MBTilesTileSource() override;

    // False when the file could not be opened as an MBTiles database, or was given up; error() says why.
    bool isOpen() const;
    QString error() const;

    // The tile's picture now, read on the calling thread; none when the file has no such tile or it
    // is not a picture within the bounds of a tile.
    std::optional<QImage> tile(const TileKey& key);
    // A value of the metadata table.
    QString metadata(const QString& name);

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    QString attribution() const override { return attribution_; }
    int maximumZoom() const override { return maximumZoom_; }
    QString problem() const override;

private:
    enum class Read { Tile, NoTile, GaveUp };
    Read read(const TileKey& key, QImage* image);
    void readWanted();
    void giveUp(const QString& why);
    static int progress(void* self);

    std::mutex connectionMutex_;    // the connection and its query budget
    mutable std::mutex stateMutex_; // the error and the wanted tiles (never held over a query)
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QString error_;
    QString attribution_;
    int maximumZoom_ = 19;
    std::vector<TileKey> pending_;
    bool reading_ = false;
    std::atomic<bool> stopping_{false};
    int steps_ = 0;
    QElapsedTimer queryTimer_;
    QThreadPool reader_;
};

} // namespace tarvo
