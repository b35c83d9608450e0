#pragma once
// Raster tiles from a tile server: a URL template with {z}, {x} and {y}, fetched with at most two
// requests at a time and a User-Agent naming the program, kept in an on-disk HTTP cache that
// follows the server's expiry headers (a fresh tile is read from the cache without asking the
// server, also after a restart; an expired one is asked for again).
//
// A hostile or broken server cannot hold the map up: a tile is at most kMaximumTileBytes (the body
// is read as it comes and the transfer aborted past it, declared length or not), each transfer has an
// idle and a total deadline, a deadline passed counts as a server that cannot be reached, a transfer
// given up is aborted (its connection closed, nothing more read), and only answers that are pictures
// stay in the cache.
// Pictures are decoded on a worker thread.
#include "platform/map/TileSource.h"
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <memory>

class QNetworkAccessManager;
class QTimer;
class QUrl;
class QNetworkReply;

namespace tarvo {

class NetworkTileSource : public TileSource {
    Q_OBJECT
public:
    static constexpr int kMaximumConnections = 2;
    static constexpr int kIdleTimeoutMs = 10000;
    static constexpr int kTotalTimeoutMs = 20000;
    // What the network thread may hold of a body this side has not read yet.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // While requests are under way, the bytes taken in from the server are looked at this often and
    // weighed against those handed to the replies over the last few looks.
    static constexpr int kTrafficLookMs = 100;
    static constexpr int kTrafficLooks = 40;

    // `cacheDirectory` empty: no disk cache. `attribution`: the text shown under the server's tiles.
    NetworkTileSource(QString urlTemplate, QString cacheDirectory, QString attribution = {}, QObject* parent = nullptr);
    ~NetworkTileSource() override;

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    QString attribution() const override { return attribution_; }
    QString problem() const override;

    // A transfer fails when no byte came for `idleMs` or it took `totalMs` in all.
    void setTimeouts(int idleMs, int totalMs);

    QString urlForTile(const TileKey& key) const;
    static QString userAgent();
    // Requests sent to the server (cache reads included) since creation.
    int requestsStarted() const { return started_; }
    int requestsInFlight() const { return static_cast<int>(inFlight_.size()); }
    // After a failure to reach the server (no connection, or a deadline passed), further tiles fail
    // at once for this long (no request waits on a dead server); an answer of the server, even an
    // error status, ends it.
    static constexpr int kOfflinePauseMs = 30000;
    bool isPausedAfterFailure() const;
    // The server could not be reached at the last try and has not answered since.
    bool isOffline() const { return offline_; }

private:
    enum class Abort { None, TooLarge, TimedOut, Paused };
    void startMore();
    void finished(QNetworkReply* reply);
    void readBody(QNetworkReply* reply);
    void abortReply(QNetworkReply* reply, Abort why);
    bool readFreshFromCache(const TileKey& key, const QUrl& url);
    void decode(const TileKey& key, const QByteArray& bytes, const QUrl& url);
    void decoded(TileKey key, const QImage& image, const QUrl& url);
    void setOffline(bool offline);
    void watchTraffic();

    QString template_;
    QString attribution_;
    QNetworkAccessManager* network_ = nullptr;
    std::deque<TileKey> queue_;
    QHash<quint64, QNetworkReply*> inFlight_;
    QHash<QNetworkReply*, Abort> aborted_;
    QHash<QNetworkReply*, QByteArray> bodies_; // what came of each body so far
    int started_ = 0;
    qint64 offlineUntil_ = 0;
    bool offline_ = false;
    int idleTimeoutMs_ = kIdleTimeoutMs;
    int totalTimeoutMs_ = kTotalTimeoutMs;
    QThreadPool decoders_;
    struct Traffic;
    std::unique_ptr<Traffic> traffic_;
    QTimer* trafficWatch_ = nullptr;
};

} // namespace tarvo
