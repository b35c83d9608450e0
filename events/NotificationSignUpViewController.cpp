#include "events/NotificationSignUpViewController.h"

#include "events/ReminderPopupParts.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "shell/LocationPopupStyle.h"
#include "shell/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNotificationSignUpViewController, NotificationSignUpViewController);

namespace {
constexpr const char* kDayTitles[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr const char* kDayNames[7] = {"sundayButton", "mondayButton", "tuesdayButton", "wednesdayButton",
                                      "thursdayButton", "fridayButton", "saturdayButton"};
} // namespace

NotificationSignUpViewController::NotificationSignUpViewController(QWidget* parent) : TRPopupViewController(parent) {
    namespace popup = reminderpopup;
    setObjectName(QStringLiteral("NotificationSignUpViewController"));
    QWidget* panel = contentView();
    const popup::Header header = popup::makeHeader(panel);
    QVBoxLayout* layout = header.layout;
    alertTypeLabel_ = header.alertTypeLabel;
    alertEnabledSwitch_ = header.enabledSwitch;
    enabledLabel_ = header.enabledLabel;
    nameLabel_ = header.nameLabel;
    nameTextField_ = header.nameTextField;
    nameTextField_->setDelegate(this);

    auto* minutesRow = new QHBoxLayout;
    minutesRow->setSpacing(10);
    alertMeLabel_ = popup::makeFormLabel(QStringLiteral("Alert me"), panel);
    alertMeLabel_->setObjectName(QStringLiteral("alertMeLabel"));
    minutesBeforeTextField_ = popup::makeNumberField(QStringLiteral("15"), panel);
    minutesBeforeTextField_->setObjectName(QStringLiteral("minutesBeforeTextField"));
    minutesBeforeTextField_->setDelegate(this);
    minutesBeforeLabel_ = popup::makeFormLabel(QStringLiteral("minutes before"), panel);
    minutesBeforeLabel_->setObjectName(QStringLiteral("minutesBeforeLabel"));
    minutesRow->addWidget(alertMeLabel_);
    minutesRow->addWidget(minutesBeforeTextField_);
    minutesRow->addWidget(minutesBeforeLabel_, 1);
    layout->addLayout(minutesRow);

    everyLabel_ = popup::makeFormLabel(QStringLiteral("every"), panel);
    everyLabel_->setObjectName(QStringLiteral("everyLabel"));
    layout->addWidget(everyLabel_);
    auto* daysRow = new QHBoxLayout;
    daysRow->setSpacing(6);
    for (int i = 0; i < 7; ++i) {
        auto* button = new TRDesignableButton(QString::fromLatin1(kDayTitles[i]), panel);
        button->setObjectName(QString::fromLatin1(kDayNames[i]));
        button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 14));
        button->setTitleColor(Qt::white);
        button->setTitleColor(colorWithHex(TRPalette::kMoon), Button::ControlState::Disabled);
        button->setCornerRadius(18);
        button->setBorderWidth(1.5);
        button->setBorderColor(colorWithHex(TRPalette::kMoon));
        button->setBackgroundColor(colorWithHex(TRPalette::kNavy));
        button->setFixedSize(36, 36);
        connect(button, &QAbstractButton::clicked, this, [this, button] { dayButtonTapped(button); });
        dayButtons_[std::size_t(i)] = button;
        daysRow->addWidget(button);
    }
    layout->addLayout(daysRow);

    noLocationLabel_ = popup::makeNoLocationLabel(panel);
    layout->addWidget(noLocationLabel_);

    const locationpopupstyle::ActionRow row =
        locationpopupstyle::makeCancelConfirmRow(QStringLiteral("Save"), QStringLiteral("saveButton"), panel);
    cancelButton_ = row.cancel;
    saveButton_ = row.confirm;
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonAction(); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveButtonAction(); });
    connect(alertEnabledSwitch_, &Switch::toggledByUser, this, [this] { enableSwitchToggled(alertEnabledSwitch_); });
    layout->addSpacing(6);
    layout->addLayout(row.layout);
}

NotificationSignUpViewController::~NotificationSignUpViewController() = default;

void NotificationSignUpViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    TRUserNotificationsManager& engine = TRUserNotificationsManager::sharedInstance();
    alertTypeLabel_->setText(QString::fromStdString(TRUserNotificationsManager::displayNameForNotificationType(notificationType_)));
    const std::optional<TRNotificationPreference> preference = engine.userPreferenceForNotificationType(notificationType_);
    if (preference) {
        nameTextField_->setText(QString::fromStdString(preference->nickname.value_or(std::string())));
        if (preference->minutesBefore != 0) minutesBeforeTextField_->setText(QString::number(preference->minutesBefore));
        for (int day = 1; day <= 7; ++day)
            if (preference->weekdayFlag(day)) dayButtonTapped(dayButtons_[std::size_t(day - 1)]);
    }
    alertEnabledSwitch_->setOn(preference && preference->enabled);
    enableSwitchToggled(alertEnabledSwitch_);
    minutesBeforeTextField_->setInputAccessoryView(doneAccessoryToolbar());
    nameTextField_->setInputAccessoryView(doneAccessoryToolbar());
}

void NotificationSignUpViewController::textFieldDone() {
    nameTextField_->clearFocus();
    minutesBeforeTextField_->clearFocus();
}

void NotificationSignUpViewController::dayButtonTapped(TRDesignableButton* button) {
    if (!button) return;
    button->setSelected(!button->isSelected());
    if (button->isSelected()) {
        button->setBorderColor(Qt::white);
        button->setBackgroundColor(colorWithHex(0x1F3B58));
    } else {
        button->setBorderColor(colorWithHex(0xBEBEBE));
        button->setBackgroundColor(colorWithHex(0x0F1C2C));
    }
}

void NotificationSignUpViewController::enableSwitchToggled(Switch* control) {
    namespace popup = reminderpopup;
    const bool on = control && control->isOn();
    for (QLabel* label : {nameLabel_, alertMeLabel_, minutesBeforeLabel_, everyLabel_}) popup::setLabelEnabledLook(label, on);
    popup::setFieldEnabledLook(nameTextField_, on);
    popup::setFieldEnabledLook(minutesBeforeTextField_, on);
    enabledLabel_->setText(on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    for (TRDesignableButton* button : dayButtons_) button->setEnabled(on);
    popup::updateNoLocationLabel(noLocationLabel_, on);
    contentView()->layout()->activate();
    layoutContent(); // the panel fits the notice shown or hidden
    if (on) popup::checkNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void NotificationSignUpViewController::saveButtonAction() {
    bool anyDay = false;
    for (TRDesignableButton* button : dayButtons_) anyDay = anyDay || button->isSelected();
    if (alertEnabledSwitch_->isOn() && !anyDay) {
        const std::string type = alertTypeLabel_->text().toStdString();
        Alert alert;
        alert.title = "No Days Selected";
        alert.message = type + " notifications are enabled, but you have not selected any days of the week on which to "
                               "receive them. You will not receive any " +
                        type + " notifications if you keep these settings.\n\nSave anyway?";
        alert.addAction("Cancel", AlertActionStyle::Cancel);
        QPointer<NotificationSignUpViewController> guard(this);
        alert.addAction("Save", AlertActionStyle::Default, [guard] {
            if (guard) guard->confirmSave();
        });
        AlertPresenter::shared().present(std::move(alert));
        return;
    }
    save();
}

void NotificationSignUpViewController::confirmSave() { save(); }

void NotificationSignUpViewController::save() {
    TRNotificationPreference preference;
    preference.enabled = alertEnabledSwitch_->isOn();
    preference.nickname = nameTextField_->text().toStdString();
    preference.minutesBefore = reminderpopup::integerFromText(minutesBeforeTextField_->text());
    for (int day = 1; day <= 7; ++day) preference.setWeekdayFlag(day, dayButtons_[std::size_t(day - 1)]->isSelected());
    TRUserNotificationsManager::sharedInstance().setUserPreference(preference, notificationType_);
    dismiss();
}

void NotificationSignUpViewController::cancelButtonAction() { dismiss(); }

void NotificationSignUpViewController::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    const std::function<void()> callback = dismissCallback_;
    TRPopupViewController::dismiss();
    if (callback) callback();
}

void NotificationSignUpViewController::requestNotificationAuthorization() {
    reminderpopup::requestNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void NotificationSignUpViewController::handleDeniedNotificationAuthorization() {
    alertEnabledSwitch_->setOn(false);
    enableSwitchToggled(alertEnabledSwitch_);
    AlertPresenter::shared().present(reminderpopup::notificationsDisabledAlert());
}

void NotificationSignUpViewController::goToSettings() { ApplicationLinks::openSettings(); }

} // namespace tarvo
