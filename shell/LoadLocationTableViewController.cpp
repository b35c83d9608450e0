/*
 * Runs the saved-places screen: a header with a back button over a PlaceListView showing a
 * SavedPlacesModel filled with the persistence manager's saved files. Selecting a readable row
 * makes its place the location manager's selected place and closes the screen; an unreadable row
 * leads to an alert offering to remove its file. Deleting goes through the editing-style query and
 * the commit step, writes the removal at once, prunes every row the store dropped, and shows a
 * Toast whose Undo saves the place again. undoOffered_ ties Ctrl+Z to that same Toast.
 */
#include "shell/LoadLocationTableViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/AlertPresenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/LocationListScreen.h"
#include "shell/LocationScreenServices.h"
#include "shell/PlaceListView.h"
#include "shell/SavedPlacesModel.h"
#include "shell/ScreenHeaderButtons.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneLoadLocationTableViewController, LoadLocationTableViewController);

LoadLocationTableViewController::LoadLocationTableViewController(QWidget* parent) : ViewController(parent) {
    buildLayout();
}

LoadLocationTableViewController::~LoadLocationTableViewController() = default;

void LoadLocationTableViewController::buildLayout() {
    auto* layout = locationlist::makeScreenColumn(this, QStringLiteral("LoadLocationTableViewController"));

    auto* bar = new ScreenHeaderBar(this);
    navigationBar_ = bar;
    navigationBar_->setObjectName(QStringLiteral("navigationBar"));
    bar->setTitle(QStringLiteral("Saved Locations"));
    backButton_ = makeHeaderBackButton(bar);
    connect(backButton_, &QAbstractButton::clicked, this, [this] { backButtonPressed(); });
    bar->setLeadingControl(backButton_);
    layout->addWidget(navigationBar_);

    // The model is a child of this screen, so it lives exactly as long as the screen.
    savedLocations_ = new SavedPlacesModel(this);
    tableView_ = new PlaceListView(this);
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setModel(savedLocations_);
    tableView_->setRowsDeletable(true);
    tableView_->setEmptyText(QStringLiteral("No saved locations"));
    connect(tableView_, &PlaceListView::rowSelected, this, [this](int row) { tableViewDidSelectRowAtIndexPath(row); });
    // Every delete gesture takes the same path: it asks the editing style for the row, then
    // commits it. A bad row or a style other than Delete stops at the commit's guard.
    connect(tableView_, &PlaceListView::deleteRequested, this,
            [this](int row) { tableViewCommitEditingStyle(tableViewEditingStyleForRowAtIndexPath(row), row); });
    layout->addWidget(tableView_, 1);
}

void LoadLocationTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // When the manager yields no list of files, the screen opens on an empty list instead of
    // failing.
    savedLocations_->setFiles(LocationScreenServices::persistenceManager().savedLocationFiles().value_or(
        std::vector<std::filesystem::path>{}));
    tableView_->setBackgroundColor(locationlist::tableBackground());
}

void LoadLocationTableViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Arrows, Return and Delete work on the list from the start.
    tableView_->setFocus(Qt::OtherFocusReason);
}

std::size_t LoadLocationTableViewController::numberOfSavedLocations() const {
    return static_cast<std::size_t>(savedLocations_->rowCount());
}

int LoadLocationTableViewController::tableViewNumberOfRowsInSection(int) const { return savedLocations_->rowCount(); }

std::shared_ptr<TRLocation> LoadLocationTableViewController::savedLocationAt(int row) {
    return savedLocations_->placeAt(row);
}

void LoadLocationTableViewController::tableViewDidSelectRowAtIndexPath(int row) {
    // A null place means the row's file could not be read. Selecting it offers to remove the file
    // rather than selecting anything.
    auto place = savedLocationAt(row);
    if (!place) {
        offerToRemoveUnreadableFile(row);
        return;
    }
    TRAnalytics::logEvent("User_opened_saved_location");
    place->refreshPlacemark();
    LocationScreenServices::locationManager().setSelectedLocation(place);
    // The screen closes only after the manager has the new selection.
    dismissViewControllerAnimated(true);
}

LoadLocationTableViewController::EditingStyle
LoadLocationTableViewController::tableViewEditingStyleForRowAtIndexPath(int) const {
    return EditingStyle::Delete;
}

