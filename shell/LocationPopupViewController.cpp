/*
 * Shows the selected place in a popup panel with its nickname, address, coordinates, elevation and
 * time zone, and six tile buttons that start tracking the device or open the search, saved list,
 * save, coordinate entry and notes screens. The constructor builds the widgets and subscribes to
 * the selected place and to the tracking flag, and each change refills the fields through
 * repopulateFieldsForCurrentLocation, which ends by refreshing the GPS tile and the nickname row.
 * Renaming swaps the nickname label for a text field until editing ends, then writes the name back
 * to the place. While a walkthrough runs, the panel is pushed below the help bubble and may hide
 * its coordinate rows to fit.
 */
#include "shell/LocationPopupViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "shell/LocationTexts.h"
#include "shell/NotesViewController.h"
#include "shell/SaveLocationViewController.h"
#include "platform/ui/TRColors.h"
#include "shell/TRVerticalButton.h"
#include "shell/WalkthroughLabelView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvo {

// Ties this class to its scene name in the main storyboard.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneLocationPopupViewController, LocationPopupViewController);

namespace {
constexpr int kRenameRowHeight = 34;
// This is the fixed height of the popup's own tile buttons, and it differs from
// locationpopupstyle::kActionButtonHeight.
constexpr int kActionButtonHeight = 70;
constexpr double kBubbleWidth = 300;
constexpr double kBubbleHeight = 250;
constexpr int kTutorialGap = 10;
} // namespace

LocationPopupViewController::LocationPopupViewController(QWidget* parent) : TRPopupViewController(parent) {
    setObjectName(QStringLiteral("LocationPopupViewController"));
    buildLayout();
    // The tracking callback checks this pointer, so a notification arriving after the popup is
    // gone does nothing.
    QPointer<LocationPopupViewController> self(this);
    const auto refill = [this](const std::shared_ptr<TRLocation>&) { repopulateFieldsForCurrentLocation(); };
    // A change of place, and through setDetailsChanged a change to the same place's details, both
    // refill every field.
    selectedPlace_.follow(LocationScreenServices::locationManager(), {refill, {}});
    selectedPlace_.setDetailsChanged(refill);
    trackObservation_ =
        LocationScreenServices::locationManager().observeTrackUserLocation([self](const PropertyChange<bool>&) {
            if (self)
                self->refreshGpsButton();
        });
    refreshGpsButton();
}

LocationPopupViewController::~LocationPopupViewController() = default;

void LocationPopupViewController::refreshGpsButton() {
    const bool simulated = selectedLocation() && selectedLocation()->isSimulated();
    // Whether the arrow is lit is decided by followsRealPosition from the manager's tracking flag
    // and the shown place, which may be null.
    gpsButton_->setSelected(
        followsRealPosition(LocationScreenServices::locationManager().trackUserLocation(), selectedLocation().get()));
    // A made-up position says so, and choosing a real place is the next step offered.
    simulatedLabel_->setVisible(simulated);
    // A simulated place makes the search tile the blue one, while the others stay navy.
    searchButton_->setBackgroundColor(colorWithHex(simulated ? TRPalette::kBlue : TRPalette::kNavy));
}

TRVerticalButton* LocationPopupViewController::makeActionButton(const QString& title, const char* image,
                                                                void (LocationPopupViewController::*action)()) {
    auto* button = new TRVerticalButton(contentView());
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal, QSizeF(26, 26));
    button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 12));
    button->setAdjustsFontSizeToFitWidth(true, 0.8);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(colorWithHex(TRPalette::kNavy));
    button->setCornerRadius(10);
    button->setBorderWidth(1);
    button->setBorderColor(colorWithHexAlpha(TRPalette::kBlue, 0.55));
    button->setBottomMarginPercentage(12);
    button->setImageTextGapPercentage(20);
    button->setFixedHeight(kActionButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The member-function pointer is called on this popup each time the tile is clicked.
    connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
    return button;
}

