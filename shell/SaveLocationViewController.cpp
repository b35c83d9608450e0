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
    if (!copy) {
        dismiss();
        return;
    }
    // A blank name is no name: the saved place is then called after its town (or coordinates)
    // when it is read back, instead of showing an empty title.
    const QString text = nicknameField_->text();
    const bool named = !text.trimmed().isEmpty();
    TRLocationPersistenceManager& store = LocationScreenServices::persistenceManager();
    std::shared_ptr<TRLocation> saved;
    if (LocationScreenServices::hasSavedFile(*copy)) {
        // The coordinate is saved already: it is the same place, and a name typed renames it (its
        // notes stay). Nothing is selected that the store does not hold.
        saved = TRLocationPersistenceManager::readSavedLocation(store.urlForLocation(*copy));
        if (saved && named) {
            saved->setNickname(text.toStdString());
            if (!store.persistLocation(saved, /*overwritingExistingFile=*/true))
                return; // the store has said where and why; the typed name stays here
        }
        if (saved)
            saved->setIsSaved(true);
    } else {
        if (named)
            copy->setNickname(text.toStdString());
        // The store never replaces another place's file.
        if (store.persistLocation(copy, /*overwritingExistingFile=*/false))
            saved = copy;
    }
    if (!saved)
        return; // not saved (the store has said why): the place stays as it was, the name typed here
    LocationScreenServices::locationManager().setSelectedLocation(saved);
    dismiss();
}

void SaveLocationViewController::cancelButtonPressed() { dismiss(); }

bool SaveLocationViewController::textFieldShouldReturn(TextField* field) {
    if (field == nicknameField_)
        saveButtonPressed();
    return false;
}

} // namespace tarvo
