// Saved places: the list (choose, delete by swipe or key), the save popup, the notes popup.
#include "LocationTestSupport.h"
#include "platform/system/KeyedArchive.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/PlaceListView.h"
#include "shell/NotesViewController.h"
#include "shell/SaveLocationViewController.h"
#include "shell/TRDesignableButton.h"
#include "tests/support/HostileFolders.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <fstream>
#include <iostream>
#include <QPointer>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

class SavedPlacesTest : public LocationScreensTest {
protected:
    std::shared_ptr<TRLocation> storePlace(double latitude, double longitude, const char* nickname) {
        auto place = TRLocation::initWithPlacemark(placemark(latitude, longitude, std::string("Town ") + nickname));
        place->setNickname(nickname);
        EXPECT_TRUE(store().persistLocation(place, false));
        return place;
    }

    LoadLocationTableViewController* openList() {
        auto* list = Storyboard::named(kStoryboardMain)
                         ->instantiate<LoadLocationTableViewController>(kSceneLoadLocationTableViewController);
        EXPECT_NE(list, nullptr);
        root()->presentViewController(list, false);
        UiHarness::settle();
        return list;
    }

    template <class Popup> Popup* openPopup(const char* scene, const std::shared_ptr<TRLocation>& place) {
        auto* popup = Storyboard::named(kStoryboardMain)->instantiate<Popup>(scene);
        EXPECT_NE(popup, nullptr);
        popup->setLocation(place);
        popup->presentFromViewController(root(), false);
        UiHarness::settle();
        return popup;
    }

    static QString rowText(LoadLocationTableViewController* list, int row, int role = Qt::DisplayRole) {
        PlaceListView* table = list->tableView();
        if (row < 0 || row >= table->numberOfRows())
            return QStringLiteral("<no row>");
        return table->model()->index(row, 0).data(role).toString();
    }
    static std::string nicknameInRow(LoadLocationTableViewController* list, int row) {
        return rowText(list, row).toStdString();
    }
    static void tapRow(LoadLocationTableViewController* list, int row) {
        PlaceListView* table = list->tableView();
        const QRect r = table->rowRect(row);
        ASSERT_FALSE(r.isEmpty()) << "row " << row;
        UiHarness::tap(table->viewport(), r.center());
    }

    HeldGeocoding geocoding;
};

TEST_F(SavedPlacesTest, ListShowsTheStoreAndIsEmptyWithoutOne) {
    auto* empty = openList();
    EXPECT_EQ(empty->tableView()->numberOfRows(), 0);
    EXPECT_TRUE(empty->tableView()->emptyLabel()->isVisible());
    empty->backButtonPressed();
    UiHarness::settle();

    auto place = TRLocation::initWithPlacemark(placemark(48.85, 2.35, "Paris", std::nullopt, {"Paris", "France"}));
    place->setNickname("<b>Home</b> & away");
    ASSERT_TRUE(store().persistLocation(place, false));
    auto* list = openList();
    ASSERT_EQ(list->tableView()->numberOfRows(), 1);
    EXPECT_EQ(nicknameInRow(list, 0), "<b>Home</b> & away");
    EXPECT_EQ(rowText(list, 0, PlaceListView::SubtitleRole).toStdString(), "Paris\nFrance");
    // Drawn as it stands (no markup), on two lines as the address has them.
    EXPECT_EQ(list->tableView()->displayedLines(0, Qt::DisplayRole), QStringList{QStringLiteral("<b>Home</b> & away")});
    EXPECT_EQ(list->tableView()->displayedLines(0, PlaceListView::SubtitleRole),
              (QStringList{QStringLiteral("Paris"), QStringLiteral("France")}));
    EXPECT_FALSE(list->tableView()->emptyLabel()->isVisible());

    // Assistive technology reads the row as its nickname and address.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list->tableView());
    ASSERT_NE(face, nullptr);
    ASSERT_GE(face->childCount(), 1);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("<b>Home</b> & away, Paris France"));
}

