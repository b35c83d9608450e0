// The module's one exported symbol and the fetcher behind it: a tile server's tiles through Qt Network,
// with an on-disk HTTP cache, at most two requests at a time and the bounds NetworkTileSource.h
// describes.
#include "platform/map/NetworkTileModule.h"
#include "platform/map/TileDecoder.h"
#include <QAbstractNetworkCache>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <algorithm>
#include <linux/tcp.h>
#include <map>
#include <mutex>
#include <numeric>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <QHash>
#include <QThreadPool>
#include <vector>

namespace tarvo {

namespace {
constexpr qint64 kDiskCacheBytes = 256LL * 1024 * 1024;

// A declared type that may be a picture's: an image type, or none of the text types a login page or
// an error page of a proxy comes with.
bool mayBePicture(QString type) {
    type = type.trimmed().toLower();
    return type.isEmpty() || type.startsWith(QLatin1String("image/")) ||
           type.startsWith(QLatin1String("application/octet-stream"));
}
// Qt's network thread reads for as long as bytes are there before it looks at its queue, where the
// abort waits and from where it would hand the data on: a server that sends header lines without end,
// or a chunked body faster than that thread reads it (a loaded machine is enough), keeps it reading
// into memory while no byte reaches the reply. Such connections are watched and shut down from here.
std::vector<sockaddr_storage> addressesOf(const QString& host, int port) {
    std::vector<sockaddr_storage> servers;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), std::to_string(port).c_str(), &hints, &found) != 0)
        return servers;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage address{};
        std::memcpy(&address, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof address));
        servers.push_back(address);
    }
    ::freeaddrinfo(found);
    return servers;
}

bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

// Calls `visit(fd)` for each socket of this process connected to one of `servers`.
template <class Visit> void forEachConnectionTo(const std::vector<sockaddr_storage>& servers, Visit visit) {
    if (servers.empty())
        return;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (fd <= 2 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue; // not a connected socket
        if (std::any_of(servers.begin(), servers.end(),
                        [&](const sockaddr_storage& s) { return sameAddress(peer, s); }))
            visit(fd);
    }
    ::closedir(fds);
}

// Shuts down every connection to the server (its requests are given up with it; an idle one is
// opened again when needed). The reader then sees the connection end.
void shutDownConnectionsTo(const std::vector<sockaddr_storage>& servers) {
    forEachConnectionTo(servers, [](int fd) { ::shutdown(fd, SHUT_RDWR); });
}

// The server's address, looked up once on a pool thread (a name lookup may take long).
struct ServerAddresses {
    std::mutex mutex;
    std::vector<sockaddr_storage> addresses;
    std::vector<sockaddr_storage> get() {
        std::lock_guard lock(mutex);
        return addresses;
    }
};
} // namespace

class QtNetworkTileFetcher : public QObject, public NetworkTileFetcher {
public:
    explicit QtNetworkTileFetcher(const Setup& setup);
    ~QtNetworkTileFetcher() override;

    void setWantedTiles(const std::vector<TileKey>& tiles) override;
    void setTimeouts(int idleMs, int totalMs) override;
    int requestsStarted() const override { return started_; }
    int requestsInFlight() const override { return static_cast<int>(inFlight_.size()); }
    bool isPausedAfterFailure() const override;
    bool isOffline() const override { return offline_; }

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
    QString userAgent_;
    QImage (*decodeImage_)(const QByteArray& bytes);
    Events events_;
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

// Bytes taken in from the server (TCP's count of each connection) against bytes handed to the
// replies: the difference over the last looks is what the network thread holds or is piling up.
struct QtNetworkTileFetcher::Traffic {
    std::shared_ptr<ServerAddresses> server = std::make_shared<ServerAddresses>();
    std::map<std::pair<int, std::uint16_t>, std::uint64_t> received; // by descriptor and local port
    std::deque<qint64> notHandedOn;                                  // one per look
    qint64 handedOn = 0;                                             // since the last look

