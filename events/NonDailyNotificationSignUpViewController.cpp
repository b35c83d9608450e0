/*
 * The reminder popup for events announced some days ahead. It asks for a number of days and a time
 * of day. The constructor adds a days-before row and a time row whose read-only field opens a
 * hidden TimeOfDayPicker through a private delegate. viewDidLoad fills the fields from the stored
 * preference or from defaults. Picker changes update selectedTime_ and the field text. The enable
 * switch dims the rows and closes the picker. Saving turns the fields into a
 * TRNotificationPreference for notificationType(), hands it to the notifications manager and
 * dismisses the popup.
 */
#include "events/NonDailyNotificationSignUpViewController.h"

#include "events/ReminderPopupParts.h"
#include "events/TimeOfDayPicker.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/Calendar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "services/DateFormatter.h"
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

// The time is picked in the process's default zone (the selected place's), so it is written in that
// zone too: the shared formatter may carry the zone another screen gave it last, so a copy is used.
QString timeText(Instant at) {
    DateFormatter formatter(*TRDateFormatterProvider::preferredTimeFormatter());
    formatter.setTimeZone(TimeZone::defaultZone());
    return QString::fromStdString(formatter.stringFromDate(at));
}

} // namespace

// The time field opens the picker instead of a keyboard.
class NonDailyNotificationSignUpViewController::TimeFieldDelegate : public TextFieldDelegate {
public:
    // The popup owns the delegate through a unique_ptr, so this back pointer cannot outlive the
    // popup.
    explicit TimeFieldDelegate(NonDailyNotificationSignUpViewController* popup) : popup_(popup) {}
    void textFieldDidBeginEditing(TextField* field) override {
        // The picker is shown before the popup's own begin-editing handling runs.
        popup_->setTimePickerShown(true);
        popup_->textFieldDidBeginEditing(field);
    }
    void textFieldDidEndEditing(TextField* field) override { popup_->textFieldDidEndEditing(field); }

private:
    NonDailyNotificationSignUpViewController* popup_;
};

NonDailyNotificationSignUpViewController::NonDailyNotificationSignUpViewController(QWidget* parent)
    : ReminderSignUpPopup(parent) {
    namespace popup = reminderpopup;
    setObjectName(QStringLiteral("NonDailyNotificationSignUpViewController"));
    QWidget* panel = contentView();
    QVBoxLayout* layout = buildHeader();
    layout->setSpacing(12);
    // The "1" is only the starting text; viewDidLoad overwrites it with any stored value.
    const AlertMeRow days = addAlertMeRow(layout, QStringLiteral("1"), QStringLiteral("daysBeforeTextField"),
                                          QStringLiteral("days before"), QStringLiteral("daysBeforeLabel"));
    daysBeforeTextField_ = days.field;
    daysBeforeLabel_ = days.unitLabel;

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(10);
    atLabel_ = popup::makeFormLabel(QStringLiteral("at"), panel);
    atLabel_->setObjectName(QStringLiteral("atLabel"));
    timeOfDayTextField_ = locationpopupstyle::makeTextField(QString(), panel);
    timeOfDayTextField_->setObjectName(QStringLiteral("timeOfDayTextField"));
    // Read-only, so the field's text only ever comes from timeText, which is fed by the picker.
    timeOfDayTextField_->setReadOnly(true);
    timeOfDayTextField_->setAlignment(Qt::AlignCenter);
    timeOfDayTextField_->setFixedWidth(110);
    timeRow->addWidget(atLabel_);
    timeRow->addWidget(timeOfDayTextField_);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);

    datePicker_ = new TimeOfDayPicker(panel);
    // The picker starts hidden and is shown only through setTimePickerShown.
    datePicker_->hide();
    layout->addWidget(datePicker_);
    timeFieldDelegate_ = std::make_unique<TimeFieldDelegate>(this);
    // The field keeps a raw pointer to the delegate, which is why the destructor clears it.
    timeOfDayTextField_->setDelegate(timeFieldDelegate_.get());

    connect(datePicker_, &TimeOfDayPicker::valueChanged, this, [this] { datePickerValueChanged(); });
    // The footer is added last, so it sits below the picker when the picker opens.
    addFooter(layout);
}