void LocationPopupViewController::buildLayout() {
    namespace style = locationpopupstyle;
    QWidget* panel = contentView();
    panel->setMaximumWidth(style::kPanelWidth);
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    // Nickname row: the name and its edit button, or the rename field while renaming.
    nicknameRow_ = new QWidget(panel);
    nicknameRow_->setObjectName(QStringLiteral("nicknameRow"));
    auto* nameRow = new QHBoxLayout(nicknameRow_);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    nicknameLabel_ = style::makeValue(nicknameRow_, 18, true);
    nicknameLabel_->setObjectName(QStringLiteral("nicknameLabel"));
    editButton_ = new Button(QStringLiteral("Edit"), nicknameRow_);
    editButton_->setObjectName(QStringLiteral("editButton"));
    editButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 15));
    editButton_->setTitleColor(colorWithHex(TRPalette::kBlue));
    editButton_->setFixedWidth(44);
    connect(editButton_, &QAbstractButton::clicked, this, [this] { editButtonAction(); });
    nicknameTextField_ = style::makeTextField(QStringLiteral("Nickname"), nicknameRow_);
    nicknameTextField_->setObjectName(QStringLiteral("nicknameTextField"));
    nicknameTextField_->setMinimumHeight(0);
    // The field sits in the short nickname row, so its padding is cut from the shared style's 4px
    // 8px.
    nicknameTextField_->setStyleSheet(
        nicknameTextField_->styleSheet().replace(QStringLiteral("padding: 4px 8px"), QStringLiteral("padding: 0 6px")));
    nicknameTextField_->setDelegate(this);
    nicknameTextField_->hide();
    nameRow->addWidget(nicknameLabel_, 1);
    nameRow->addWidget(nicknameTextField_, 1);
    nameRow->addWidget(editButton_);
    // The constraint's constant is the row's height when not renaming. Each change of it
    // re-applies the row height.
    nicknameHeightConstraint_ = new LayoutConstraint(this);
    connect(nicknameHeightConstraint_, &LayoutConstraint::changed, this, [this] { applyNicknameRowHeight(); });
    layout->addWidget(nicknameRow_);

    addressLabel_ = style::makeValue(panel, 15, false);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));
    addressLabel_->setMaximumLines(3);
    layout->addWidget(addressLabel_);
    simulatedLabel_ = style::makeCaption(QString::fromLatin1(kSimulatedPositionNote), panel);
    simulatedLabel_->setObjectName(QStringLiteral("simulatedLabel"));
    simulatedLabel_->setWordWrap(true);
    simulatedLabel_->hide();
    layout->addWidget(simulatedLabel_);
    layout->addWidget(style::makeSeparator(panel));

    // The coordinate rows and their separator, in one widget so a small screen can set them aside
    // while the tutorial's bubble needs the room.
    coordinateArea_ = new QWidget(panel);
    auto* coordinateColumn = new QVBoxLayout(coordinateArea_);
    coordinateColumn->setContentsMargins(0, 0, 0, 0);
    coordinateColumn->setSpacing(layout->spacing());
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(7);
    auto addRow = [&](int row, const QString& caption, LocationLabel*& value, const char* name) {
        grid->addWidget(style::makeCaption(caption, coordinateArea_), row, 0);
        value = style::makeValue(coordinateArea_, 15, true);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
    };
    addRow(0, QStringLiteral("Latitude"), latitudeLabel_, "latitudeLabel");
    addRow(1, QStringLiteral("Longitude"), longitudeLabel_, "longitudeLabel");
    addRow(2, QStringLiteral("Elevation"), elevationLabel_, "elevationLabel");
    addRow(3, QStringLiteral("Time Zone"), timezoneLabel_, "timezoneLabel");
    // The time zone may take two lines, and the other values keep one line each.
    timezoneLabel_->setMaximumLines(2); // a long zone name wraps between words, never cut in one
    // Captions keep their natural width, and the values take the rest of the row.
    grid->setColumnStretch(1, 1);
    coordinateColumn->addLayout(grid);
    coordinateColumn->addWidget(style::makeSeparator(coordinateArea_));
    layout->addWidget(coordinateArea_);

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    gpsButton_ =
        makeActionButton(QStringLiteral("GPS"), kImageLocationArrowOff, &LocationPopupViewController::gpsButtonTapped);
    // The arrow is lit while the selected place follows the device, as the header's is.
    gpsButton_->setImage(AssetCatalog::icon(QString::fromLatin1(kImageLocationArrowOn)), Button::ControlState::Selected,
                         QSizeF(26, 26));
    searchButton_ =
        makeActionButton(QStringLiteral("Search"), kImageSearchWhite, &LocationPopupViewController::searchButtonTapped);
    openButton_ = makeActionButton(QStringLiteral("Open"), kImageSavedPlacesWhite,
                                   &LocationPopupViewController::openButtonTapped);
    saveButton_ =
        makeActionButton(QStringLiteral("Save"), kImageBookmarkWhite, &LocationPopupViewController::saveButtonTapped);
    enterButton_ = makeActionButton(QStringLiteral("Coordinates"), kImageCoordinatesWhite,
                                    &LocationPopupViewController::enterButtonTapped);
    notesButton_ =
        makeActionButton(QStringLiteral("Notes"), kImageNotesWhite, &LocationPopupViewController::notesButtonTapped);
    gpsButton_->setObjectName(QStringLiteral("gpsButton"));
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    openButton_->setObjectName(QStringLiteral("openButton"));
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    enterButton_->setObjectName(QStringLiteral("enterButton"));
    notesButton_->setObjectName(QStringLiteral("notesButton"));
    buttons->addWidget(gpsButton_, 0, 0);
    buttons->addWidget(searchButton_, 0, 1);
    buttons->addWidget(openButton_, 0, 2);
    buttons->addWidget(saveButton_, 1, 0);
    buttons->addWidget(enterButton_, 1, 1);
    buttons->addWidget(notesButton_, 1, 2);
    layout->addLayout(buttons);
    // Gives the nickname row its first height and visibility from the constraint before any place
    // is shown.
    applyNicknameRowHeight();
}

