// The location popup: its labels for each address state and unit, renaming, the six buttons
// with their alerts, and the tutorial sub-step over the GPS button.
#include "LocationTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/LoadLocationTableViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationSearchTableViewController.h"
#include "shell/NotesViewController.h"
#include "shell/SaveLocationViewController.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"

#include <QLabel>
#include <QPointer>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

class LocationPopupTest : public LocationScreensTest {
protected:
    // Selects a place at 48.856613, 2.352222, 100 m up, whose address lookup waits for the test.
    std::shared_ptr<TRLocation> selectPendingPlace() {
        // The elevation is 100.0 m. In feet that is 100 / 0.3048 = 328.08, which the popup shows
        // as "328.0 ft" when no units preference is stored.
        auto place =
            TRLocation::initWithCLLocation(Location(Coordinate2D{48.856613, 2.352222}, 100.0, 5, 5, Instant()));
        manager().setSelectedLocation(place);
        return place;
    }

    LocationPopupViewController* openPopup() {
        // The popup comes from the storyboard scene and is presented with animation. The settle
        // lets the animation and layout finish before the caller reads labels.
        auto* popup = Storyboard::named(kStoryboardMain)
                          ->instantiate<LocationPopupViewController>(kSceneLocationPopupViewController);
        EXPECT_NE(popup, nullptr);
        popup->presentFromViewController(root(), true);
        UiHarness::settle();
        return popup;
    }

    // This helper gives the label text as std::string, for comparisons with literals.
    static std::string text(const QLabel* label) { return label->text().toStdString(); }

    HeldGeocoding geocoding;
};

TEST_F(LocationPopupTest, LabelsFollowTheAddressStateAndUnits) {
    auto place = selectPendingPlace();
    QPointer<LocationPopupViewController> popup = openPopup();
    // Coordinates have six decimals and a degree sign.
    EXPECT_EQ(text(popup->latitudeLabel()), "48.856613°");
    EXPECT_EQ(text(popup->longitudeLabel()), "2.352222°");
    EXPECT_EQ(text(popup->elevationLabel()), "328.0 ft"); // no unit preference stored: imperial
    EXPECT_EQ(text(popup->addressLabel()), "---");
    EXPECT_EQ(text(popup->timezoneLabel()), "---");
    // With no nickname the nickname row collapses to height 0, and the edit button is hidden.
    EXPECT_EQ(popup->nicknameHeightConstraint()->constant(), 0);
    EXPECT_TRUE(popup->editButton()->isHidden());

    // A nullptr answer means the lookup failed, so the address and the zone both say "Unavailable"
    // rather than "---".
    geocoding.answerNext(nullptr);
    EXPECT_EQ(text(popup->addressLabel()), "Unavailable");
    EXPECT_EQ(text(popup->timezoneLabel()), "Unavailable");

    // Found without a zone; then a nickname; then metric units on the next refill.
    place->refreshPlacemark();
    geocoding.answerNext(placemark(48.856613, 2.352222, "Paris", std::nullopt,
                                   {"4 Place de l'Hôtel de Ville", "75004 Paris", "France"}));
    // The address lines are joined with newlines. A found place with no zone shows "Unknown",
    // unlike the "Unavailable" of a failed lookup.
    EXPECT_EQ(text(popup->addressLabel()), "4 Place de l'Hôtel de Ville\n75004 Paris\nFrance");
    EXPECT_EQ(text(popup->timezoneLabel()), "Unknown");
    place->setNickname("<i>Home</i>");
    EXPECT_EQ(text(popup->nicknameLabel()), "<i>Home</i>");
    EXPECT_EQ(popup->nicknameLabel()->textFormat(), Qt::PlainText);
    // A nickname opens the row to kNicknameRowHeight, and the row's real height must match the
    // constraint after layout.
    EXPECT_EQ(popup->nicknameHeightConstraint()->constant(), LocationPopupViewController::kNicknameRowHeight);
    EXPECT_EQ(popup->nicknameRow()->height(), LocationPopupViewController::kNicknameRowHeight);
    EXPECT_FALSE(popup->editButton()->isHidden());
    // Changing the preference does not redraw by itself. The metric value appears only after
    // repopulateFieldsForCurrentLocation.
    services->standard.setInteger(TRUnitsPreferenceKey, 1);
    popup->repopulateFieldsForCurrentLocation();
    EXPECT_EQ(text(popup->elevationLabel()), "100.0 m");

    // A place chosen elsewhere replaces the one shown.
    manager().setSelectedLocation(TRLocation::initWithCLLocation(Location(-33.8688, 151.2093)));
    EXPECT_EQ(text(popup->latitudeLabel()), "-33.868800°");
    EXPECT_EQ(popup->nicknameHeightConstraint()->constant(), 0);
}