NonDailyNotificationSignUpViewController::~NonDailyNotificationSignUpViewController() {
    // The field must not call a delegate that is gone.
    timeOfDayTextField_->setDelegate(nullptr);
}

void NonDailyNotificationSignUpViewController::viewDidLoad() {
    ReminderSignUpPopup::viewDidLoad();
    const std::optional<TRNotificationPreference> preference = showStoredPreference();
    // What is stored is shown, 0 (the day itself) included: the field's 1 is only for a type never saved.
    if (preference)
        daysBeforeTextField_->setText(QString::number(preference->daysBefore));
    // This is also called with an empty preference, so a type never saved still gets its enabled
    // state set.
    showStoredEnabledState(preference);

    // Each of the three fields gets the same done toolbar, which leads to textFieldDone.
    for (TextField* field : {timeOfDayTextField_, daysBeforeTextField_, nameTextField()})
        field->setInputAccessoryView(doneAccessoryToolbar());

    const std::optional<TRTimeOfDay> time = preference ? preference->timeOfDay : std::nullopt;
    // A stored 7:30 becomes today at 7:30. With no stored time the default is noon.
    selectedTime_ = time ? TimeOfDayPicker::todayAt(time->hour, time->minute) : TimeOfDayPicker::todayAt(12, 0);
    timeOfDayTextField_->setText(timeText(selectedTime_));
    // The 12/24-hour setting is applied before setDate, so the first value shown already uses the
    // preferred format.
    datePicker_->setUses24HourTime(TRSettingsManager::sharedInstance().uses24HourTime());
    datePicker_->setDate(selectedTime_);
}

void NonDailyNotificationSignUpViewController::textFieldDone() {
    nameTextField()->clearFocus();
    daysBeforeTextField_->clearFocus();
    timeOfDayTextField_->clearFocus();
    setTimePickerShown(false);
}

void NonDailyNotificationSignUpViewController::setTimePickerShown(bool shown) {
    // This is measured relative to the panel, so the check works even before the popup itself is
    // on screen; asking for the state it already has changes nothing and skips the relayout.
    if (datePicker_->isVisibleTo(contentView()) == shown)
        return;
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
    // A null switch counts as off.
    const bool on = control && control->isOn();
    setCommonRowsEnabledLook(on);
    for (QLabel* label : {daysBeforeLabel_, atLabel_})
        popup::setLabelEnabledLook(label, on);
    for (TextField* field : {daysBeforeTextField_, timeOfDayTextField_})
        popup::setFieldEnabledLook(field, on);
    // Turning the reminder off also closes an open picker, since its field is now dimmed.
    if (!on)
        setTimePickerShown(false);
    finishEnableSwitchToggled(on);
}

void NonDailyNotificationSignUpViewController::saveButtonAction() {
    TRNotificationPreference preference;
    preference.enabled = alertEnabledSwitch()->isOn();
    preference.nickname = nameTextField()->text().toStdString();
    preference.daysBefore = reminderpopup::integerFromText(daysBeforeTextField_->text());
    // An invalid time falls back to 12:00, the same default viewDidLoad shows.
    if (selectedTime_.isValid()) {
        const DateComponents c = Calendar().components(selectedTime_);
        preference.timeOfDay = TRTimeOfDay{c.hour, c.minute};
    } else {
        preference.timeOfDay = TRTimeOfDay{12, 0};
    }
    // The preference is stored under the type the opener set, then the popup is dismissed.
    TRUserNotificationsManager::sharedInstance().setUserPreference(preference, notificationType());
    dismiss();
}

} // namespace tarvo