void LocationPopupViewController::applyNicknameRowHeight() {
    const int height = static_cast<int>(nicknameHeightConstraint_->constant());
    // Renaming raises the height to at least 34 points so the field fits, even when no nickname
    // has set the constant. With a constant of 0, renaming gives 34 and the row is shown, while
    // not renaming hides it.
    nicknameRow_->setFixedHeight(renaming_ ? std::max(height, kRenameRowHeight) : height);
    nicknameRow_->setVisible(renaming_ || height > 0);
    layoutContent();
}

void LocationPopupViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    // The manager's current selection is shown as soon as the view loads.
    setSelectedLocation(LocationScreenServices::locationManager().selectedLocation());
}

void LocationPopupViewController::viewDidAppear(bool animated) {
    TRPopupViewController::viewDidAppear(animated);
    // the place's name first (typing there renames it), so no key is lost
    if (editButton_->isVisible())
        editButton_->setFocus(Qt::OtherFocusReason);
    else
        KeyboardNavigation::focusFirstControl(this);
    handleWalkthrough();
}

void LocationPopupViewController::keyPressEvent(QKeyEvent* event) {
    // text typed with the name's control focused starts renaming with it, as in a file manager
    const QString text = event->text();
    // Shift is allowed, so capitals start a rename, but Ctrl, Alt and Meta combinations go on as
    // shortcuts. editButtonAction copies the old name into the field first, and setText then
    // replaces it, so the typed key begins a new name.
    if (!renaming_ && editButton_->isVisible() && editButton_->hasFocus() && !text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        editButtonAction();
        nicknameTextField_->setText(text);
        event->accept();
        return;
    }
    TRPopupViewController::keyPressEvent(event);
}

void LocationPopupViewController::handleWalkthrough() {
    if (!Walkthrough::isRunning())
        return;
    WalkthroughOverlay* overlay = Walkthrough::runningOverlay();
    if (!overlay)
        return;
    // The GPS tile is left uncovered by the overlay so the tutorial points at it.
    overlay->cutHoles({WalkthroughHole{gpsButton_, 5, 5, 5}});
    auto* walkthrough = qobject_cast<CustomWalkthroughView*>(overlay);
    if (!walkthrough)
        return;
    WalkthroughLabelView* bubble = walkthrough->helpLabel();
    // The words stay true where the position is made up.
    const bool simulated = selectedLocation() && selectedLocation()->isSimulated();
    bubble->setText(QString::fromUtf8(simulated ? kSimulatedWalkthroughText : kWalkthroughText));
    const double top = safeAreaInsets().top();
    QRectF frame(0, 0, kBubbleWidth, kBubbleHeight);
    // The bubble is centred across the overlay with its top edge 20 points below the top safe
    // inset. With an inset of 0 it spans 20 to 270.
    frame.moveCenter(QPointF(overlay->width() / 2.0, kBubbleHeight / 2.0 + top + 20));
    bubble->setGeometry(frame.toRect());
    bubble->raise();
    walkthrough->setSkipTutorialDelegate(this);
    // The panel moves below the bubble, so the place summary and the GPS button stay in view.
    tutorialPanelTop_ = mapFromGlobal(bubble->mapToGlobal(QPoint(0, bubble->height()))).y() + kTutorialGap;
    // The panel is placed with the new top first, so layoutForTutorial measures where it now ends.
    layoutContent();
    layoutForTutorial();
}

