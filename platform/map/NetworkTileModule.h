#pragma once
// The boundary between the map and Qt Network, which brings a dozen libraries into a process (proxy,
// Kerberos, brotli...): the transfers of a NetworkTileSource are made by a fetcher that the module
// libtarvo_map_tiles.so makes, loaded when the first network tile source is made (see
// LoadableModule.h).
#include "platform/map/TileSource.h"
#include <QByteArray>
#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

namespace tarvo {

// The bounds of a tile server's transfers.
struct NetworkTileLimits {
    static constexpr int kMaximumConnections = 2;
    static constexpr int kIdleTimeoutMs = 10000;
    static constexpr int kTotalTimeoutMs = 20000;
    // What the network thread may hold of a body this side has not read yet.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // While requests are under way, the bytes taken in from the server are looked at this often and
    // weighed against those handed to the replies over the last few looks.
    static constexpr int kTrafficLookMs = 100;
    static constexpr int kTrafficLooks = 40;
    // After a failure to reach the server, further tiles fail at once for this long.
    static constexpr int kOfflinePauseMs = 30000;
    // Redirects followed for one tile; a server that sends more (a loop) counts as failing.
    static constexpr int kMaximumRedirects = 5;
};

// The URL of a tile: `urlTemplate` with {z}, {x} and {y} filled in.
inline QString tileUrl(QString urlTemplate, const TileKey& key) {
    urlTemplate.replace(QLatin1String("{z}"), QString::number(key.z));
    urlTemplate.replace(QLatin1String("{x}"), QString::number(key.x));
    urlTemplate.replace(QLatin1String("{y}"), QString::number(key.y));
    return urlTemplate;
}

// What NetworkTileSource forwards to (see NetworkTileSource.h for what each call does). Made and used
// on the GUI thread; it answers through `Setup::events`, on that thread.
class NetworkTileFetcher : public NetworkTileLimits {
public:
    struct Events {
        std::function<void(TileKey key, QImage image)> loaded;
        std::function<void(TileKey key)> failed;
        std::function<void()> offlineChanged;
    };
    struct Setup {
        QString urlTemplate;
        QString cacheDirectory; // made private already; empty: no disk cache
        QString userAgent;
        QImage (*decode)(const QByteArray& bytes); // called on the fetcher's worker threads
        Events events;
    };

    virtual ~NetworkTileFetcher() = default;
    virtual void setWantedTiles(const std::vector<TileKey>& tiles) = 0;
    virtual void setTimeouts(int idleMs, int totalMs) = 0;
    virtual int requestsStarted() const = 0;
    virtual int requestsInFlight() const = 0;
    virtual bool isPausedAfterFailure() const = 0;
    virtual bool isOffline() const = 0;
};

struct NetworkTileModule {
    // Bumped whenever the table or the interface above change, so a stale module is refused.
    static constexpr int kVersion = 1;
    int version;
    NetworkTileFetcher* (*createFetcher)(const NetworkTileFetcher::Setup& setup);
    bool complete() const { return createFetcher != nullptr; }
};

inline constexpr const char* kNetworkTileModuleFileName = "libtarvo_map_tiles.so";
inline constexpr const char* kNetworkTileModuleEntryPoint = "tarvo_network_tile_module";

// Loads the module from `file` only, instead of searching (empty: search again); for tests of a
// missing or broken module.
void setNetworkTileModuleFile(const std::filesystem::path& file);

} // namespace tarvo
