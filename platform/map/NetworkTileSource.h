#pragma once
// Raster tiles from a tile server: a URL template with {z}, {x} and {y}, fetched with at most two
// requests at a time and a User-Agent naming the program, kept in an on-disk HTTP cache that
// follows the server's expiry headers (a fresh tile is read from the cache without asking the
// server, also after a restart; an expired one is asked for again).
//
// A hostile or broken server cannot hold the map up: a tile is at most kMaximumTileBytes (the body
// is read as it comes and the transfer aborted past it, declared length or not), each transfer has an
// idle and a total deadline, a deadline passed counts as a server that cannot be reached, a transfer
// given up is aborted (its connection closed, nothing more read), at most kMaximumRedirects redirects
// are followed for a tile (more, as in a loop, count as a server that cannot be reached), and only
// answers that are pictures stay in the cache.
// Pictures are decoded on a worker thread.
//
// The transfers are made with Qt Network by a module loaded when the first source is made
// (NetworkTileModule.h); without the module the source gives no tiles and says why in problem().
#include "platform/map/NetworkTileModule.h"
#include "platform/map/TileSource.h"
#include <QString>
#include <memory>

namespace tarvo {

class NetworkTileSource : public TileSource, public NetworkTileLimits {
    Q_OBJECT
public:
    // `cacheDirectory` empty: no disk cache. `attribution`: the text shown under the server's tiles.
    NetworkTileSource(QString urlTemplate, QString cacheDirectory, QString attribution = {}, QObject* parent = nullptr);
    ~NetworkTileSource() override;

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    QString attribution() const override { return attribution_; }
    QString problem() const override;

    // A transfer fails when no byte came for `idleMs` or it took `totalMs` in all.
    void setTimeouts(int idleMs, int totalMs);

    QString urlForTile(const TileKey& key) const { return tileUrl(template_, key); }
    static QString userAgent();
    // Requests sent to the server (cache reads included) since creation.
    int requestsStarted() const;
    int requestsInFlight() const;
    // After a failure to reach the server (no connection, or a deadline passed), further tiles fail
    // at once for kOfflinePauseMs (no request waits on a dead server); an answer of the server, even an
    // error status, ends it.
    bool isPausedAfterFailure() const;
    // The server could not be reached at the last try and has not answered since.
    bool isOffline() const;

private:
    QString template_;
    QString attribution_;
    std::unique_ptr<NetworkTileFetcher> fetcher_; // null when the module cannot be loaded
    QString moduleProblem_;                       // why, then
};

} // namespace tarvo