QRect LocationPopupViewController::contentRestFrame() const {
    QRect frame = TRPopupViewController::contentRestFrame();
    if (!tutorialPanelTop_)
        return frame;
    // The top only ever moves down. With a rest top of 200 and a tutorial top of 280 the panel
    // moves to 280, while a rest top of 300 stays put. moveTop keeps the height.
    const int top = std::max(frame.top(), *tutorialPanelTop_);
    frame.moveTop(top);
    return frame;
}

void LocationPopupViewController::layoutForTutorial() {
    if (!tutorialPanelTop_ || !contentView())
        return;
    // Where the whole panel does not fit below the bubble, the coordinate rows step aside.
    const QRect frame = contentRestFrame();
    // The isVisible test makes the rows step aside only once, and they come back only in
    // endTutorialLayout.
    if (frame.bottom() > height() - kTutorialGap && coordinateArea_->isVisible()) {
        coordinateArea_->hide();
        layoutContent();
    }
}

void LocationPopupViewController::endTutorialLayout() {
    tutorialPanelTop_.reset();
    coordinateArea_->show();
    layoutContent();
}

void LocationPopupViewController::skipTutorial() {
    // Every walkthrough flag is set before the walkthrough finishes, and then the panel's tutorial
    // top is dropped and the coordinate rows are shown again.
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    Walkthrough::finish();
    endTutorialLayout();
}

void LocationPopupViewController::setSelectedLocation(std::shared_ptr<TRLocation> location) {
    selectedPlace_.show(std::move(location));
}

void LocationPopupViewController::repopulateFieldsForCurrentLocation() {
    // With no place the fields keep whatever they showed before.
    if (!selectedLocation())
        return;
    const Location& fix = selectedLocation()->clLocation();
    latitudeLabel_->setText(degreesText(fix.latitude()));
    longitudeLabel_->setText(degreesText(fix.longitude()));
    // A simulated position has no measured elevation, and a fix without a vertical accuracy (typed
    // coordinates, a position without height) has none known.
    elevationLabel_->setText(
        selectedLocation()->isSimulated() || fix.verticalAccuracy() < 0
            ? QStringLiteral("---")
            : elevationText(fix.altitude(), LocationScreenServices::settingsManager().preferredUnitType() != 0));
    // When no address texts are available, the address and time zone keep their previous text.
    if (auto texts = locationPopupAddressTexts(*selectedLocation())) {
        addressLabel_->setText(texts->address);
        timezoneLabel_->setText(texts->timeZone);
    }
    const auto nickname = nonEmptyNickname(*selectedLocation());
    nicknameLabel_->setText(nickname.value_or(QString()));
    // With no nickname the row's constant is 0, so applyNicknameRowHeight hides the row unless a
    // rename is in progress.
    nicknameHeightConstraint_->setConstant(nickname ? kNicknameRowHeight : 0);
    // While renaming, the edit button stays hidden even if a refill arrives.
    editButton_->setHidden(!nickname || renaming_);
    refreshGpsButton();
    applyNicknameRowHeight();
}

void LocationPopupViewController::presentAlert(Alert alert) {
    presentViewController(new AlertController(std::move(alert)), true);
}

void LocationPopupViewController::gpsButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_GPS");
    LocationScreenServices::locationManager().setTrackUserLocation(true);
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRLocationWalkthroughCompleteKey(), true);
    // The callback is copied to a local before dismiss() and called after it, so it runs once the
    // popup has been dismissed.
    const auto callback = dismissCallback_;
    dismiss();
    if (callback)
        callback();
}