// Hostile files: a name of a megabyte is cut when read and elided when drawn; a file that is not
// a place shows as such (nothing else hides behind it) and its row deletes it.
TEST_F(SavedPlacesTest, AHugeNameIsBoundedAndAnUnreadableFileShowsAsSuch) {
    storePlace(48.85, 2.35, std::string(500000, 'N').c_str()); // half a megabyte: within a file's bound
    storePlace(10.0, 20.0, std::string(1000000, 'M').c_str()); // a megabyte: its file passes the bound
    { std::ofstream(folder() / "SavedLocations" / "12.loc") << "not a place"; }
    auto* list = openList();
    ASSERT_EQ(list->tableView()->numberOfRows(), 3);
    int huge = -1;
    std::vector<int> unreadable;
    for (int row = 0; row < 3; ++row) {
        if (nicknameInRow(list, row) == "This saved place cannot be read")
            unreadable.push_back(row);
        else
            huge = row;
    }
    ASSERT_NE(huge, -1);
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(rowText(list, huge).size(), static_cast<qsizetype>(TRLocationMaxNicknameCharacters));
    const QStringList lines = list->tableView()->displayedLines(huge, Qt::DisplayRole);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();

    list->tableViewCommitEditingStyle(LoadLocationTableViewController::EditingStyle::Delete, unreadable.back());
    list->tableViewCommitEditingStyle(LoadLocationTableViewController::EditingStyle::Delete, unreadable.front());
    EXPECT_FALSE(std::filesystem::exists(folder() / "SavedLocations" / "12.loc"));
    EXPECT_EQ(list->tableView()->numberOfRows(), 1);
    EXPECT_EQ(savedFileCount(), 1u);
}

// A long list reads only the place files of the rows near the view; Up from no row takes the last,
// which is then read, in view and chosen by Return.
TEST_F(SavedPlacesTest, ALongListReadsOnlyTheRowsNearTheView) {
    constexpr int kCount = 60;
    for (int i = 0; i < kCount; ++i)
        storePlace(-50.0 + i, 10.0 + i, ("Spot " + std::to_string(i)).c_str());
    auto* list = openList();
    PlaceListView* table = list->tableView();
    ASSERT_EQ(table->numberOfRows(), kCount);
    auto isRead = [&](int row) { return table->model()->index(row, 0).data(PlaceListView::TextsReadyRole).toBool(); };
    auto rowsRead = [&] {
        int read = 0;
        for (int row = 0; row < kCount; ++row)
            read += isRead(row) ? 1 : 0;
        return read;
    };
    EXPECT_TRUE(isRead(0));
    EXPECT_LT(rowsRead(), kCount / 2);

    UiHarness::key(table, Qt::Key_Up);
    UiHarness::settle();
    ASSERT_EQ(table->currentRow(), kCount - 1);
    EXPECT_TRUE(isRead(kCount - 1));
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->model()->index(kCount - 1, 0))));
    EXPECT_FALSE(isRead(kCount / 2)); // nothing on the way was read
    const std::string last = nicknameInRow(list, kCount - 1);
    UiHarness::key(table, Qt::Key_Return);
    ASSERT_NE(manager().selectedLocation(), nullptr);
    EXPECT_EQ(manager().selectedLocation()->nickname(), last);
}

