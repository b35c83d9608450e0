#include "shell/LoadLocationTableViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/LoadLocationTableViewCell.h"
#include "shell/LocationListScreen.h"
#include "shell/LocationLabel.h"
#include "shell/LocationScreenServices.h"
#include "shell/LocationTableView.h"
#include "shell/ScreenHeaderButtons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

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

    tableView_ = locationlist::makeTable(
        this, [this] { return tableViewNumberOfRowsInSection(0); },
        [this](int row) { return tableViewCellForRowAtIndexPath(row); },
        [this](int row) { tableViewDidSelectRowAtIndexPath(row); });
    tableView_->setRowsDeletable(true);
    tableView_->setEmptyText(QStringLiteral("No saved locations"));
    connect(tableView_, &LocationTableView::deleteRequested, this, [this](int row) {
        tableViewCommitEditingStyle(tableViewEditingStyleForRowAtIndexPath(row), row);
    });
    layout->addWidget(tableView_, 1);
}

void LoadLocationTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    savedLocations_.clear();
    for (auto& file : LocationScreenServices::persistenceManager().savedLocationFiles().value_or(
             std::vector<std::filesystem::path>{}))
        savedLocations_.push_back(SavedEntry{std::move(file), nullptr, false});
    tableView_->setBackgroundColor(locationlist::tableBackground());
    tableView_->reloadData();
}

void LoadLocationTableViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Arrows, Return and Delete work on the list from the start.
    tableView_->setFocus(Qt::OtherFocusReason);
}

int LoadLocationTableViewController::tableViewNumberOfRowsInSection(int) const {
    return static_cast<int>(savedLocations_.size());
}

std::shared_ptr<TRLocation> LoadLocationTableViewController::savedLocationAt(int row) {
    if (row < 0 || row >= static_cast<int>(savedLocations_.size()))
        return nullptr;
    SavedEntry& entry = savedLocations_[static_cast<std::size_t>(row)];
    if (!entry.read) {
        entry.place = TRLocationPersistenceManager::readSavedLocation(entry.file);
        entry.read = true;
    }
    return entry.place;
}

QWidget* LoadLocationTableViewController::tableViewCellForRowAtIndexPath(int row) {
    auto* cell = qobject_cast<LoadLocationTableViewCell*>(
        storyboard()->dequeueReusableCellWithIdentifier(QString::fromLatin1(kCellLoadLocation)));
    if (!cell)
        cell = new LoadLocationTableViewCell;
    if (row >= 0 && row < static_cast<int>(savedLocations_.size())) {
        if (const auto place = savedLocationAt(row)) {
            cell->nicknameLabel()->setText(QString::fromStdString(place->nickname().value_or(std::string())));
            cell->addressLabel()->setText(QString::fromStdString(place->formattedAddress()));
        } else {
            cell->nicknameLabel()->setText(QStringLiteral("This saved place cannot be read"));
            cell->addressLabel()->setText(
                QString::fromStdString(savedLocations_[static_cast<std::size_t>(row)].file.filename().string()));
        }
    }
    return cell;
}

void LoadLocationTableViewController::tableViewDidSelectRowAtIndexPath(int row) {
    auto place = savedLocationAt(row);
    if (!place)
        return;
    TRAnalytics::logEvent("User_opened_saved_location");
    place->refreshPlacemark();
    LocationScreenServices::locationManager().setSelectedLocation(place);
    dismissViewControllerAnimated(true);
}

LoadLocationTableViewController::EditingStyle
LoadLocationTableViewController::tableViewEditingStyleForRowAtIndexPath(int) const {
    return EditingStyle::Delete;
}

void LoadLocationTableViewController::tableViewCommitEditingStyle(EditingStyle style, int row) {
    if (style != EditingStyle::Delete || row < 0 || row >= static_cast<int>(savedLocations_.size()))
        return;
    TRAnalytics::logEvent("User_deleted_saved_location");
    const std::shared_ptr<TRLocation> place = savedLocationAt(row);
    if (!place) {
        LocationScreenServices::persistenceManager().deleteUnreadableFile(savedLocations_[static_cast<std::size_t>(row)].file);
        savedLocations_.erase(savedLocations_.begin() + row);
        tableView_->deleteRow(row, true);
        return;
    }
    LocationScreenServices::persistenceManager().deleteLocation(place);
    // The selected place is another object read from the same file: it is no longer saved unless it
    // still has a file of its own (a place whose coordinate only shares the number).
    const auto& selected = LocationScreenServices::locationManager().selectedLocation();
    std::shared_ptr<TRLocation> unsavedSelection;
    if (selected && selected->hash() == place->hash() && !LocationScreenServices::hasSavedFile(*selected)) {
        selected->setIsSaved(false);
        unsavedSelection = selected;
    }
    savedLocations_.erase(savedLocations_.begin() + row);
    tableView_->deleteRow(row, true);
    // Deleting is at once, with a few seconds to take it back (as a desktop's file manager offers)
    const QString name = QString::fromStdString(place->nickname().value_or(place->formattedAddress()));
    QPointer<LoadLocationTableViewController> self(this);
    Toast::show(this, QStringLiteral("\u201C%1\u201D deleted").arg(name), QStringLiteral("Undo"),
                [self, place, row, unsavedSelection] { undoDelete(self, place, row, unsavedSelection); });
}

void LoadLocationTableViewController::undoDelete(QPointer<LoadLocationTableViewController> screen,
                                                 const std::shared_ptr<TRLocation>& place, int row,
                                                 const std::shared_ptr<TRLocation>& unsavedSelection) {
    TRAnalytics::logEvent("User_restored_deleted_saved_location");
    if (!LocationScreenServices::persistenceManager().persistLocation(place, false))
        return; // the manager has said why
    if (unsavedSelection && LocationScreenServices::hasSavedFile(*unsavedSelection))
        unsavedSelection->setIsSaved(true);
    if (!screen)
        return;
    auto& list = screen->savedLocations_;
    list.insert(list.begin() + std::clamp(row, 0, static_cast<int>(list.size())), SavedEntry{{}, place, true});
    screen->tableView_->reloadData();
}

void LoadLocationTableViewController::backButtonPressed() { dismissViewControllerAnimated(true); }

void LoadLocationTableViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        backButtonPressed();
        return;
    }
    ViewController::keyPressEvent(event);
}

} // namespace tarvo