    // Bytes received over the server's connections since the last look (a new connection counts from
    // its start).
    qint64 receivedSinceLastLook() {
        std::map<std::pair<int, std::uint16_t>, std::uint64_t> now;
        qint64 added = 0;
        forEachConnectionTo(server->get(), [&](int fd) {
            sockaddr_storage own{};
            socklen_t length = sizeof own;
            tcp_info info{};
            socklen_t infoLength = sizeof info;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
                ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLength) != 0)
                return;
            const std::uint16_t port = own.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(own).sin6_port
                                                                 : reinterpret_cast<const sockaddr_in&>(own).sin_port;
            const auto key = std::make_pair(fd, port);
            const auto before = received.find(key);
            const std::uint64_t earlier = before == received.end() ? 0 : before->second;
            added += static_cast<qint64>(info.tcpi_bytes_received -
                                         std::min<std::uint64_t>(earlier, info.tcpi_bytes_received));
            now[key] = info.tcpi_bytes_received;
        });
        received = std::move(now);
        return added;
    }
    void restart() {
        receivedSinceLastLook();
        notHandedOn.clear();
        handedOn = 0;
    }
};

QtNetworkTileFetcher::QtNetworkTileFetcher(const Setup& setup)
    : template_(setup.urlTemplate), userAgent_(setup.userAgent), decodeImage_(setup.decode), events_(setup.events),
      network_(new QNetworkAccessManager(this)) {
    if (!setup.cacheDirectory.isEmpty()) {
        auto* cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(setup.cacheDirectory);
        cache->setMaximumCacheSize(kDiskCacheBytes);
        network_->setCache(cache);
    }
    network_->setTransferTimeout(idleTimeoutMs_);
    connect(network_, &QNetworkAccessManager::finished, this, &QtNetworkTileFetcher::finished);
    decoders_.setMaxThreadCount(2);
    traffic_ = std::make_unique<Traffic>();
    const QUrl server(tileUrl(template_, {0, 0, 0}));
    if (server.scheme() == QLatin1String("http") || server.scheme() == QLatin1String("https"))
        QThreadPool::globalInstance()->start(
            [addresses = traffic_->server, host = server.host(),
             port = server.port(server.scheme() == QLatin1String("https") ? 443 : 80)] {
                auto found = addressesOf(host, port);
                std::lock_guard lock(addresses->mutex);
                addresses->addresses = std::move(found);
            });
    trafficWatch_ = new QTimer(this);
    trafficWatch_->setInterval(kTrafficLookMs);
    connect(trafficWatch_, &QTimer::timeout, this, &QtNetworkTileFetcher::watchTraffic);
}

QtNetworkTileFetcher::~QtNetworkTileFetcher() {
    const auto replies = inFlight_.values();
    inFlight_.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    bodies_.clear();
    decoders_.clear();
    decoders_.waitForDone();
}

void QtNetworkTileFetcher::setTimeouts(int idleMs, int totalMs) {
    idleTimeoutMs_ = std::max(1, idleMs);
    totalTimeoutMs_ = std::max(1, totalMs);
    network_->setTransferTimeout(idleTimeoutMs_);
}

bool QtNetworkTileFetcher::isPausedAfterFailure() const {
    return offlineUntil_ != 0 && QDateTime::currentMSecsSinceEpoch() < offlineUntil_;
}

void QtNetworkTileFetcher::setOffline(bool offline) {
    if (offline_ == offline)
        return;
    offline_ = offline;
    events_.offlineChanged();
}

void QtNetworkTileFetcher::setWantedTiles(const std::vector<TileKey>& tiles) {
    queue_.clear();
    for (const TileKey& key : tiles) {
        if (!inFlight_.contains(key.packed()))
            queue_.push_back(key);
    }
    startMore();
}

