#include "shell/SaveLocationViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRLocationPersistenceManager.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneSaveLocationViewController, SaveLocationViewController);

SaveLocationViewController::SaveLocationViewController(QWidget* parent) : TRPopupViewController(parent) {
    namespace style = locationpopupstyle;
    setObjectName(QStringLiteral("SaveLocationViewController"));
    QWidget* panel = contentView();
    QVBoxLayout* layout = style::makeFormColumn(panel);
    layout->addWidget(style::makeTitle(QStringLiteral("Save Location"), panel));
    nicknameField_ = style::makeTextField(QStringLiteral("Nickname"), panel);
    nicknameField_->setObjectName(QStringLiteral("nicknameField"));
    nicknameField_->setDelegate(this);
    layout->addWidget(nicknameField_);
    const style::ActionRow row =
        style::makeCancelConfirmRow(QStringLiteral("Save"), QStringLiteral("saveButton"), panel);
    cancelButton_ = row.cancel;
    saveButton_ = row.confirm;
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonPressed(); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveButtonPressed(); });
    layout->addSpacing(4);
    layout->addLayout(row.layout);
}

SaveLocationViewController::~SaveLocationViewController() = default;

void SaveLocationViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    nicknameField_->setInputAccessoryView(doneAccessoryToolbar());
}

void SaveLocationViewController::viewDidAppear(bool animated) {
    TRPopupViewController::viewDidAppear(animated);
    nicknameField_->becomeFirstResponder();
}

void SaveLocationViewController::saveButtonPressed() {
    TRAnalytics::logEvent("User_saved_location");
    std::shared_ptr<TRLocation> copy = location_ ? location_->copy() : nullptr;
    if (copy) {
        // A blank name is no name: the saved place is then called after its town (or coordinates)
        // when it is read back, instead of showing an empty title.
        const QString text = nicknameField_->text();
        if (!text.trimmed().isEmpty())
            copy->setNickname(text.toStdString());
        // The store never replaces another place's file; whatever it answers, the copy is selected.
        LocationScreenServices::persistenceManager().persistLocation(copy, /*overwritingExistingFile=*/false);
        LocationScreenServices::locationManager().setSelectedLocation(copy);
    }
    dismiss();
}

void SaveLocationViewController::cancelButtonPressed() { dismiss(); }

bool SaveLocationViewController::textFieldShouldReturn(TextField* field) {
    if (field == nicknameField_)
        saveButtonPressed();
    return false;
}

} // namespace tarvo
