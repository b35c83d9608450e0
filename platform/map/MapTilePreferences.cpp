#include "platform/map/MapTilePreferences.h"
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/NetworkTileSource.h"
#include "platform/system/PreferenceStore.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tarvo {

QString mapTileCacheDirectory()
{
    const QString own = qEnvironmentVariable("TARVO_CACHE_HOME");
    if (!own.isEmpty())
        return QDir(own).filePath(QStringLiteral("tiles"));
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir(xdg).filePath(QStringLiteral("tarvo/tiles"));
    return QDir::home().filePath(QStringLiteral(".cache/tarvo/tiles"));
}

std::unique_ptr<TileSource> makeMapTileSource(const PreferenceStore& preferences)
{
    if (const auto path = preferences.stringForKey(TRMapMBTilesPathPreferenceKey); path && !path->empty()) {
        const QString file = QString::fromStdString(*path);
        if (QFileInfo(file).isFile()) {
            auto source = std::make_unique<MBTilesTileSource>(file);
            if (source->isOpen())
                return source;
        }
    }
    const auto chosen = preferences.stringForKey(TRMapTileURLTemplatePreferenceKey);
    const QString urlTemplate = QString::fromStdString(chosen ? *chosen : std::string(TRMapDefaultTileURLTemplate));
    if (urlTemplate.trimmed().isEmpty())
        return nullptr;
    // one cache folder per server, so that changing the template never shows another server's tiles
    const QString folder = QString::fromLatin1(
        QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return std::make_unique<NetworkTileSource>(urlTemplate, QDir(mapTileCacheDirectory()).filePath(folder));
}

} // namespace tarvo