TEST_F(SavedPlacesTest, ChoosingARowSelectsThatPlaceAndRefreshesItsAddress) {
    storePlace(10, 20, "Cabin");
    auto* list = openList();
    QPointer<LoadLocationTableViewController> guard(list);
    const std::size_t lookups = geocoding.pending();
    tapRow(list, 0);
    EXPECT_TRUE(logged("User_opened_saved_location"));
    ASSERT_NE(manager().selectedLocation(), nullptr);
    EXPECT_EQ(manager().selectedLocation()->nickname(), "Cabin");
    EXPECT_TRUE(manager().selectedLocation()->isSaved());
    EXPECT_EQ(manager().selectedLocation()->placemarkStatus(), TRPlacemarkStatusPending);
    EXPECT_EQ(geocoding.pending(), lookups + 1);
    UiHarness::settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SavedPlacesTest, DeletingTheSelectedPlaceClearsItsSavedFlag) {
    storePlace(10, 20, "Cabin");
    storePlace(30, 40, "Beach");
    auto* list = openList();
    ASSERT_EQ(list->tableView()->numberOfRows(), 2);
    const int cabinRow = nicknameInRow(list, 0) == "Cabin" ? 0 : 1;
    tapRow(list, cabinRow);
    auto selected = manager().selectedLocation();
    ASSERT_TRUE(selected && selected->isSaved());

    // The list again: delete the selected place by swiping its row and tapping Delete.
    list = openList();
    const int row = nicknameInRow(list, 0) == "Cabin" ? 0 : 1;
    list->tableView()->setDeleteRevealed(row, true);
    ASSERT_TRUE(list->tableView()->isDeleteRevealed(row));
    UiHarness::tap(list->tableView()->deleteButton());
    EXPECT_TRUE(logged("User_deleted_saved_location"));
    EXPECT_EQ(list->tableView()->numberOfRows(), 1);
    EXPECT_EQ(list->numberOfSavedLocations(), 1u);
    EXPECT_EQ(nicknameInRow(list, 0), "Beach");
    EXPECT_EQ(savedFileCount(), 1u);
    EXPECT_FALSE(selected->isSaved());

    // The popup now offers saving instead of notes, and notes written anyway store nothing.
    list->backButtonPressed();
    UiHarness::settle();
    auto* popup =
        Storyboard::named(kStoryboardMain)->instantiate<LocationPopupViewController>(kSceneLocationPopupViewController);
    popup->presentFromViewController(root(), false);
    popup->notesButtonTapped();
    EXPECT_EQ(messageOf(alertOver(popup)), kNotesNeedSavedLocationMessage);
    popup->dismissViewControllerAnimated(false);
    popup->dismiss();
    UiHarness::settle();
    auto* notes = openPopup<NotesViewController>(kSceneNotesViewController, selected);
    notes->notesTextView()->setText(QStringLiteral("back again?"));
    notes->saveButtonAction();
    EXPECT_EQ(savedFileCount(), 1u);
}

