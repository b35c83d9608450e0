/*
 * Wraps the loaded network tile module. Each source asks the shared module for a fetcher and hands
 * it the URL template, the private cache folder, the User-Agent and the tile decoder. It then
 * turns the fetcher's events into the TileSource signals. Without the module, every call answers
 * as if nothing were fetched, and problem() gives the loader's error.
 */
#include "platform/map/NetworkTileSource.h"
#include "platform/map/TileDecoder.h"
#include "platform/system/FileUtilities.h"
#include "platform/system/LoadableModule.h"
#include <QFile>

#ifndef TARVO_VERSION
// Used only when the build gives no version; it ends up in the User-Agent string.
#define TARVO_VERSION "1.0.0"
#endif

namespace tarvo {

namespace {
// One loader object for the whole process, made on the first call and shared by every source and
// by setNetworkTileModuleFile.
ModuleOf<NetworkTileModule>& tileModule() {
    static ModuleOf<NetworkTileModule> module(kNetworkTileModuleFileName, kNetworkTileModuleEntryPoint,
                                              "The network tile source", "network tile module");
    return module;
}
} // namespace

void setNetworkTileModuleFile(const std::filesystem::path& file) { tileModule().setFile(file); }

NetworkTileSource::NetworkTileSource(QString urlTemplate, QString cacheDirectory, QString attribution, QObject* parent)
    : TileSource(parent), template_(std::move(urlTemplate)), attribution_(std::move(attribution)) {
    std::string error;
    // On failure the error text is kept for problem() and logged; fetcher_ stays null, which every
    // other method checks before forwarding.
    const NetworkTileModule* module = tileModule().load(&error);
    if (!module) {
        moduleProblem_ = QString::fromStdString(error);
        qWarning("%s", error.c_str());
        return;
    }
    if (!cacheDirectory.isEmpty()) {
        // The tiles show where the user looked: the cache is private (0700 folders; Qt writes its
        // files 0600).
        const std::filesystem::path folder = QFile::encodeName(cacheDirectory).toStdString();
        // The parent first, so the folder above the cache is made private too, not just the last
        // level.
        makePrivateFolder(folder.parent_path());
        makePrivateFolder(folder);
    }
    NetworkTileFetcher::Events events;
    // The lambdas capture this; fetcher_, which holds them, is owned by the source and destroyed
    // with it, so they never outlive it.
    events.loaded = [this](TileKey key, QImage image) { emit tileLoaded(key, std::move(image)); };
    events.failed = [this](TileKey key) { emit tileFailed(key); };
    events.offlineChanged = [this] { emit problemChanged(); };
    // The template is copied because urlForTile still needs template_; the cache directory is
    // moved, being no longer used here.
    fetcher_.reset(module->createFetcher(
        {template_, std::move(cacheDirectory), userAgent(), &decodeTileImage, std::move(events)}));
}

NetworkTileSource::~NetworkTileSource() = default;

QString NetworkTileSource::userAgent() { return QStringLiteral("Tarvo/" TARVO_VERSION " (sun and moon map)"); }

QString NetworkTileSource::problem() const {
    if (!fetcher_)
        return moduleProblem_;
    // With a fetcher, being offline is the only problem reported; offlineChanged makes the map ask
    // again through problemChanged.
    return fetcher_->isOffline() ? QStringLiteral("Offline: the tile server cannot be reached") : QString();
}

void NetworkTileSource::setTimeouts(int idleMs, int totalMs) {
    if (fetcher_)
        fetcher_->setTimeouts(idleMs, totalMs);
}

// Without the module no request is ever made, so the counters read zero and the source is never
// paused or offline.
int NetworkTileSource::requestsStarted() const { return fetcher_ ? fetcher_->requestsStarted() : 0; }

int NetworkTileSource::requestsInFlight() const { return fetcher_ ? fetcher_->requestsInFlight() : 0; }

bool NetworkTileSource::isPausedAfterFailure() const { return fetcher_ && fetcher_->isPausedAfterFailure(); }

bool NetworkTileSource::isOffline() const { return fetcher_ && fetcher_->isOffline(); }

void NetworkTileSource::setWantedTiles(const std::vector<TileKey>& tiles) {
    if (fetcher_) {
        fetcher_->setWantedTiles(tiles);
        return;
    }
    // without its module the source has nothing to give: the map shows the basemap and the problem
    for (const TileKey& key : tiles)
        emit tileFailed(key);
}

} // namespace tarvo
