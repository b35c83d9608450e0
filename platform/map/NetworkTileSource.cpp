#include "platform/map/NetworkTileSource.h"
#include "platform/system/FileUtilities.h"
#include <QFile>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

#ifndef TARVO_VERSION
#define TARVO_VERSION "1.0.0"
#endif

namespace tarvo {

namespace {
constexpr qint64 kDiskCacheBytes = 256LL * 1024 * 1024;
constexpr int kTransferTimeoutMs = 15000;
} // namespace

NetworkTileSource::NetworkTileSource(QString urlTemplate, QString cacheDirectory, QObject* parent)
    : TileSource(parent), template_(std::move(urlTemplate)), network_(new QNetworkAccessManager(this))
{
    if (!cacheDirectory.isEmpty()) {
        // The tiles show where the user looked: the cache is private (0700 folders; Qt writes its
        // files 0600).
        const std::filesystem::path folder = QFile::encodeName(cacheDirectory).toStdString();
        makePrivateFolder(folder.parent_path());
        makePrivateFolder(folder);
        auto* cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(cacheDirectory);
        cache->setMaximumCacheSize(kDiskCacheBytes);
        network_->setCache(cache);
    }
    network_->setTransferTimeout(kTransferTimeoutMs);
    connect(network_, &QNetworkAccessManager::finished, this, &NetworkTileSource::finished);
}

NetworkTileSource::~NetworkTileSource()
{
    const auto replies = inFlight_.values();
    inFlight_.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString NetworkTileSource::userAgent() { return QStringLiteral("Tarvo/" TARVO_VERSION " (sun and moon map)"); }

QString NetworkTileSource::attribution() const
{
    return QStringLiteral("\u00A9 OpenStreetMap contributors");
}

QString NetworkTileSource::urlForTile(const TileKey& key) const
{
    QString url = template_;
    url.replace(QLatin1String("{z}"), QString::number(key.z));
    url.replace(QLatin1String("{x}"), QString::number(key.x));
    url.replace(QLatin1String("{y}"), QString::number(key.y));
    return url;
}

bool NetworkTileSource::isPausedAfterFailure() const
{
    return offlineUntil_ != 0 && QDateTime::currentMSecsSinceEpoch() < offlineUntil_;
}

void NetworkTileSource::setWantedTiles(const std::vector<TileKey>& tiles)
{
    queue_.clear();
    for (const TileKey& key : tiles) {
        if (!inFlight_.contains(key.packed()))
            queue_.push_back(key);
    }
    startMore();
}

void NetworkTileSource::startMore()
{
    while (static_cast<int>(inFlight_.size()) < kMaximumConnections && !queue_.empty()) {
        const TileKey key = queue_.front();
        queue_.pop_front();
        const QUrl url(urlForTile(key));
        if (isPausedAfterFailure() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            emit tileFailed(key);
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
        request.setAttribute(QNetworkRequest::User, QVariant::fromValue(key));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network_->get(request);
        inFlight_.insert(key.packed(), reply);
        ++started_;
    }
}

void NetworkTileSource::finished(QNetworkReply* reply)
{
    reply->deleteLater();
    const TileKey key = reply->request().attribute(QNetworkRequest::User).value<TileKey>();
    if (inFlight_.value(key.packed()) != reply)
        return;
    inFlight_.remove(key.packed());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    if (status == 0 && !fromCache && reply->error() != QNetworkReply::NoError &&
        reply->error() != QNetworkReply::OperationCanceledError)
        offlineUntil_ = QDateTime::currentMSecsSinceEpoch() + kOfflinePauseMs;
    else if (status != 0)
        offlineUntil_ = 0;
    QImage image;
    if (reply->error() == QNetworkReply::NoError && (status == 200 || status == 0))
        image.loadFromData(reply->readAll());
    if (image.isNull())
        emit tileFailed(key);
    else
        emit tileLoaded(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    startMore();
}

} // namespace tarvo