TEST_F(SavedPlacesTest, DeleteKeyAndASwipeGestureRemoveRows) {
    storePlace(10, 20, "A");
    storePlace(30, 40, "B");
    storePlace(50, 60, "C");
    auto* list = openList();
    PlaceListView* table = list->tableView();
    ASSERT_EQ(table->numberOfRows(), 3);

    EXPECT_TRUE(table->hasFocus());
    UiHarness::key(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 0);
    UiHarness::key(table, Qt::Key_Delete);
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(savedFileCount(), 2u);

    // A drag to the left uncovers the delete button; a short drag does not.
    QWidget* area = table->viewport();
    auto drag = [&](int dx) {
        const QRect row = table->rowRect(0);
        const QPointF start(row.right() - 40, row.center().y());
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, at, area->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(area, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            send(QEvent::MouseMove, start + QPointF(dx * step / 5.0, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
        UiHarness::settle();
    };
    drag(-20);
    EXPECT_FALSE(table->isDeleteRevealed(0));
    drag(-120);
    EXPECT_TRUE(table->isDeleteRevealed(0));
    EXPECT_EQ(table->numberOfRows(), 2);                                         // uncovering deletes nothing
    EXPECT_EQ(table->deleteButton()->geometry().top(), table->rowRect(0).top()); // over its row
    UiHarness::tap(table->deleteButton());
    EXPECT_EQ(table->numberOfRows(), 1);
    EXPECT_TRUE(table->deleteButton()->isHidden());

    table->setDeleteRevealed(0, true);
    UiHarness::tap(table->deleteButton());
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_EQ(savedFileCount(), 0u);
    EXPECT_TRUE(table->emptyLabel()->isVisible());
}

// A right click on a row offers Delete, and Ctrl+Z takes the deletion back as the notice's Undo does.
TEST_F(SavedPlacesTest, AContextMenuDeletesARowAndCtrlZUndoesIt) {
    storePlace(10, 20, "A");
    storePlace(30, 40, "B");
    auto* list = openList();
    PlaceListView* table = list->tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    const std::string second = nicknameInRow(list, 1);
    const QPoint at = table->rowRect(1).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &click);
    QMenu* menu = table->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open"), QStringLiteral("Delete")}));
    EXPECT_EQ(table->currentRow(), 1);
    menu->actions().at(1)->trigger();
    UiHarness::settle();
    ASSERT_EQ(table->numberOfRows(), 1);
    EXPECT_EQ(savedFileCount(), 1u);

    // Ctrl+Z, as the keyboard sends it to the list
    ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(savedFileCount(), 2u);
    ASSERT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(nicknameInRow(list, 1), second);
    // nothing more to take back: a second Ctrl+Z changes nothing
    ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(savedFileCount(), 2u);
    EXPECT_EQ(table->numberOfRows(), 2);
}

// An unreadable file keeps its row; choosing it offers to remove the file. Deleting one of two
// files of one coordinate removes both, and the list follows the store.
TEST_F(SavedPlacesTest, TheListFollowsTheStoreForUnreadableAndSharedCoordinateFiles) {
    storePlace(10, 20, "First");
    { std::ofstream(folder() / "SavedLocations" / "junk.loc") << "not a place"; }
    auto twin = TRLocation::initWithPlacemark(placemark(10, 20, "Town twin"));
    twin->setNickname("Twin");
    {
        // the same coordinate under another file name (an older store, a copy made by hand)
        auto data = KeyedArchiver::archivedDataWithRootObject(*twin, false);
        ASSERT_TRUE(data);
        std::ofstream out(folder() / "SavedLocations" / "77.loc", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    }
    auto* list = openList();
    PlaceListView* table = list->tableView();
    ASSERT_EQ(table->numberOfRows(), 3);
    int junk = -1;
    for (int row = 0; row < 3; ++row)
        if (nicknameInRow(list, row) == "This saved place cannot be read")
            junk = row;
    ASSERT_NE(junk, -1);
    EXPECT_EQ(rowText(list, junk, PlaceListView::SubtitleRole), QStringLiteral("junk.loc"));

    // chosen: an offer to remove the file; "Keep" keeps file and row
    table->setCurrentRow(junk);
    UiHarness::key(table, Qt::Key_Return);
    UiHarness::settle();
    AlertController* offer = alertOver(list);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->alert().title, std::optional<std::string>(kUnreadablePlaceTitle));
    EXPECT_NE(messageOf(offer).find("junk.loc"), std::string::npos);
    ASSERT_EQ(offer->alert().actions.size(), 2u);
    offer->chooseAction(0); // Keep
    UiHarness::settle();
    EXPECT_TRUE(std::filesystem::exists(folder() / "SavedLocations" / "junk.loc"));
    EXPECT_EQ(table->numberOfRows(), 3);
    UiHarness::key(table, Qt::Key_Return);
    UiHarness::settle();
    offer = alertOver(list);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->alert().actions[1].title, "Remove File");
    offer->chooseAction(1);
    UiHarness::settle();
    EXPECT_FALSE(std::filesystem::exists(folder() / "SavedLocations" / "junk.loc"));
    ASSERT_EQ(table->numberOfRows(), 2);

    // two files of one coordinate: deleting either row leaves neither file nor row
    table->setCurrentRow(0);
    UiHarness::key(table, Qt::Key_Delete);
    UiHarness::settle();
    EXPECT_EQ(savedFileCount(), 0u);
    EXPECT_EQ(table->numberOfRows(), 0);
}

TEST_F(SavedPlacesTest, ADeletionCanBeUndoneFromItsNoticeAlsoAfterTheListHasClosed) {
    storePlace(10, 20, "A");
    storePlace(30, 40, "B");
    auto* list = openList();
    for (bool listOpen : {true, false}) {
        SCOPED_TRACE(listOpen ? "list open" : "list closed");
        list->tableView()->setFocus();
        list->tableView()->setCurrentRow(0);
        const std::string first = nicknameInRow(list, 0);
        UiHarness::key(list->tableView(), Qt::Key_Delete);
        ASSERT_EQ(savedFileCount(), 1u);
        Toast* notice = Toast::current(window.get());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->label()->text(),
                  QString::fromUtf8("\u201C%1\u201D deleted").arg(QString::fromStdString(first)));
        ASSERT_NE(notice->actionButton(), nullptr);
        EXPECT_EQ(notice->actionButton()->currentTitle(), QStringLiteral("Undo"));
        if (!listOpen) {
            list->backButtonPressed();
            UiHarness::settle();
        }
        // Tab reaches the notice's button from the screen in front; Return takes the deletion back
        ASSERT_TRUE(UiHarness::pressKeys(window.get(), QStringLiteral("Tab>toastAction Return")));
        EXPECT_EQ(savedFileCount(), 2u);
        if (listOpen) {
            ASSERT_EQ(list->tableView()->numberOfRows(), 2);
            EXPECT_EQ(nicknameInRow(list, 0), first); // back in its place
        }
    }
}

