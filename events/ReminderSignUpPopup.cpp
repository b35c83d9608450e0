/*
 * Holds what the two reminder popups share: the header rows, the "Alert me" row, the footer with
 * Cancel and Save, loading the stored preference, the permission check and dismissal. A subclass
 * builds its panel by calling buildHeader, then addAlertMeRow, then addFooter. That order matters,
 * because addFooter connects the switch that buildHeader stores. On loading, showStoredPreference
 * reads the manager and showStoredEnabledState sets the switch, then calls the subclass's
 * enableSwitchToggled. The subclass can end its handling through finishEnableSwitchToggled.
 * Dismissal runs only once and calls the opener's callback after the base dismissal.
 */
#include "events/ReminderSignUpPopup.h"

#include "events/ReminderPopupParts.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TextField.h"
#include "shell/LocationPopupStyle.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

ReminderSignUpPopup::ReminderSignUpPopup(QWidget* parent) : TRPopupViewController(parent) {}

ReminderSignUpPopup::~ReminderSignUpPopup() = default;

QVBoxLayout* ReminderSignUpPopup::buildHeader() {
    // makeHeader parents every widget to the content view; the pointers are copied into members
    // for the accessors and the toggle handling.
    const reminderpopup::Header header = reminderpopup::makeHeader(contentView());
    alertTypeLabel_ = header.alertTypeLabel;
    alertEnabledSwitch_ = header.enabledSwitch;
    enabledLabel_ = header.enabledLabel;
    nameLabel_ = header.nameLabel;
    nameTextField_ = header.nameTextField;
    // The popup is the name field's delegate, as it also is for each number field added later.
    nameTextField_->setDelegate(this);
    return header.layout;
}

ReminderSignUpPopup::AlertMeRow ReminderSignUpPopup::addAlertMeRow(QVBoxLayout* layout, const QString& defaultText,
                                                                   const QString& fieldName, const QString& unitText,
                                                                   const QString& unitName) {
    namespace popup = reminderpopup;
    QWidget* panel = contentView();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // alertMeLabel_ is a single member and setCommonRowsEnabledLook colours it, so each popup adds
    // one "Alert me" row.
    alertMeLabel_ = popup::makeFormLabel(QStringLiteral("Alert me"), panel);
    alertMeLabel_->setObjectName(QStringLiteral("alertMeLabel"));
    AlertMeRow made;
    made.field = popup::makeNumberField(defaultText, panel);
    made.field->setObjectName(fieldName);
    made.field->setDelegate(this);
    made.unitLabel = popup::makeFormLabel(unitText, panel);
    made.unitLabel->setObjectName(unitName);
    row->addWidget(alertMeLabel_);
    row->addWidget(made.field);
    row->addWidget(made.unitLabel, 1);
    layout->addLayout(row);
    // the field's limits, seen before they are met
    made.limitLabel = popup::makeFormLabel(QString::fromLatin1(popup::kNumberFieldLimitText), panel);
    // The limit label's object name comes from the field's name, e.g. "minutesField" gives
    // "minutesFieldLimits".
    made.limitLabel->setObjectName(fieldName + QStringLiteral("Limits"));
    made.limitLabel->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 12));
    // The limit line stays grey whatever the switch's state; it only tells the range.
    reminderpopup::setLabelEnabledLook(made.limitLabel, false);
    layout->addWidget(made.limitLabel);
    return made;
}

void ReminderSignUpPopup::addFooter(QVBoxLayout* layout) {
    QWidget* panel = contentView();
    noLocationLabel_ = reminderpopup::makeNoLocationLabel(panel);
    layout->addWidget(noLocationLabel_);

    const locationpopupstyle::ActionRow row =
        locationpopupstyle::makeCancelConfirmRow(QStringLiteral("Save"), QStringLiteral("saveButton"), panel);
    cancelButton_ = row.cancel;
    saveButton_ = row.confirm;
    // Each connection has the popup as its context, so it drops when the popup is destroyed.
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonAction(); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveButtonAction(); });
    // Only user toggles come through this signal; showStoredEnabledState and
    // handleDeniedNotificationAuthorization set the switch themselves and then call
    // enableSwitchToggled directly.
    connect(alertEnabledSwitch_, &Switch::toggledByUser, this, [this] { enableSwitchToggled(alertEnabledSwitch_); });
    layout->addSpacing(6);
    layout->addLayout(row.layout);
}

std::optional<TRNotificationPreference> ReminderSignUpPopup::showStoredPreference() {
    alertTypeLabel_->setText(
        QString::fromStdString(TRUserNotificationsManager::displayNameForNotificationType(notificationType_)));
    std::optional<TRNotificationPreference> preference =
        TRUserNotificationsManager::sharedInstance().userPreferenceForNotificationType(notificationType_);
    if (preference)
        nameTextField_->setText(QString::fromStdString(preference->nickname.value_or(std::string())));
    return preference;
}

void ReminderSignUpPopup::showStoredEnabledState(const std::optional<TRNotificationPreference>& preference) {
    // No stored preference leaves the switch off.
    alertEnabledSwitch_->setOn(preference && preference->enabled);
    enableSwitchToggled(alertEnabledSwitch_);
}

void ReminderSignUpPopup::setCommonRowsEnabledLook(bool on) {
    for (QLabel* label : {nameLabel_, alertMeLabel_})
        reminderpopup::setLabelEnabledLook(label, on);
    reminderpopup::setFieldEnabledLook(nameTextField_, on);
}

void ReminderSignUpPopup::finishEnableSwitchToggled(bool on) {
    namespace popup = reminderpopup;
    enabledLabel_->setText(on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    popup::updateNoLocationLabel(noLocationLabel_, on);
    // Activating the layout recomputes sizes now, so layoutContent sees the notice's new
    // visibility instead of the old size.
    contentView()->layout()->activate();
    layoutContent(); // the panel fits the notice shown or hidden
    if (on)
        popup::checkNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void ReminderSignUpPopup::cancelButtonAction() { dismiss(); }

void ReminderSignUpPopup::dismiss() {
    // The flag makes a second dismissal, for example Cancel followed by another close, do nothing,
    // so the callback runs at most once.
    if (dismissed_)
        return;
    dismissed_ = true;
    // The callback is copied before the base dismissal, so calling it afterwards does not read the
    // member once the popup has been dismissed.
    const std::function<void()> callback = dismissCallback_;
    TRPopupViewController::dismiss();
    if (callback)
        callback();
}

void ReminderSignUpPopup::requestNotificationAuthorization() {
    reminderpopup::requestNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void ReminderSignUpPopup::handleDeniedNotificationAuthorization() {
    // The switch is turned off and handled like a toggle before the alert appears, so the popup
    // already shows the reminder as disabled behind it.
    alertEnabledSwitch_->setOn(false);
    enableSwitchToggled(alertEnabledSwitch_);
    AlertPresenter::shared().present(reminderpopup::notificationsDisabledAlert());
}

void ReminderSignUpPopup::goToSettings() { ApplicationLinks::openSettings(); }

} // namespace tarvo