void LoadLocationTableViewController::tableViewCommitEditingStyle(EditingStyle style, int row) {
    // The guard drops stale requests, for example a row index that no longer exists because
    // earlier rows were removed.
    if (style != EditingStyle::Delete || row < 0 || row >= savedLocations_->rowCount())
        return;
    TRAnalytics::logEvent("User_deleted_saved_location");
    // Kept as a shared pointer so the Undo closure can still save this same object once the row is
    // gone.
    const std::shared_ptr<TRLocation> place = savedLocationAt(row);
    if (!place) {
        removeUnreadableFile(row);
        return;
    }
    LocationScreenServices::persistenceManager().deleteLocation(place);
    // The selected place is another object read from the same file: it is no longer saved unless it
    // still has a file of its own (a place whose coordinate only shares the number).
    const auto& selected = LocationScreenServices::locationManager().selectedLocation();
    std::shared_ptr<TRLocation> unsavedSelection;
    if (selected && selected->hash() == place->hash() && !LocationScreenServices::hasSavedFile(*selected)) {
        selected->setIsSaved(false);
        // Remembered so that Undo can mark the selection as saved again.
        unsavedSelection = selected;
    }
    savedLocations_->removePlace(row); // its row fades out
    // The store removed every file of the coordinate: rows of the others go too.
    for (int other = savedLocations_->rowCount() - 1; other >= 0; --other) {
        const std::filesystem::path file = savedLocations_->fileAt(other);
        std::error_code ec;
        // exists() with an error code returns false when the check itself fails, so a file that
        // cannot be checked counts as gone.
        const bool gone = file.empty() ? false : !std::filesystem::exists(file, ec);
        const auto otherPlace = file.empty() ? savedLocations_->placeAt(other) : nullptr;
        if (gone || (otherPlace && otherPlace->clLocation().coordinate() == place->clLocation().coordinate()))
            savedLocations_->removePlace(other);
    }
    // Deleting is at once, with a few seconds to take it back (as a desktop's file manager offers)
    const QString name = QString::fromStdString(place->nickname().value_or(place->formattedAddress()));
    // The Undo closure may run after the screen has closed, so it holds a guarded pointer instead
    // of this.
    QPointer<LoadLocationTableViewController> self(this);
    // Only this notice is remembered, so Ctrl+Z can act on the last deletion alone.
    undoOffered_ =
        Toast::show(this, QStringLiteral("\u201C%1\u201D deleted").arg(name), QStringLiteral("Undo"),
                    [self, place, row, unsavedSelection] { undoDelete(self, place, row, unsavedSelection); });
}

void LoadLocationTableViewController::undoDelete(QPointer<LoadLocationTableViewController> screen,
                                                 const std::shared_ptr<TRLocation>& place, int row,
                                                 const std::shared_ptr<TRLocation>& unsavedSelection) {
    TRAnalytics::logEvent("User_restored_deleted_saved_location");
    // When saving again fails, nothing is restored: the selection is not re-marked and no row
    // returns.
    if (!LocationScreenServices::persistenceManager().persistLocation(place, false))
        return; // the manager has said why
    // The selection is marked saved again only once it really has a file again.
    if (unsavedSelection && LocationScreenServices::hasSavedFile(*unsavedSelection))
        unsavedSelection->setIsSaved(true);
    // The place is saved again even when the screen is gone; only putting the row back needs the
    // screen.
    if (!screen)
        return;
    // The place goes back at the row index it had when it was deleted.
    screen->savedLocations_->insertPlace(row, place);
}

void LoadLocationTableViewController::removeUnreadableFile(int row) {
    // The row is removed only when the file is gone afterwards, so a failed delete leaves the row
    // in place. As above, an existence check that errors counts as gone.
    LocationScreenServices::persistenceManager().deleteUnreadableFile(savedLocations_->fileAt(row));
    std::error_code ec;
    if (!std::filesystem::exists(savedLocations_->fileAt(row), ec))
        savedLocations_->removePlace(row);
}

void LoadLocationTableViewController::offerToRemoveUnreadableFile(int row) {
    // The alert's action finds the row again by this path, because rows may have moved while the
    // alert was open.
    const std::filesystem::path file = savedLocations_->fileAt(row);
    QPointer<LoadLocationTableViewController> self(this);
    Alert alert;
    alert.title = kUnreadablePlaceTitle;
    alert.message = "The file \u201C" + file.filename().string() + "\u201D in " + file.parent_path().string() +
                    " is not a saved place Tarvo can read. Remove the file, or keep it (to look at it or put back a "
                    "copy of it).";
    // Keep has no handler; it only closes the alert.
    alert.addAction("Keep", AlertActionStyle::Cancel);
    alert.addAction("Remove File", AlertActionStyle::Destructive, [self, file] {
        // The screen may have been destroyed while the alert was showing.
        if (!self)
            return;
        for (int r = 0; r < self->savedLocations_->rowCount(); ++r) {
            if (self->savedLocations_->fileAt(r) == file) {
                self->removeUnreadableFile(r);
                return;
            }
        }
    });
    presentViewController(new AlertController(std::move(alert)), true);
}

void LoadLocationTableViewController::backButtonPressed() { dismissViewControllerAnimated(true); }

void LoadLocationTableViewController::keyPressEvent(QKeyEvent* event) {
    // Escape behaves like the back button.
    if (event->key() == Qt::Key_Escape) {
        backButtonPressed();
        return;
    }
    // Ctrl+Z takes the last deletion back while its notice offers Undo, as the notice's button does.
    if (event->matches(QKeySequence::Undo)) {
        // Ctrl+Z acts only when three things hold: this screen's current notice has an action
        // button, and it is the notice from the last deletion. Otherwise the key falls through to
        // the base class.
        if (Toast* notice = Toast::current(this); notice && notice->actionButton() && undoOffered_ == notice) {
            notice->actionButton()->click();
            event->accept();
            return;
        }
    }
    ViewController::keyPressEvent(event);
}

} // namespace tarvo
