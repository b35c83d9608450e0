#pragma once
// The saved places as the rows of a list (PlaceListView): the store is listed once and a place file
// is read only when its row is first asked for, so a long list opens as fast as a short one. A
// file that cannot be read shows as such and can still be deleted.
#include <QAbstractListModel>
#include <filesystem>
#include <memory>
#include <vector>

namespace tarvo {

class TRLocation;

class SavedPlacesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SavedPlacesModel(QObject* parent = nullptr);

    // The rows: these place files, none read yet.
    void setFiles(std::vector<std::filesystem::path> files);
    // A place put back in a row (it is not read from a file).
    void insertPlace(int row, std::shared_ptr<TRLocation> place);
    void removePlace(int row);

    // The place of a row (read now if it was not yet); nullptr for a file that cannot be read.
    std::shared_ptr<TRLocation> placeAt(int row) const;
    std::filesystem::path fileAt(int row) const;

    // Title (nickname), subtitle (address) and accessible name of a row; asking reads its file.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Entry {
        std::filesystem::path file;
        std::shared_ptr<TRLocation> place;
        bool read = false;
    };
    mutable std::vector<Entry> entries_;
};

} // namespace tarvo
