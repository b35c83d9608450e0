/*
 * Backs the saved-places list with one Entry per row, holding a file path, the place read from it
 * and whether it has been read. setFiles replaces all rows with unread files, insertPlace adds a
 * row that already holds a place, and removePlace drops one. placeAt reads a row's file on first
 * request and keeps the result, a failed read included, so each entry's file is read at most once.
 * data calls placeAt only for its three text roles, so showing a row is what reads it.
 */
#include "shell/SavedPlacesModel.h"

#include "services/TRLocation.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/PlaceListView.h"

#include <algorithm>

namespace tarvo {

SavedPlacesModel::SavedPlacesModel(QObject* parent) : QAbstractListModel(parent) {}

void SavedPlacesModel::setFiles(std::vector<std::filesystem::path> files) {
    beginResetModel();
    entries_.clear();
    entries_.reserve(files.size());
    for (auto& file : files)
        entries_.push_back(Entry{std::move(file), nullptr, false});
    endResetModel();
}

void SavedPlacesModel::insertPlace(int row, std::shared_ptr<TRLocation> place) {
    // Out-of-range rows are clamped, so -1 inserts at the top and a row past the end appends; with
    // 3 rows, row 7 becomes 3.
    row = std::clamp(row, 0, static_cast<int>(entries_.size()));
    beginInsertRows(QModelIndex(), row, row);
    // The entry is marked read and has an empty path, so placeAt returns this place as it is and
    // never looks for a file.
    entries_.insert(entries_.begin() + row, Entry{{}, std::move(place), true});
    endInsertRows();
}

void SavedPlacesModel::removePlace(int row) {
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

std::shared_ptr<TRLocation> SavedPlacesModel::placeAt(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return nullptr;
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    // A read that yields nullptr still sets read, so an unreadable file is tried once and its row
    // keeps showing as unreadable.
    if (!entry.read) {
        entry.place = TRLocationPersistenceManager::readSavedLocation(entry.file);
        entry.read = true;
    }
    return entry.place;
}

std::filesystem::path SavedPlacesModel::fileAt(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return {};
    return entries_[static_cast<std::size_t>(row)].file;
}

int SavedPlacesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant SavedPlacesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size()))
        return {};
    const int row = index.row();
    // Answered from the flag alone, so the view can ask whether a row's texts are ready without
    // causing the read.
    if (role == PlaceListView::TextsReadyRole)
        return entries_[static_cast<std::size_t>(row)].read;
    // Every other role returns here, before placeAt, so only these three roles can read a file.
    if (role != Qt::DisplayRole && role != PlaceListView::SubtitleRole && role != Qt::AccessibleTextRole)
        return {};
    QString title;
    QString subtitle;
    if (const auto place = placeAt(row)) {
        title = QString::fromStdString(place->nickname().value_or(std::string()));
        subtitle = QString::fromStdString(place->formattedAddress());
    } else {
        title = QStringLiteral("This saved place cannot be read");
        subtitle = QString::fromStdString(fileAt(row).filename().string());
    }
    if (role == Qt::DisplayRole)
        return title;
    if (role == PlaceListView::SubtitleRole)
        return subtitle;
    // Only non-empty parts are joined, so an unnamed place gives just its address, with no leading
    // comma.
    QStringList parts;
    for (const QString& part : {title.simplified(), subtitle.simplified()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

} // namespace tarvo