TEST_F(SavedPlacesTest, SavedCopyTakesThePlacemarkCoordinateAndNeverReplacesAnotherPlace) {
    // A device fix whose address was found a little way off: the copy sits at the placemark.
    auto fix = TRLocation::initWithCLLocation(Location(48.8570, 2.3530));
    geocoding.answerNext(placemark(48.856613, 2.352222, "Paris", "Europe/Paris"));
    fix->setNickname("Old name");
    fix->setNotes("Old notes");
    manager().setSelectedLocation(fix);
    auto* save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, fix);
    save->nicknameField()->setText(QStringLiteral("Town hall"));
    UiHarness::tap(save->saveButton());
    EXPECT_TRUE(logged("User_saved_location"));

    auto copy = manager().selectedLocation();
    ASSERT_NE(copy, fix);
    EXPECT_DOUBLE_EQ(copy->clLocation().latitude(), 48.856613);
    EXPECT_DOUBLE_EQ(copy->clLocation().longitude(), 2.352222);
    EXPECT_EQ(copy->nickname(), "Town hall");
    EXPECT_FALSE(copy->notes().has_value());
    EXPECT_TRUE(copy->isSaved());
    EXPECT_FALSE(fix->isSaved());
    EXPECT_TRUE(std::filesystem::exists(folder() / "SavedLocations" /
                                        TRLocationPersistenceManager::filenameForLocation(*copy)));
    EXPECT_EQ(TRLocationPersistenceManager::filenameForLocation(*copy), "488566132352222.loc");

    // The same place again adds no file: the name typed renames the saved place.
    save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, copy);
    save->nicknameField()->setText(QStringLiteral("Duplicate"));
    save->saveButtonPressed();
    EXPECT_TRUE(manager().selectedLocation()->isSaved());
    EXPECT_EQ(manager().selectedLocation()->nickname(), "Duplicate");
    EXPECT_EQ(savedFileCount(), 1u);

    // A place whose file name collides (signs differ) keeps both files.
    auto south = TRLocation::initWithPlacemark(placemark(-48.856613, -2.352222, "Elsewhere"));
    save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, south);
    save->nicknameField()->setText(QStringLiteral("Antipode-ish"));
    save->saveButtonPressed();
    EXPECT_EQ(savedFileCount(), 2u);
    std::vector<std::string> names;
    const auto stored = store().savedLocations();
    ASSERT_TRUE(stored.has_value());
    for (const auto& p : *stored)
        names.push_back(p->nickname().value_or("<none>"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Antipode-ish", "Duplicate"}));
}

// Saving at the coordinate of a saved place under a new name, through the location popup: the
// saved place is renamed (its notes stay), and every screen shows the name the file holds.
TEST_F(SavedPlacesTest, SavingASavedCoordinateUnderANewNameRenamesTheSavedPlace) {
    auto stored = storePlace(35.0, 139.0, "P");
    stored->setNotes("Gate at the back");
    ASSERT_TRUE(store().persistLocation(stored, true));
    // the same coordinate, reached again (a search, typed coordinates): not known to be saved
    auto again = TRLocation::initWithPlacemark(placemark(35.0, 139.0, "Town P"));
    manager().setSelectedLocation(again);
    auto* popup =
        Storyboard::named(kStoryboardMain)->instantiate<LocationPopupViewController>(kSceneLocationPopupViewController);
    ASSERT_NE(popup, nullptr);
    popup->presentFromViewController(root(), false);
    UiHarness::settle();
    popup->saveButtonTapped();
    UiHarness::settle();
    auto* save = qobject_cast<SaveLocationViewController*>(popup->presentedViewController());
    ASSERT_NE(save, nullptr);
    save->nicknameField()->setText(QStringLiteral("Z"));
    UiHarness::tap(save->saveButton());
    UiHarness::settle();

    EXPECT_EQ(savedFileCount(), 1u);
    const auto kept = store().savedLocations();
    ASSERT_TRUE(kept && kept->size() == 1);
    EXPECT_EQ(kept->front()->nickname(), "Z");
    EXPECT_EQ(kept->front()->notes(), "Gate at the back");
    ASSERT_TRUE(manager().selectedLocation()->isSaved());
    EXPECT_EQ(popup->nicknameLabel()->text(), QStringLiteral("Z"));
    // Notes open on the saved place; no "save first"
    popup->notesButtonTapped();
    UiHarness::settle();
    auto* notes = qobject_cast<NotesViewController*>(popup->presentedViewController());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->notesTextView()->text(), QStringLiteral("Gate at the back"));
}

