/*
 * Chooses the map's tile source from the preferences and gives each tile server its own cache
 * folder. A set MBTiles path wins over any URL template. A missing template means the default
 * server, and a blank template means no source at all.
 */
#include "platform/map/MapTilePreferences.h"
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/NetworkTileSource.h"
#include "platform/system/PreferenceStore.h"
#include <QCryptographicHash>
#include <QDir>

namespace tarvo {

// The first variable that is set wins. TARVO_CACHE_HOME is used as given, while XDG_CACHE_HOME
// counts only when it is an absolute path.
QString mapTileCacheDirectory() {
    const QString own = qEnvironmentVariable("TARVO_CACHE_HOME");
    if (!own.isEmpty())
        return QDir(own).filePath(QStringLiteral("tiles"));
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir(xdg).filePath(QStringLiteral("tarvo/tiles"));
    return QDir::home().filePath(QStringLiteral(".cache/tarvo/tiles"));
}

std::unique_ptr<TileSource> makeMapTileSource(const PreferenceStore& preferences) {
    // The file is used whatever its state: one that cannot be read says so, and the map stays offline.
    if (const auto path = preferences.stringForKey(TRMapMBTilesPathPreferenceKey); path && !path->empty())
        return std::make_unique<MBTilesTileSource>(QString::fromStdString(*path));
    const auto chosen = preferences.stringForKey(TRMapTileURLTemplatePreferenceKey);
    const QString urlTemplate = QString::fromStdString(chosen ? *chosen : std::string(TRMapDefaultTileURLTemplate));
    // A template made only of spaces also means there is no tile server.
    if (urlTemplate.trimmed().isEmpty())
        return nullptr;
    // one cache folder per server, so that changing the template never shows another server's tiles
    const QString folder =
        QString::fromLatin1(QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // Only the exact default template gets the built-in credit. Any other template shows the
    // user's text with its whitespace collapsed, or nothing when that text is missing.
    const QString attribution =
        urlTemplate == QLatin1String(TRMapDefaultTileURLTemplate)
            ? QString::fromUtf8(TRMapDefaultTileAttribution)
            : QString::fromStdString(preferences.stringForKey(TRMapTileAttributionPreferenceKey).value_or(""))
                  .simplified();
    return std::make_unique<NetworkTileSource>(urlTemplate, QDir(mapTileCacheDirectory()).filePath(folder),
                                               attribution);
}

} // namespace tarvo
