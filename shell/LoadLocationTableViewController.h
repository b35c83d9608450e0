#pragma once
// The saved places: choose one to make it the selected place, or delete one (swipe its row to the
// left, or Delete on the current row). A deletion is written at once; a notice offers "Undo" for a
// few seconds, which saves the place again (and puts it back in the list while it is shown).
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace tarvo {

class Button;
class LocationTableView;
class TRLocation;

class LoadLocationTableViewController : public ViewController {
    Q_OBJECT
public:
    enum class EditingStyle { None = 0, Delete = 1 };

    explicit LoadLocationTableViewController(QWidget* parent = nullptr);
    ~LoadLocationTableViewController() override;

    const std::vector<std::shared_ptr<TRLocation>>& savedLocations() const { return savedLocations_; }
    LocationTableView* tableView() const { return tableView_; }
    Button* backButton() const { return backButton_; }

    int numberOfSectionsInTableView() const { return 1; }
    int tableViewNumberOfRowsInSection(int section) const;
    QWidget* tableViewCellForRowAtIndexPath(int row);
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
    static void undoDelete(QPointer<LoadLocationTableViewController> screen, const std::shared_ptr<TRLocation>& place,
                           int row, const std::shared_ptr<TRLocation>& unsavedSelection);

    QWidget* navigationBar_ = nullptr;
    Button* backButton_ = nullptr;
    LocationTableView* tableView_ = nullptr;
    std::vector<std::shared_ptr<TRLocation>> savedLocations_;
};

} // namespace tarvo
