#pragma once
// Raster tiles from a tile server: a URL template with {z}, {x} and {y}, fetched with at most two
// requests at a time and a User-Agent naming the program, kept in an on-disk HTTP cache that
// follows the server's expiry headers (a fresh tile is read from the cache without asking the
// server, also after a restart; an expired one is asked for again).
#include "platform/map/TileSource.h"
#include <QHash>
#include <QString>
#include <deque>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvo {

class NetworkTileSource : public TileSource {
    Q_OBJECT
public:
    static constexpr int kMaximumConnections = 2;

    // `cacheDirectory` empty: no disk cache.
    NetworkTileSource(QString urlTemplate, QString cacheDirectory, QObject* parent = nullptr);
    ~NetworkTileSource() override;

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    QString attribution() const override;

    QString urlForTile(const TileKey& key) const;
    static QString userAgent();
    // Requests sent to the server (cache reads included) since creation.
    int requestsStarted() const { return started_; }
    int requestsInFlight() const { return static_cast<int>(inFlight_.size()); }
    // After a failure to reach the server, further tiles fail at once for this long (no request
    // waits on a dead server); an answer of the server, even an error status, ends it.
    static constexpr int kOfflinePauseMs = 30000;
    bool isPausedAfterFailure() const;

private:
    void startMore();
    void finished(QNetworkReply* reply);

    QString template_;
    QNetworkAccessManager* network_ = nullptr;
    std::deque<TileKey> queue_;
    QHash<quint64, QNetworkReply*> inFlight_;
    int started_ = 0;
    qint64 offlineUntil_ = 0;
};

} // namespace tarvo