// A save the store cannot write (a read-only data folder, made for real) is said with the folder
// and the cause; the selected place stays unsaved under its old name and the typed name is kept.
TEST_F(SavedPlacesTest, AFailedSaveNamesTheFolderAndLeavesThePlaceUnsaved) {
    test::HostileFolder readOnly(test::HostileFolder::Kind::ReadOnly);
    std::cout << "[  INFO    ] " << readOnly.how() << '\n';
    std::error_code ec;
    const std::filesystem::path placesFolder =
        std::filesystem::is_directory(readOnly.path(), ec) ? readOnly.path() : readOnly.path() / "SavedLocations";
    TRLocationPersistenceManager blocked(placesFolder);
    LocationScreenServices::install(&manager(), &blocked, &services->settings);
    auto place = TRLocation::initWithPlacemark(placemark(10, 20, "Springfield"));
    manager().setSelectedLocation(place);
    auto* save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, place);
    save->nicknameField()->setText(QStringLiteral("Cabin"));
    UiHarness::tap(save->saveButton());
    UiHarness::settle();

    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, std::optional<std::string>(TRSaveLocationErrorTitle));
    const std::string message = alerts->alerts[0].message.value_or("");
    EXPECT_NE(message.find(placesFolder.string() + ": "), std::string::npos) << message;
    EXPECT_EQ(manager().selectedLocation(), place);
    EXPECT_FALSE(place->isSaved());
    EXPECT_NE(place->nickname(), "Cabin");
    EXPECT_EQ(save->presentingViewController(), root()); // still open, with what was typed
    EXPECT_EQ(save->nicknameField()->text(), QStringLiteral("Cabin"));
    LocationScreenServices::install(&manager(), &store(), &services->settings);
}

