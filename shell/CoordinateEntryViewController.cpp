/*
 * Builds the coordinate popup's form and checks the two typed fields when Go or Return is used. On
 * success it turns location tracking off and makes the typed point the selected place before
 * closing. Each keystroke passes through textFieldShouldChangeText, which asks
 * coordinateFieldRefusal whether the edit is allowed and reports a refusal in the hint label.
 * goButtonPressed parses latitude against 90 and longitude against 180, and stops with an alert at
 * the first one that fails.
 */
#include "shell/CoordinateEntryViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/AlertPresenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "shell/LocationTexts.h"
#include "shell/TRDesignableButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

// Registers the class under the main storyboard's coordinate entry scene, so the storyboard can
// create it by that identifier.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneCoordinateEntryViewController, CoordinateEntryViewController);

CoordinateEntryViewController::CoordinateEntryViewController(QWidget* parent) : TRPopupViewController(parent) {
    namespace style = locationpopupstyle;
    setObjectName(QStringLiteral("CoordinateEntryViewController"));
    QWidget* panel = contentView();
    QVBoxLayout* layout = style::makeFormColumn(panel);
    layout->addWidget(style::makeTitle(QStringLiteral("Enter Coordinates"), panel));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    latitudeField_ = style::makeTextField(QStringLiteral("e.g. 48.8566"), panel);
    latitudeField_->setObjectName(QStringLiteral("latitudeField"));
    longitudeField_ = style::makeTextField(QStringLiteral("e.g. 2.3522"), panel);
    longitudeField_->setObjectName(QStringLiteral("longitudeField"));
    // Both fields report to this controller, so keystroke checks and Return reach the methods
    // below. The hint asks for a numeric keyboard.
    for (TextField* field : {latitudeField_, longitudeField_}) {
        field->setDelegate(this);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    grid->addWidget(style::makeCaption(QStringLiteral("Latitude"), panel), 0, 0);
    grid->addWidget(latitudeField_, 0, 1);
    grid->addWidget(style::makeCaption(QStringLiteral("Longitude"), panel), 1, 0);
    grid->addWidget(longitudeField_, 1, 1);
    // Column 1 takes the spare width, so the fields grow and the captions keep their size.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    hintLabel_ = style::makeCaption(QString::fromLatin1(kCoordinateHint), panel);
    hintLabel_->setObjectName(QStringLiteral("hintLabel"));
    hintLabel_->setAlignment(Qt::AlignCenter);
    hintLabel_->setWordWrap(true);
    layout->addWidget(hintLabel_);

    const style::ActionRow row = style::makeCancelConfirmRow(QStringLiteral("Go"), QStringLiteral("goButton"), panel);
    cancelButton_ = row.cancel;
    goButton_ = row.confirm;
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonPressed(); });
    connect(goButton_, &QAbstractButton::clicked, this, [this] { goButtonPressed(); });
    layout->addLayout(row.layout);
}

CoordinateEntryViewController::~CoordinateEntryViewController() = default;

void CoordinateEntryViewController::viewDidAppear(bool animated) {
    TRPopupViewController::viewDidAppear(animated);
    // Focus goes to latitude only once the popup is shown, so typing can begin at once.
    latitudeField_->becomeFirstResponder();
}

void CoordinateEntryViewController::refuse(const char* message) {
    Alert alert;
    alert.message = message;
    alert.addAction("Okay", AlertActionStyle::Cancel);
    // The alert opens over the popup, which stays open so the field can be corrected.
    presentViewController(new AlertController(std::move(alert)), true);
}

void CoordinateEntryViewController::goButtonPressed() {
    // Text that is not a number ("-", ".", "--5") or lies outside the globe is refused like an
    // empty field; it never becomes a place.
    const auto latitude = parseCoordinateField(latitudeField_->text(), 90.0);
    // Latitude is checked first, so when both fields are bad only the latitude message appears.
    if (!latitude) {
        refuse(kInvalidLatitudeMessage);
        return;
    }
    const auto longitude = parseCoordinateField(longitudeField_->text(), 180.0);
    if (!longitude) {
        refuse(kInvalidLongitudeMessage);
        return;
    }
    TRAnalytics::logEvent("User_manually_entered_location");
    TRLocationManager& manager = LocationScreenServices::locationManager();
    // Tracking is turned off before the place is built. If building the location fails, the popup
    // still closes and the earlier selection stays.
    manager.setTrackUserLocation(false);
    if (auto place = TRLocation::initWithCLLocation(Location(*latitude, *longitude)))
        manager.setSelectedLocation(place);
    dismiss();
}

void CoordinateEntryViewController::cancelButtonPressed() { dismiss(); }

// Return in either field is Go: what was typed becomes the place (or Go says what is missing).
bool CoordinateEntryViewController::textFieldShouldReturn(TextField*) {
    goButtonPressed();
    // Returns false because goButtonPressed has already handled the key.
    return false;
}

bool CoordinateEntryViewController::textFieldShouldChangeText(TextField* field, const QString& oldText,
                                                              const QString& newText) {
    // A refused key is said at its field, with why, and the note stays while typing goes on, so
    // "12a" or a second decimal point is never read as "12" unnoticed. An emptied field starts over.
    const std::optional<QString> refusal = coordinateFieldRefusal(oldText, newText);
    // The name comes from the field pointer; any field that is not the latitude one is labelled
    // Longitude.
    const QString fieldName = field == latitudeField_ ? QStringLiteral("Latitude") : QStringLiteral("Longitude");
    // A note is reset to the hint only when this field was emptied and the note names it. For
    // example, emptying Longitude leaves a Latitude note in place.
    if (refusal)
        hintLabel_->setText(fieldName + QStringLiteral(": ") + *refusal);
    else if (newText.isEmpty() && hintLabel_->text().startsWith(fieldName))
        hintLabel_->setText(QString::fromLatin1(kCoordinateHint));
    // A refused edit returns false, so the field keeps oldText.
    return !refusal;
}

} // namespace tarvo
