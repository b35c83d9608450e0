#include "events/NonDailyNotificationSignUpViewController.h"

#include "events/ReminderPopupParts.h"
#include "events/TimeOfDayPicker.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/Calendar.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationPopupStyle.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNonDailyNotificationSignUpViewController,
                     NonDailyNotificationSignUpViewController);

namespace {

// Today at `hour`:`minute` in a calendar of the process default zone.
Instant todayAt(int hour, int minute) {
    const Calendar calendar;
    DateComponents c = calendar.components(Instant::now());
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return calendar.dateFromComponents(c);
}

QString timeText(Instant at) {
    return QString::fromStdString(TRDateFormatterProvider::preferredTimeFormatter()->stringFromDate(at));
}

} // namespace

// The time field opens the picker instead of a keyboard.
class NonDailyNotificationSignUpViewController::TimeFieldDelegate : public TextFieldDelegate {
public:
    explicit TimeFieldDelegate(NonDailyNotificationSignUpViewController* popup) : popup_(popup) {}
    void textFieldDidBeginEditing(TextField* field) override {
        popup_->setTimePickerShown(true);
        popup_->textFieldDidBeginEditing(field);
    }
    void textFieldDidEndEditing(TextField* field) override { popup_->textFieldDidEndEditing(field); }

private:
    NonDailyNotificationSignUpViewController* popup_;
};

NonDailyNotificationSignUpViewController::NonDailyNotificationSignUpViewController(QWidget* parent)
    : TRPopupViewController(parent) {
    namespace popup = reminderpopup;
    setObjectName(QStringLiteral("NonDailyNotificationSignUpViewController"));
    QWidget* panel = contentView();
    const popup::Header header = popup::makeHeader(panel);
    QVBoxLayout* layout = header.layout;
    alertTypeLabel_ = header.alertTypeLabel;
    alertEnabledSwitch_ = header.enabledSwitch;
    enabledLabel_ = header.enabledLabel;
    nameLabel_ = header.nameLabel;
    nameTextField_ = header.nameTextField;
    nameTextField_->setDelegate(this);

    auto* daysRow = new QHBoxLayout;
    daysRow->setSpacing(10);
    layout->setSpacing(12);
    alertMeLabel_ = popup::makeFormLabel(QStringLiteral("Alert me"), panel);
    alertMeLabel_->setObjectName(QStringLiteral("alertMeLabel"));
    daysBeforeTextField_ = popup::makeNumberField(QStringLiteral("1"), panel);
    daysBeforeTextField_->setObjectName(QStringLiteral("daysBeforeTextField"));
    daysBeforeTextField_->setDelegate(this);
    daysBeforeLabel_ = popup::makeFormLabel(QStringLiteral("days before"), panel);
    daysBeforeLabel_->setObjectName(QStringLiteral("daysBeforeLabel"));
    daysRow->addWidget(alertMeLabel_);
    daysRow->addWidget(daysBeforeTextField_);
    daysRow->addWidget(daysBeforeLabel_, 1);
    layout->addLayout(daysRow);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(10);
    atLabel_ = popup::makeFormLabel(QStringLiteral("at"), panel);
    atLabel_->setObjectName(QStringLiteral("atLabel"));
    timeOfDayTextField_ = locationpopupstyle::makeTextField(QString(), panel);
    timeOfDayTextField_->setObjectName(QStringLiteral("timeOfDayTextField"));
    timeOfDayTextField_->setReadOnly(true);
    timeOfDayTextField_->setAlignment(Qt::AlignCenter);
    timeOfDayTextField_->setFixedWidth(110);
    timeRow->addWidget(atLabel_);
    timeRow->addWidget(timeOfDayTextField_);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);

    datePicker_ = new TimeOfDayPicker(panel);
    datePicker_->hide();
    layout->addWidget(datePicker_);
    timeFieldDelegate_ = std::make_unique<TimeFieldDelegate>(this);
    timeOfDayTextField_->setDelegate(timeFieldDelegate_.get());

    noLocationLabel_ = popup::makeNoLocationLabel(panel);
    layout->addWidget(noLocationLabel_);

    const locationpopupstyle::ActionRow row =
        locationpopupstyle::makeCancelConfirmRow(QStringLiteral("Save"), QStringLiteral("saveButton"), panel);
    cancelButton_ = row.cancel;
    saveButton_ = row.confirm;
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonAction(); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveButtonAction(); });
    connect(alertEnabledSwitch_, &Switch::toggledByUser, this, [this] { enableSwitchToggled(alertEnabledSwitch_); });
    connect(datePicker_, &TimeOfDayPicker::valueChanged, this, [this] { datePickerValueChanged(); });
    layout->addSpacing(6);
    layout->addLayout(row.layout);
}