TEST_F(LocationPopupTest, SavingAPlaceThatIsAlreadySavedOnlySaysSo) {
    // The place is already saved, so pressing save must show only an untitled alert with a single
    // "Okay" action.
    selectPendingPlace()->setIsSaved(true);
    auto* popup = openPopup();
    UiHarness::tap(popup->saveButton());
    EXPECT_TRUE(logged("Location_popup_tapped_save"));
    AlertController* alert = alertOver(popup);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(messageOf(alert), kLocationAlreadySavedMessage);
    EXPECT_FALSE(alert->alert().title.has_value());
    ASSERT_EQ(alert->alert().actions.size(), 1u);
    EXPECT_EQ(alert->alert().actions[0].title, "Okay");
    alert->chooseAction(0);
    UiHarness::settle();
    EXPECT_EQ(popup->presentedViewController(), nullptr); // no save popup follows
}

TEST_F(LocationPopupTest, NotesOnAnUnsavedPlaceOfferSavingFirst) {
    // Notes need a saved place. The alert offers Cancel and Save, with Save as the preferred
    // action at index 1.
    auto place = selectPendingPlace();
    auto* popup = openPopup();
    UiHarness::tap(popup->notesButton());
    EXPECT_TRUE(logged("Location_popup_tapped_notes"));
    AlertController* alert = alertOver(popup);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(messageOf(alert), kNotesNeedSavedLocationMessage);
    ASSERT_EQ(alert->alert().actions.size(), 2u);
    EXPECT_EQ(alert->alert().actions[0].title, "Cancel");
    EXPECT_EQ(alert->alert().actions[1].title, "Save");
    EXPECT_EQ(alert->alert().preferredActionIndex, 1u);

    // Choosing Save acts like pressing the save button: it logs the same event and opens the save
    // popup for this place.
    alert->chooseAction(1);
    UiHarness::settle();
    EXPECT_TRUE(logged("Location_popup_tapped_save"));
    auto* save = qobject_cast<SaveLocationViewController*>(popup->presentedViewController());
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->location(), place);

    // Once saved, the notes open for that place.
    save->dismiss();
    UiHarness::settle();
    place->setIsSaved(true);
    popup->notesButtonTapped();
    auto* notes = qobject_cast<NotesViewController*>(popup->presentedViewController());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->location(), place);
}

TEST_F(LocationPopupTest, ButtonsOpenTheirScreens) {
    selectPendingPlace();
    auto* popup = openPopup();
    // Each case pairs a button with the one event it must log and a check on the class of the
    // screen it presents.
    struct Case {
        TRVerticalButton* button;
        const char* event;
        std::function<bool(ViewController*)> isExpected;
    };
    const Case cases[] = {
        {popup->searchButton(), "Location_popup_tapped_search",
         [](ViewController* vc) { return qobject_cast<LocationSearchTableViewController*>(vc) != nullptr; }},
        {popup->openButton(), "Location_popup_tapped_open",
         [](ViewController* vc) { return qobject_cast<LoadLocationTableViewController*>(vc) != nullptr; }},
        {popup->saveButton(), "Location_popup_tapped_save",
         [](ViewController* vc) { return qobject_cast<SaveLocationViewController*>(vc) != nullptr; }},
        {popup->enterButton(), "Location_popup_tapped_enter",
         [](ViewController* vc) { return qobject_cast<CoordinateEntryViewController*>(vc) != nullptr; }},
    };
    for (const auto& c : cases) {
        // The log is cleared before each tap, so the comparison proves that each tap logs exactly
        // one event.
        events.clear();
        UiHarness::tap(c.button);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        ViewController* shown = popup->presentedViewController();
        EXPECT_TRUE(shown && c.isExpected(shown)) << c.event;
        // The presented screen is closed before the next tap, so each button presents over the
        // popup alone.
        if (shown)
            shown->dismissViewControllerAnimated(false);
        UiHarness::settle();
    }
}

TEST_F(LocationPopupTest, GpsFollowsTheDeviceClosesAndRunsTheCallback) {
    const char* key = CustomWalkthroughView::TRLocationWalkthroughCompleteKey();
    // The key is cleared so that the GPS tap outside the tutorial can be shown to leave it unset.
    CustomWalkthroughView::setComplete(key, false);
    selectPendingPlace();
    EXPECT_FALSE(manager().trackUserLocation());

    // Outside the tutorial: no flag, no callback unless one is set. The arrow is lit only while
    // the place follows the device.
    QPointer<LocationPopupViewController> popup = openPopup();
    EXPECT_FALSE(popup->gpsButton()->isSelected());
    manager().setTrackUserLocation(true);
    EXPECT_TRUE(popup->gpsButton()->isSelected());
    manager().setTrackUserLocation(false);
    EXPECT_FALSE(popup->gpsButton()->isSelected());
    // Outside the tutorial, GPS turns tracking on, leaves the key unset and closes the popup.
    // After the settle the popup is destroyed and the QPointer is null.
    UiHarness::tap(popup->gpsButton());
    EXPECT_TRUE(logged("Location_popup_tapped_GPS"));
    EXPECT_TRUE(manager().trackUserLocation());
    EXPECT_FALSE(CustomWalkthroughView::isComplete(key));
    UiHarness::settle();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(root()->presentedViewController(), nullptr);

    // During the tutorial: the sub-step points at the GPS button; GPS finishes step 1.
    Walkthrough::start(new CustomWalkthroughView);
    // During the tutorial the overlay has one hole, over the GPS button, with padding 5 and corner
    // radius 5. The 300 by 250 help label is centred, so x + 150 equals half the overlay's width.
    popup = openPopup();
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->holes().size(), 1u);
    EXPECT_EQ(overlay->holes()[0].view, popup->gpsButton());
    EXPECT_EQ(overlay->holes()[0].paddingX, 5);
    EXPECT_EQ(overlay->holes()[0].cornerRadius, 5);
    EXPECT_EQ(overlay->helpLabel()->text().toStdString(), LocationPopupViewController::kWalkthroughText);
    EXPECT_EQ(overlay->helpLabel()->size(), QSize(300, 250));
    EXPECT_DOUBLE_EQ(overlay->helpLabel()->x() + overlay->helpLabel()->width() / 2.0, overlay->width() / 2.0);
    EXPECT_EQ(overlay->skipTutorialDelegate(), popup.data());

    int callbacks = 0;
    // The callback checks that the key is already set when it runs, which proves step 1 is marked
    // complete before the callback fires.
    popup->setDismissCallback([&] {
        ++callbacks;
        EXPECT_TRUE(CustomWalkthroughView::isComplete(key));
    });
    // Calling gpsButtonTapped runs the callback exactly once, before any settle. The popup is
    // destroyed only after the settle.
    popup->gpsButtonTapped();
    EXPECT_EQ(callbacks, 1);
    UiHarness::settle();
    EXPECT_TRUE(popup.isNull());
}