void QtNetworkTileFetcher::startMore() {
    while (static_cast<int>(inFlight_.size()) < kMaximumConnections && !queue_.empty()) {
        const TileKey key = queue_.front();
        queue_.pop_front();
        const QUrl url(tileUrl(template_, key));
        if (isPausedAfterFailure() || !url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            events_.failed(key);
            continue;
        }
        if (readFreshFromCache(key, url))
            continue;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
        request.setAttribute(QNetworkRequest::User, QVariant::fromValue(key));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaximumRedirects);
        if (!trafficWatch_->isActive()) {
            traffic_->restart();
            trafficWatch_->start();
        }
        QNetworkReply* reply = network_->get(request);
        inFlight_.insert(key.packed(), reply);
        bodies_.insert(reply, QByteArray());
        ++started_;
        // The body is taken as it comes and counted here, with the network thread held to a small
        // buffer: a server that pours an endless body (chunked, no length) is cut off at the cap
        // whatever the speed, and the manager never piles up data this side has not seen.
        reply->setReadBufferSize(kReadBufferBytes);
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readBody(reply); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaximumTileBytes)
                abortReply(reply, Abort::TooLarge);
        });
        // The manager's transfer timeout ends a transfer where nothing arrives; this one ends a
        // transfer that trickles, or whose headers never end.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, reply] { abortReply(reply, Abort::TimedOut); });
        deadline->start(totalTimeoutMs_);
    }
}

void QtNetworkTileFetcher::readBody(QNetworkReply* reply) {
    const auto body = bodies_.find(reply);
    if (body == bodies_.end() || aborted_.contains(reply) || !reply->isOpen())
        return;
    // one byte past the cap is enough to know the tile is too large
    const QByteArray part = reply->read(kMaximumTileBytes + 1 - body->size());
    traffic_->handedOn += part.size();
    body->append(part);
    if (body->size() > kMaximumTileBytes)
        abortReply(reply, Abort::TooLarge);
}

void QtNetworkTileFetcher::watchTraffic() {
    const qint64 received = traffic_->receivedSinceLastLook();
    // With no request under way every byte taken in is one not handed on (an abort the network thread
    // has not seen yet); the watch ends once the connections are quiet.
    if (inFlight_.isEmpty() && received == 0) {
        trafficWatch_->stop();
        return;
    }
    traffic_->notHandedOn.push_back(received - traffic_->handedOn);
    traffic_->handedOn = 0;
    if (traffic_->notHandedOn.size() > std::size_t(kTrafficLooks))
        traffic_->notHandedOn.pop_front();
    const qint64 held = std::accumulate(traffic_->notHandedOn.begin(), traffic_->notHandedOn.end(), qint64{0});
    // More than a tile at its cap beyond what the read buffers may hold: the network thread is taking
    // in a flood (a body or header lines) it does not hand on. Its tiles fail as too large and its
    // connections are shut down, the only way to stop that thread reading.
    if (held <= kMaximumTileBytes + kMaximumConnections * kReadBufferBytes)
        return;
    traffic_->notHandedOn.clear();
    const auto replies = inFlight_.values();
    for (QNetworkReply* reply : replies)
        abortReply(reply, Abort::TooLarge);
    QThreadPool::globalInstance()->start([addresses = traffic_->server] { shutDownConnectionsTo(addresses->get()); });
}

void QtNetworkTileFetcher::abortReply(QNetworkReply* reply, Abort why) {
    if (reply->isFinished() || aborted_.contains(reply))
        return;
    aborted_.insert(reply, why);
    bodies_.remove(reply);
    reply->abort(); // finishes the reply (finished() runs before this returns) and closes its connection
}