void LocationPopupViewController::searchButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_search");
    if (ViewController* search =
            storyboard()->instantiateViewControllerWithIdentifier(kSceneLocationSearchTableViewController))
        presentViewController(search, true);
}

void LocationPopupViewController::openButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_open");
    if (ViewController* list =
            storyboard()->instantiateViewControllerWithIdentifier(kSceneLoadLocationTableViewController))
        presentViewController(list, true);
}

void LocationPopupViewController::saveButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_save");
    // A place that is already saved gets a message instead of a second save screen.
    if (selectedLocation() && selectedLocation()->isSaved()) {
        Alert alert;
        alert.message = kLocationAlreadySavedMessage;
        alert.addAction("Okay", AlertActionStyle::Cancel);
        presentAlert(std::move(alert));
        return;
    }
    // When the scene cannot be made, the tap does nothing.
    auto* save = storyboard()->instantiate<SaveLocationViewController>(kSceneSaveLocationViewController);
    if (!save)
        return;
    save->setLocation(selectedLocation());
    save->presentFromViewController(this, true);
}

void LocationPopupViewController::enterButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_enter");
    if (auto* entry = storyboard()->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController))
        entry->presentFromViewController(this, true);
}

void LocationPopupViewController::notesButtonTapped() {
    TRAnalytics::logEvent("Location_popup_tapped_notes");
    if (selectedLocation() && selectedLocation()->isSaved()) {
        auto* notes = storyboard()->instantiate<NotesViewController>(kSceneNotesViewController);
        if (!notes)
            return;
        notes->setLocation(selectedLocation());
        notes->presentFromViewController(this, true);
        return;
    }
    // The alert may be answered after the popup is gone, so the Save action checks this pointer
    // first.
    QPointer<LocationPopupViewController> self(this);
    Alert alert;
    alert.message = kNotesNeedSavedLocationMessage;
    alert.addAction("Cancel", AlertActionStyle::Cancel);
    alert.addAction("Save", AlertActionStyle::Default, [self] {
        if (self)
            self->saveButtonTapped();
    });
    // Index 1 is the Save action, the second one added.
    alert.preferredActionIndex = 1;
    presentAlert(std::move(alert));
}

void LocationPopupViewController::editButtonAction() {
    // The flag is set first so that applyNicknameRowHeight gives the row room for the field.
    renaming_ = true;
    nicknameLabel_->hide();
    editButton_->hide();
    nicknameTextField_->setText(nicknameLabel_->text());
    nicknameTextField_->show();
    applyNicknameRowHeight();
    nicknameTextField_->becomeFirstResponder();
}

bool LocationPopupViewController::textFieldShouldReturn(TextField* field) {
    // Return only takes focus away from the field, and the rename is finished where editing ends.
    field->resignFirstResponder();
    return false;
}

void LocationPopupViewController::textFieldDidEndEditing(TextField* field) {
    // The base class handles the end of editing first, and only the nickname field is taken
    // further here.
    TRPopupViewController::textFieldDidEndEditing(field);
    if (field != nicknameTextField_)
        return;
    renaming_ = false;
    const QString text = nicknameTextField_->text();
    nicknameTextField_->hide();
    nicknameLabel_->show();
    editButton_->show();
    // An empty field leaves the nickname as it was, and the field is still closed.
    if (!text.isEmpty() && selectedLocation()) {
        TRAnalytics::logEvent("User_edited_nickname_of_a_saved_location");
        const std::optional<std::string> before = selectedLocation()->nickname();
        const bool wasSaved = selectedLocation()->isSaved();
        selectedLocation()->setNickname(text.toStdString());
        // Only a place that is still saved is written again; renaming never creates a file. A name
        // the store could not keep (it has said why) is not shown as the place's.
        if (!LocationScreenServices::rewriteSavedPlace(selectedLocation()) && wasSaved &&
            selectedLocation()->isSaved()) {
            // With a failed write the earlier name comes back, or an empty one when there was
            // none. A saved "Cabin" renamed "Lake" whose write fails is "Cabin" again.
            if (before)
                selectedLocation()->setNickname(*before);
            else
                selectedLocation()->setNickname(std::string());
        }
    }
    // The refill shows the place's nickname as it now stands, so a name that was put back is what
    // appears.
    repopulateFieldsForCurrentLocation();
}

} // namespace tarvo