TEST_F(SavedPlacesTest, BlankNicknameLeavesThePlaceNamedAfterItsTown) {
    auto place = TRLocation::initWithPlacemark(placemark(10, 20, "Springfield"));
    auto* save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, place);
    save->nicknameField()->setText(QStringLiteral("   "));
    save->saveButtonPressed();
    auto stored = store().savedLocations();
    ASSERT_TRUE(stored && stored->size() == 1);
    EXPECT_EQ(stored->front()->nickname(), "Springfield");
}

TEST_F(SavedPlacesTest, NotesAreStoredOnlyWhenSaved) {
    auto place = storePlace(10, 20, "Cabin");
    place->setNotes("Bring water");
    ASSERT_TRUE(store().persistLocation(place, true));
    auto* notes = openPopup<NotesViewController>(kSceneNotesViewController, place);
    EXPECT_EQ(notes->nicknameLabel()->text().toStdString(), "Cabin");
    EXPECT_EQ(notes->notesTextView()->text().toStdString(), "Bring water");
    // the text takes the keys at once, going on from its end
    EXPECT_TRUE(notes->notesTextView()->hasFocus());
    UiHarness::key(window.get(), Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    EXPECT_EQ(notes->notesTextView()->text().toStdString(), "Bring water.");

    notes->notesTextView()->setText(QStringLiteral("Bring water\nand <b>matches</b>"));
    notes->cancelButtonAction();
    UiHarness::settle();
    EXPECT_EQ(store().savedLocations()->front()->notes(), "Bring water"); // cancel stores nothing

    notes = openPopup<NotesViewController>(kSceneNotesViewController, place);
    notes->notesTextView()->setText(QStringLiteral("Bring water\nand <b>matches</b>"));
    UiHarness::tap(notes->saveButton());
    EXPECT_EQ(store().savedLocations()->front()->notes(), "Bring water\nand <b>matches</b>");

    notes = openPopup<NotesViewController>(kSceneNotesViewController, place);
    notes->notesTextView()->setText(QString());
    notes->saveButtonAction();
    EXPECT_EQ(store().savedLocations()->front()->notes(), ""); // an empty note is a note
    EXPECT_EQ(savedFileCount(), 1u);
}

} // namespace

// A field typed into shows no phone-style "Done" bar under the dialog: Escape (or Tab away) ends the
// editing and keeps the text.
TEST_F(SavedPlacesTest, NoDoneBarUnderATypedFieldAndEscapeEndsEditingAndKeepsTheText) {
    auto place = TRLocation::initWithPlacemark(placemark(10, 20, "Springfield"));
    auto* save = openPopup<SaveLocationViewController>(kSceneSaveLocationViewController, place);
    QWidget* bar = save->doneAccessoryToolbar();
    ASSERT_NE(bar, nullptr);
    save->nicknameField()->becomeFirstResponder();
    UiHarness::settle();
    ASSERT_TRUE(save->nicknameField()->isEditing());
    EXPECT_FALSE(bar->isVisible());
    save->nicknameField()->setText(QStringLiteral("Cabin"));
    UiHarness::key(save->nicknameField(), Qt::Key_Escape);
    UiHarness::settle();
    EXPECT_FALSE(save->nicknameField()->isEditing());
    EXPECT_EQ(save->nicknameField()->text(), QStringLiteral("Cabin"));
    EXPECT_EQ(save->presentingViewController(), root()); // the popup stays
    // With nothing being edited, Escape closes the popup.
    UiHarness::key(save, Qt::Key_Escape);
    UiHarness::settle();
    EXPECT_EQ(root()->presentedViewController(), nullptr);
}
