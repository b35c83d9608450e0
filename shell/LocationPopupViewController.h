/*
 * Declares the location popup, a TRPopupViewController that also serves as a SkipTutorialDelegate.
 * Its labels, the nickname row and six action buttons are held as pointers that start out null,
 * and read-only getters expose them. Taps reach the public handlers such as gpsButtonTapped.
 * Renaming goes through the nickname text field, with renaming_ tracking that mode. The shown
 * place lives in selectedPlace_, next to an observation token. While the tutorial bubble is up,
 * tutorialPanelTop_ records the panel's position.
 */
#pragma once
#include <optional>
// The location popup: the selected place in detail (nickname, address, latitude, longitude,
// elevation, time zone), renaming, and six ways on: follow the device (GPS), search, open a saved
// place, save, enter coordinates and notes. Shows a tutorial sub-step over the GPS button.
#include "platform/system/AlertPresenter.h"
#include "platform/system/NotificationCenter.h"
#include "services/SelectedPlace.h"
#include "shell/SkipTutorialDelegate.h"
#include "shell/TRPopupViewController.h"

#include <functional>
#include <memory>

class QLabel;

namespace tarvo {

class LayoutConstraint;
class LocationLabel;
class TRLocation;
class TRVerticalButton;
class Button;

// Alert texts shared with other files; inline constexpr gives one definition across all
// translation units that include this header.
inline constexpr const char* kLocationAlreadySavedMessage = "This location is already saved.";
inline constexpr const char* kNotesNeedSavedLocationMessage = "You can only add notes to a saved location.";

// skipTutorial is the one member marked as coming from SkipTutorialDelegate.
class LocationPopupViewController : public TRPopupViewController, public SkipTutorialDelegate {
    Q_OBJECT
public:
    static constexpr int kNicknameRowHeight = 21;
    // The tutorial text for a real position; kSimulatedWalkthroughText replaces it when the
    // position is simulated.
    static constexpr const char* kWalkthroughText =
        "From this screen you can search for, save, and load locations. For now, let's stick with your current GPS "
        "coordinates. You can come back later to check out the other options. Tap the GPS button to continue!";
    // The same step where no position service was found and the position is simulated.
    static constexpr const char* kSimulatedWalkthroughText =
        "From this screen you can search for, save, and load locations. No position service was found, so for now "
        "Tarvo shows a simulated position, not yours. Come back later to search for your place. Tap the GPS button "
        "to continue!";

    explicit LocationPopupViewController(QWidget* parent = nullptr);
    ~LocationPopupViewController() override;

    // The getters hand out the stored pointers without giving ownership, and each returns nullptr
    // until the matching widget has been built.
    LocationLabel* nicknameLabel() const { return nicknameLabel_; }
    LocationLabel* addressLabel() const { return addressLabel_; }
    LocationLabel* longitudeLabel() const { return longitudeLabel_; }
    LocationLabel* latitudeLabel() const { return latitudeLabel_; }
    LocationLabel* elevationLabel() const { return elevationLabel_; }
    LocationLabel* timezoneLabel() const { return timezoneLabel_; }
    // Shown only for a simulated position.
    QLabel* simulatedLabel() const { return simulatedLabel_; }
    LayoutConstraint* nicknameHeightConstraint() const { return nicknameHeightConstraint_; }
    QWidget* nicknameRow() const { return nicknameRow_; }
    Button* editButton() const { return editButton_; }
    TextField* nicknameTextField() const { return nicknameTextField_; }
    TRVerticalButton* gpsButton() const { return gpsButton_; }
    TRVerticalButton* searchButton() const { return searchButton_; }
    TRVerticalButton* openButton() const { return openButton_; }
    TRVerticalButton* saveButton() const { return saveButton_; }
    TRVerticalButton* enterButton() const { return enterButton_; }
    TRVerticalButton* notesButton() const { return notesButton_; }

    const std::function<void()>& dismissCallback() const { return dismissCallback_; }
    // The callback is moved in and may be empty, so a caller must test it before invoking it.
    void setDismissCallback(std::function<void()> callback) { dismissCallback_ = std::move(callback); }

    // The place shown: the selected place, followed as it changes (and its address and nickname).
    const std::shared_ptr<TRLocation>& selectedLocation() const { return selectedPlace_.place(); }
    // Replaces the place that the popup shows; repopulateFieldsForCurrentLocation refills the
    // labels from the current place.
    void setSelectedLocation(std::shared_ptr<TRLocation> location);
    void repopulateFieldsForCurrentLocation();

    void handleWalkthrough();
    void skipTutorial() override;

    void gpsButtonTapped();
    void searchButtonTapped();
    void openButtonTapped();
    void saveButtonTapped();
    void enterButtonTapped();
    void notesButtonTapped();
    void editButtonAction();

    // Overrides of text-field hooks declared in a base class; they serve the nickname field while
    // renaming.
    bool textFieldShouldReturn(TextField* field) override;
    void textFieldDidEndEditing(TextField* field) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void keyPressEvent(QKeyEvent* event) override;
    QRect contentRestFrame() const override;

private:
    void buildLayout();
    // Builds one vertical action button and binds its tap to the given member function of this
    // controller, such as gpsButtonTapped.
    TRVerticalButton* makeActionButton(const QString& title, const char* image,
                                       void (LocationPopupViewController::*action)());
    void presentAlert(Alert alert);
    void applyNicknameRowHeight();
    void layoutForTutorial();
    void endTutorialLayout();

    // Every widget pointer stays null until the layout creates it, so code that runs before then
    // must not dereference them.
    LocationLabel* nicknameLabel_ = nullptr;
    LocationLabel* addressLabel_ = nullptr;
    LocationLabel* longitudeLabel_ = nullptr;
    LocationLabel* latitudeLabel_ = nullptr;
    LocationLabel* elevationLabel_ = nullptr;
    LocationLabel* timezoneLabel_ = nullptr;
    QLabel* simulatedLabel_ = nullptr;
    LayoutConstraint* nicknameHeightConstraint_ = nullptr;
    QWidget* nicknameRow_ = nullptr;
    Button* editButton_ = nullptr;
    TextField* nicknameTextField_ = nullptr;
    TRVerticalButton* gpsButton_ = nullptr;
    TRVerticalButton* searchButton_ = nullptr;
    TRVerticalButton* openButton_ = nullptr;
    TRVerticalButton* saveButton_ = nullptr;
    TRVerticalButton* enterButton_ = nullptr;
    TRVerticalButton* notesButton_ = nullptr;
    std::function<void()> dismissCallback_;
    // True while the nickname is being edited in the text field rather than shown in the label.
    bool renaming_ = false;
    QWidget* coordinateArea_ = nullptr;
    // Empty whenever no tutorial bubble is shown.
    std::optional<int> tutorialPanelTop_; // the panel's lowest top while the tutorial's bubble is up

    void refreshGpsButton();
    // Declared before selectedPlace_, so it is destroyed after it, because members are destroyed
    // in reverse order of declaration.
    ObservationToken trackObservation_;
    SelectedPlace selectedPlace_;
};

} // namespace tarvo