void QtNetworkTileFetcher::finished(QNetworkReply* reply) {
    reply->deleteLater();
    QByteArray body = bodies_.take(reply);
    Abort abort = aborted_.take(reply);
    if (abort == Abort::None && reply->isOpen()) {
        const QByteArray last = reply->read(kMaximumTileBytes + 1 - body.size()); // what came with the end
        traffic_->handedOn += last.size();
        body.append(last);
        if (body.size() > kMaximumTileBytes)
            abort = Abort::TooLarge;
    }
    const TileKey key = reply->request().attribute(QNetworkRequest::User).value<TileKey>();
    if (inFlight_.value(key.packed()) != reply)
        return;
    inFlight_.remove(key.packed());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    const QNetworkReply::NetworkError error = reply->error();
    // A cancel not asked for here is the manager's transfer timeout.
    const bool timedOut = abort == Abort::TimedOut || error == QNetworkReply::TimeoutError ||
                          (error == QNetworkReply::OperationCanceledError && abort == Abort::None);
    // A server that redirects without end cannot be reached either: its other tiles are not asked for.
    const bool unreachable = timedOut || error == QNetworkReply::TooManyRedirectsError ||
                             (status == 0 && !fromCache && error != QNetworkReply::NoError &&
                              abort != Abort::TooLarge && abort != Abort::Paused);
    if (unreachable) {
        offlineUntil_ = QDateTime::currentMSecsSinceEpoch() + kOfflinePauseMs;
        setOffline(true);
        // the other request waits on the same server: end it now rather than at its deadline
        const auto others = inFlight_.values();
        for (QNetworkReply* other : others)
            abortReply(other, Abort::Paused);
        if (timedOut) // given up, in the headers or the body: make sure nothing more is read from that server
            QThreadPool::globalInstance()->start(
                [addresses = traffic_->server] { shutDownConnectionsTo(addresses->get()); });
    } else if (status != 0 && abort != Abort::Paused) {
        offlineUntil_ = 0;
        setOffline(false);
    }
    const QUrl url = reply->url();
    if (abort != Abort::None || error != QNetworkReply::NoError || (status != 200 && status != 0) ||
        !mayBePicture(reply->header(QNetworkRequest::ContentTypeHeader).toString())) {
        // an answer that is no tile (a login page, an error page, too large) is not kept
        if (error == QNetworkReply::NoError && network_->cache())
            network_->cache()->remove(url);
        events_.failed(key);
        startMore();
        return;
    }
    decode(key, body, url);
    startMore();
}

// A tile the disk cache holds and that has not expired is read from it here, without a request
// (nor a wait for one of the two connections).
bool QtNetworkTileFetcher::readFreshFromCache(const TileKey& key, const QUrl& url) {
    QAbstractNetworkCache* cache = network_->cache();
    if (!cache)
        return false;
    const QNetworkCacheMetaData meta = cache->metaData(url);
    if (!meta.isValid() || !meta.expirationDate().isValid() || meta.expirationDate() <= QDateTime::currentDateTimeUtc())
        return false;
    QString type;
    for (const auto& [name, value] : meta.rawHeaders()) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            type = QString::fromLatin1(value);
    }
    if (meta.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || !mayBePicture(type))
        return false;
    const std::unique_ptr<QIODevice> data(cache->data(url));
    if (!data)
        return false;
    ++started_;
    decode(key, data->read(kMaximumTileBytes + 1), url);
    return true;
}

void QtNetworkTileFetcher::decode(const TileKey& key, const QByteArray& bytes, const QUrl& url) {
    decoders_.start([this, key, bytes, url] {
        const QImage image = decodeImage_(bytes);
        QMetaObject::invokeMethod(
            this, [this, key, image, url] { decoded(key, image, url); }, Qt::QueuedConnection);
    });
}

void QtNetworkTileFetcher::decoded(TileKey key, const QImage& image, const QUrl& url) {
    if (image.isNull()) {
        if (network_->cache())
            network_->cache()->remove(url);
        events_.failed(key);
        return;
    }
    events_.loaded(key, image);
}

namespace {
NetworkTileFetcher* createFetcher(const NetworkTileFetcher::Setup& setup) { return new QtNetworkTileFetcher(setup); }
const NetworkTileModule kModule{NetworkTileModule::kVersion, &createFetcher};
} // namespace

} // namespace tarvo

extern "C" const tarvo::NetworkTileModule* tarvo_network_tile_module() { return &tarvo::kModule; }
