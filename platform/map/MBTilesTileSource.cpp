/*
 * Serves map tiles from an MBTiles SQLite file opened read-only. The constructor opens the file,
 * prepares the one tile query, and reads the attribution and maximum zoom. setWantedTiles hands a
 * queue to a single reader thread, which runs readWanted, then tile, then read, and posts the
 * results back through queued signals. connectionMutex_ guards the connection and statement, and
 * stateMutex_ guards error_, pending_ and reading_. A progress handler cuts off a query that
 * passes its step or time budget, and giveUp then leaves the source failed.
 */
#include "platform/map/MBTilesTileSource.h"
#include "platform/map/TileDecoder.h"
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tarvo {

namespace {
// The length is asked first: a blob past the bound is never loaded.
constexpr const char* kTileQuery =
    "SELECT CASE WHEN typeof(tile_data) = 'blob' AND length(tile_data) BETWEEN 1 AND ?4 THEN tile_data END "
    "FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3 LIMIT 1";
// steps_ grows by one per handler call, so kQueryStepBudget counts units of 1000 SQLite virtual
// machine steps.
constexpr int kProgressInterval = 1000; // steps between two calls of the progress handler
} // namespace

MBTilesTileSource::MBTilesTileSource(const QString& path, QObject* parent) : TileSource(parent) {
    // With one reader thread, a second readWanted never runs alongside the first.
    reader_.setMaxThreadCount(1);
    if (path.isEmpty()) {
        error_ = QStringLiteral("No offline map file was chosen");
        return;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        error_ = QStringLiteral("The offline map file %1 is missing").arg(info.fileName());
        return;
    }
    // A folder, a pipe or a device is no database (and opening a pipe would wait for a writer).
    if (!info.isFile()) {
        error_ = QStringLiteral("The offline map file %1 is not a regular file").arg(info.fileName());
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error_ = QStringLiteral("The offline map file cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed
        // here.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_progress_handler(db_, kProgressInterval, &MBTilesTileSource::progress, this);
    // The budget is restarted so the prepare runs against a fresh count and clock.
    steps_ = 0;
    queryTimer_.start();
    if (sqlite3_prepare_v2(db_, kTileQuery, -1, &statement_, nullptr) != SQLITE_OK) {
        error_ = QStringLiteral("The offline map file is not an MBTiles database: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        statement_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // The attribution may hold markup; only its text is shown.
    attribution_ = metadata(QStringLiteral("attribution"));
    // For example, '<a href="x">Map data</a>' becomes 'Map data'.
    attribution_.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    attribution_ = attribution_.simplified();
    bool ok = false;
    const int maxZoom = metadata(QStringLiteral("maxzoom")).toInt(&ok);
    // A maxzoom that is not a number or lies outside 0..24 leaves the default maximumZoom_.
    if (ok && maxZoom >= 0 && maxZoom <= 24)
        maximumZoom_ = maxZoom;
}

MBTilesTileSource::~MBTilesTileSource() {
    // Set first, so the progress handler interrupts a running query and readWanted stops taking
    // tiles. clear drops queued tasks, and waitForDone waits for the running one before the
    // statement and connection are freed.
    stopping_ = true;
    reader_.clear();
    reader_.waitForDone();
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

int MBTilesTileSource::progress(void* self) {
    auto* source = static_cast<MBTilesTileSource*>(self);
    // A nonzero return makes SQLite abort the running statement with SQLITE_INTERRUPT.
    return source->stopping_ || ++source->steps_ > kQueryStepBudget ||
                   source->queryTimer_.elapsed() > kQueryTimeBudgetMs
               ? 1
               : 0;
}

bool MBTilesTileSource::isOpen() const {
    std::lock_guard lock(stateMutex_);
    return statement_ != nullptr && error_.isEmpty(); // the statement is only set while opening
}

QString MBTilesTileSource::error() const {
    std::lock_guard lock(stateMutex_);
    return error_;
}

QString MBTilesTileSource::problem() const { return error(); }

QString MBTilesTileSource::metadata(const QString& name) {
    std::lock_guard lock(connectionMutex_);
    if (!db_)
        return {};
    steps_ = 0;
    queryTimer_.start();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM metadata WHERE name = ?1 LIMIT 1", -1, &s, nullptr) != SQLITE_OK)
        return {};
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(s, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    QString value;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT &&
        sqlite3_column_bytes(s, 0) <= 4096) {
        if (const auto* text = sqlite3_column_text(s, 0))
            value = QString::fromUtf8(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 0));
    }
    sqlite3_finalize(s);
    return value;
}

MBTilesTileSource::Read MBTilesTileSource::read(const TileKey& key, QImage* image) {
    if (!isOpen())
        return Read::GaveUp;
    QByteArray bytes;
    {
        std::lock_guard lock(connectionMutex_);
        if (key.z < 0 || key.z > 30)
            return Read::NoTile;
        const long long rows = 1LL << key.z;
        if (key.x < 0 || key.y < 0 || key.x >= rows || key.y >= rows)
            return Read::NoTile;
        steps_ = 0;
        queryTimer_.start();
        sqlite3_reset(statement_);
        sqlite3_bind_int(statement_, 1, key.z);
        sqlite3_bind_int(statement_, 2, key.x);
        // MBTiles counts rows from the bottom, so the y coordinate is flipped: at zoom 3 (8 rows),
        // y 2 becomes row 5.
        sqlite3_bind_int64(statement_, 3, rows - 1 - key.y);
        // The query yields NULL for a blob longer than kMaximumTileBytes, which then reads as no
        // tile.
        sqlite3_bind_int64(statement_, 4, kMaximumTileBytes);
        const int step = sqlite3_step(statement_);
        if (step == SQLITE_ROW && sqlite3_column_type(statement_, 0) == SQLITE_BLOB) {
            const int size = sqlite3_column_bytes(statement_, 0);
            if (const void* blob = sqlite3_column_blob(statement_, 0); blob && size > 0)
                bytes = QByteArray(static_cast<const char*>(blob), size);
        }
        // An interrupt may show in the step result or only in the connection's error code, and
        // either one counts.
        const bool cutOff = step == SQLITE_INTERRUPT || sqlite3_errcode(db_) == SQLITE_INTERRUPT;
        sqlite3_reset(statement_);
        // An interrupt caused by stopping is not a timeout: it falls through and reads as no tile.
        if (cutOff && !stopping_)
            return Read::GaveUp;
    }
    if (bytes.isEmpty())
        return Read::NoTile;
    *image = decodeTileImage(bytes);
    return image->isNull() ? Read::NoTile : Read::Tile;
}

std::optional<QImage> MBTilesTileSource::tile(const TileKey& key) {
    QImage image;
    const Read result = read(key, &image);
    // A read that ran out of budget marks the whole file as failed, so later reads give up at once
    // through isOpen.
    if (result == Read::GaveUp && isOpen())
        giveUp(QStringLiteral("The offline map file takes too long to read"));
    if (result != Read::Tile)
        return std::nullopt;
    return image;
}

void MBTilesTileSource::giveUp(const QString& why) {
    {
        std::lock_guard lock(stateMutex_);
        if (!error_.isEmpty())
            return;
        error_ = why;
    }
    // Queued, so problemChanged is emitted on the object's own thread rather than the reader
    // thread.
    QMetaObject::invokeMethod(
        this, [this] { emit problemChanged(); }, Qt::QueuedConnection);
}

void MBTilesTileSource::setWantedTiles(const std::vector<TileKey>& tiles) {
    std::lock_guard lock(stateMutex_);
    pending_ = tiles;
    // A running reader picks up the new list at its next loop, so only an idle source starts one.
    if (reading_ || pending_.empty())
        return;
    reading_ = true;
    reader_.start([this] { readWanted(); });
}

// On the reader thread: the wanted tiles one by one, most wanted first, until none is left (a new
// wanted list replaces the rest of the old one).
void MBTilesTileSource::readWanted() {
    for (;;) {
        TileKey key;
        {
            std::lock_guard lock(stateMutex_);
            if (pending_.empty() || stopping_) {
                reading_ = false;
                return;
            }
            key = pending_.front();
            pending_.erase(pending_.begin());
        }
        const std::optional<QImage> image = tile(key);
        // After stopping, the result is dropped, and the loop's next check ends the reader.
        if (stopping_)
            continue;
        QMetaObject::invokeMethod(
            this,
            [this, key, image] {
                if (image)
                    emit tileLoaded(key, *image);
                else
                    emit tileFailed(key);
            },
            Qt::QueuedConnection);
    }
}

} // namespace tarvo
