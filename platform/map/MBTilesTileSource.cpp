#include "platform/map/MBTilesTileSource.h"
#include <QMetaObject>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tarvo {

namespace {
constexpr int kMaximumTileBytes = 4 * 1024 * 1024;
}

MBTilesTileSource::MBTilesTileSource(const QString& path, QObject* parent) : TileSource(parent)
{
    const QByteArray file = path.toUtf8();
    if (path.isEmpty()) {
        error_ = QStringLiteral("No MBTiles file was chosen.");
        return;
    }
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error_ = QStringLiteral("The MBTiles file could not be opened: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    const char* query = "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    if (sqlite3_prepare_v2(db_, query, -1, &statement_, nullptr) != SQLITE_OK) {
        error_ = QStringLiteral("The file is not an MBTiles database: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        statement_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // The attribution may hold markup; only its text is shown.
    attribution_ = metadata(QStringLiteral("attribution"));
    attribution_.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    attribution_ = attribution_.simplified();
    bool ok = false;
    const int maxZoom = metadata(QStringLiteral("maxzoom")).toInt(&ok);
    if (ok && maxZoom >= 0 && maxZoom <= 24)
        maximumZoom_ = maxZoom;
}

MBTilesTileSource::~MBTilesTileSource()
{
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

QString MBTilesTileSource::metadata(const QString& name) const
{
    if (!db_)
        return {};
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM metadata WHERE name = ?1", -1, &s, nullptr) != SQLITE_OK)
        return {};
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(s, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    QString value;
    if (sqlite3_step(s) == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(s, 0))
            value = QString::fromUtf8(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 0));
    }
    sqlite3_finalize(s);
    return value;
}

std::optional<QImage> MBTilesTileSource::tile(const TileKey& key) const
{
    if (!statement_ || key.z < 0 || key.z > 30)
        return std::nullopt;
    const long long rows = 1LL << key.z;
    if (key.x < 0 || key.y < 0 || key.x >= rows || key.y >= rows)
        return std::nullopt;
    sqlite3_reset(statement_);
    sqlite3_bind_int(statement_, 1, key.z);
    sqlite3_bind_int(statement_, 2, key.x);
    sqlite3_bind_int64(statement_, 3, rows - 1 - key.y);
    std::optional<QImage> result;
    if (sqlite3_step(statement_) == SQLITE_ROW && sqlite3_column_type(statement_, 0) == SQLITE_BLOB) {
        const int size = sqlite3_column_bytes(statement_, 0);
        const auto* bytes = static_cast<const uchar*>(sqlite3_column_blob(statement_, 0));
        QImage image;
        if (bytes && size > 0 && size <= kMaximumTileBytes && image.loadFromData(bytes, size))
            result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    sqlite3_reset(statement_);
    return result;
}

QString MBTilesTileSource::attribution() const { return attribution_; }

void MBTilesTileSource::setWantedTiles(const std::vector<TileKey>& tiles)
{
    pending_ = tiles;
    if (!deliveryQueued_ && !pending_.empty()) {
        deliveryQueued_ = true;
        QMetaObject::invokeMethod(this, &MBTilesTileSource::deliver, Qt::QueuedConnection);
    }
}

void MBTilesTileSource::deliver()
{
    deliveryQueued_ = false;
    const std::vector<TileKey> tiles = std::move(pending_);
    pending_.clear();
    for (const TileKey& key : tiles) {
        if (auto image = tile(key))
            emit tileLoaded(key, *image);
        else
            emit tileFailed(key);
    }
}

} // namespace tarvo
