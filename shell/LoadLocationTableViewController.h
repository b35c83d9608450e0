#pragma once
// The saved places: choose one to make it the selected place, or delete one (swipe its row to the
// left, Delete on the current row, or "Delete" in a row's context menu). The list is an item view
// over the saved places' model: a place file is read when its row first comes near the view and
// rows are painted, not made, so a long list opens as fast as a short one. A file that cannot be
// read keeps its row, shown as such; choosing it offers to remove the file, and deleting the row
// removes it. A deletion is written at once and the list then follows the store (every file of the
// place's coordinate is gone); a notice offers "Undo" for a few seconds (Ctrl+Z does the same),
// which saves the place again (and puts it back in the list while it is shown).
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <memory>

namespace tarvo {

inline constexpr const char* kUnreadablePlaceTitle = "This Saved Place Cannot Be Read";

class Button;
class PlaceListView;
class SavedPlacesModel;
class TRLocation;

class LoadLocationTableViewController : public ViewController {
    Q_OBJECT
public:
    enum class EditingStyle { None = 0, Delete = 1 };

    explicit LoadLocationTableViewController(QWidget* parent = nullptr);
    ~LoadLocationTableViewController() override;

    // The saved places listed (their files; each is read when its row is first shown).
    std::size_t numberOfSavedLocations() const;
    // The place of a row (read now if it was not yet); nullptr for a file that cannot be read.
    std::shared_ptr<TRLocation> savedLocationAt(int row);
    PlaceListView* tableView() const { return tableView_; }
    SavedPlacesModel* savedLocations() const { return savedLocations_; }
    Button* backButton() const { return backButton_; }

    int numberOfSectionsInTableView() const { return 1; }
    int tableViewNumberOfRowsInSection(int section) const;
    void tableViewDidSelectRowAtIndexPath(int row);
    EditingStyle tableViewEditingStyleForRowAtIndexPath(int row) const;
    void tableViewCommitEditingStyle(EditingStyle style, int row);
    void backButtonPressed();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    // Asks whether to remove the file of an unreadable row; removes it (and its row) when told.
    void offerToRemoveUnreadableFile(int row);
    void removeUnreadableFile(int row);
    static void undoDelete(QPointer<LoadLocationTableViewController> screen, const std::shared_ptr<TRLocation>& place,
                           int row, const std::shared_ptr<TRLocation>& unsavedSelection);

    QWidget* navigationBar_ = nullptr;
    Button* backButton_ = nullptr;
    PlaceListView* tableView_ = nullptr;
    SavedPlacesModel* savedLocations_ = nullptr;
    QPointer<Toast> undoOffered_; // the notice of the last deletion, while it shows
};

} // namespace tarvo