NonDailyNotificationSignUpViewController::~NonDailyNotificationSignUpViewController() {
    // The field must not call a delegate that is gone.
    timeOfDayTextField_->setDelegate(nullptr);
}

void NonDailyNotificationSignUpViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    TRUserNotificationsManager& engine = TRUserNotificationsManager::sharedInstance();
    alertTypeLabel_->setText(QString::fromStdString(TRUserNotificationsManager::displayNameForNotificationType(notificationType_)));
    const std::optional<TRNotificationPreference> preference = engine.userPreferenceForNotificationType(notificationType_);
    if (preference) {
        nameTextField_->setText(QString::fromStdString(preference->nickname.value_or(std::string())));
        if (preference->daysBefore != 0) daysBeforeTextField_->setText(QString::number(preference->daysBefore));
    }
    alertEnabledSwitch_->setOn(preference && preference->enabled);
    enableSwitchToggled(alertEnabledSwitch_);

    for (TextField* field : {timeOfDayTextField_, daysBeforeTextField_, nameTextField_})
        field->setInputAccessoryView(doneAccessoryToolbar());

    const std::optional<TRTimeOfDay> time = preference ? preference->timeOfDay : std::nullopt;
    selectedTime_ = time ? todayAt(time->hour, time->minute) : todayAt(12, 0);
    timeOfDayTextField_->setText(timeText(selectedTime_));
    datePicker_->setUses24HourTime(TRSettingsManager::sharedInstance().uses24HourTime());
    datePicker_->setDate(selectedTime_);
}

void NonDailyNotificationSignUpViewController::textFieldDone() {
    nameTextField_->clearFocus();
    daysBeforeTextField_->clearFocus();
    timeOfDayTextField_->clearFocus();
    setTimePickerShown(false);
}

void NonDailyNotificationSignUpViewController::setTimePickerShown(bool shown) {
    if (datePicker_->isVisibleTo(contentView()) == shown) return;
    datePicker_->setVisible(shown);
    // The panel grows or shrinks around the picker.
    contentView()->layout()->activate();
    layoutContent();
}

void NonDailyNotificationSignUpViewController::datePickerValueChanged() {
    selectedTime_ = datePicker_->date();
    timeOfDayTextField_->setText(timeText(selectedTime_));
}

void NonDailyNotificationSignUpViewController::enableSwitchToggled(Switch* control) {
    namespace popup = reminderpopup;
    const bool on = control && control->isOn();
    for (QLabel* label : {nameLabel_, alertMeLabel_, daysBeforeLabel_, atLabel_}) popup::setLabelEnabledLook(label, on);
    for (TextField* field : {nameTextField_, daysBeforeTextField_, timeOfDayTextField_}) popup::setFieldEnabledLook(field, on);
    if (!on) setTimePickerShown(false);
    enabledLabel_->setText(on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    popup::updateNoLocationLabel(noLocationLabel_, on);
    contentView()->layout()->activate();
    layoutContent(); // the panel fits the notice shown or hidden
    if (on) popup::checkNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void NonDailyNotificationSignUpViewController::saveButtonAction() {
    TRNotificationPreference preference;
    preference.enabled = alertEnabledSwitch_->isOn();
    preference.nickname = nameTextField_->text().toStdString();
    preference.daysBefore = reminderpopup::integerFromText(daysBeforeTextField_->text());
    if (selectedTime_.isValid()) {
        const DateComponents c = Calendar().components(selectedTime_);
        preference.timeOfDay = TRTimeOfDay{c.hour, c.minute};
    } else {
        preference.timeOfDay = TRTimeOfDay{12, 0};
    }
    TRUserNotificationsManager::sharedInstance().setUserPreference(preference, notificationType_);
    dismiss();
}

void NonDailyNotificationSignUpViewController::cancelButtonAction() { dismiss(); }

void NonDailyNotificationSignUpViewController::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    const std::function<void()> callback = dismissCallback_;
    TRPopupViewController::dismiss();
    if (callback) callback();
}

void NonDailyNotificationSignUpViewController::requestNotificationAuthorization() {
    reminderpopup::requestNotificationAuthorization(this, [this] { handleDeniedNotificationAuthorization(); });
}

void NonDailyNotificationSignUpViewController::handleDeniedNotificationAuthorization() {
    alertEnabledSwitch_->setOn(false);
    enableSwitchToggled(alertEnabledSwitch_);
    AlertPresenter::shared().present(reminderpopup::notificationsDisabledAlert());
}

void NonDailyNotificationSignUpViewController::goToSettings() { ApplicationLinks::openSettings(); }

} // namespace tarvo