TEST_F(LocationPopupTest, SkippingTheTutorialFromThePopupEndsIt) {
    selectPendingPlace();
    // Every walkthrough key is cleared first, so the loop at the end proves that skipping from the
    // popup sets all of them, not only the location key.
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
        CustomWalkthroughView::setComplete(key, false);
    Walkthrough::start(new CustomWalkthroughView);
    openPopup();
    UiHarness::tap(qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay())->helpLabel()->skipButton());
    EXPECT_FALSE(Walkthrough::isRunning());
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
        EXPECT_TRUE(CustomWalkthroughView::isComplete(key)) << key;
}

TEST_F(LocationPopupTest, RenamingWritesOnlyASavedPlace) {
    // The place is stored before it is selected, so renaming it has a stored copy to update.
    auto place = TRLocation::initWithPlacemark(placemark(10, 20, "Town"));
    place->setNickname("Cabin");
    ASSERT_TRUE(store().persistLocation(place, false));
    manager().setSelectedLocation(place);
    auto* popup = openPopup();

    // Each rename opens the field with the label's current text, commits on Return, and then
    // checks that the field is hidden and the label and edit button are back.
    auto rename = [&](const QString& to) {
        UiHarness::tap(popup->editButton());
        EXPECT_TRUE(popup->nicknameTextField()->isVisible());
        EXPECT_TRUE(popup->nicknameLabel()->isHidden());
        EXPECT_EQ(popup->nicknameTextField()->text().toStdString(), popup->nicknameLabel()->text().toStdString());
        popup->nicknameTextField()->setText(to);
        UiHarness::key(popup->nicknameTextField(), Qt::Key_Return);
        EXPECT_TRUE(popup->nicknameTextField()->isHidden());
        EXPECT_FALSE(popup->nicknameLabel()->isHidden());
        EXPECT_FALSE(popup->editButton()->isHidden());
    };
    auto storedNicknames = [&] {
        std::vector<std::string> names;
        for (const auto& saved : store().savedLocations().value_or(std::vector<std::shared_ptr<TRLocation>>{}))
            names.push_back(saved->nickname().value_or("<none>"));
        return names;
    };

    // An empty text keeps the old name and stores nothing.
    rename(QString());
    EXPECT_EQ(popup->nicknameLabel()->text().toStdString(), "Cabin");
    EXPECT_FALSE(logged("User_edited_nickname_of_a_saved_location"));

    rename(QStringLiteral("Lake cabin"));
    EXPECT_TRUE(logged("User_edited_nickname_of_a_saved_location"));
    EXPECT_EQ(popup->nicknameLabel()->text().toStdString(), "Lake cabin");
    EXPECT_EQ(storedNicknames(), std::vector<std::string>{"Lake cabin"});

    // The file was deleted behind the popup's back: renaming must not bring it back.
    store().deleteLocation(place);
    rename(QStringLiteral("Ghost"));
    EXPECT_EQ(popup->nicknameLabel()->text().toStdString(), "Ghost");
    // Renaming the deleted place changes only the label. No file is written back, and the place is
    // no longer marked saved.
    EXPECT_EQ(savedFileCount(), 0u);
    EXPECT_FALSE(place->isSaved());

    // A place never saved is renamed on screen only.
    auto unsaved = TRLocation::initWithPlacemark(placemark(-10, -20, "Elsewhere"));
    unsaved->setNickname("Tent");
    manager().setSelectedLocation(unsaved);
    rename(QStringLiteral("Big tent"));
    // An unsaved place takes the new name in memory, while the store stays empty.
    EXPECT_EQ(unsaved->nickname(), "Big tent");
    EXPECT_EQ(savedFileCount(), 0u);
}

} // namespace
