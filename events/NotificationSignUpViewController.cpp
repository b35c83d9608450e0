/*
 * Builds a reminder sign-up popup on the shared popup's header and footer. Between them it adds a
 * minutes-before field and a row of seven day toggles, Sunday first. viewDidLoad fills the toggles
 * from the stored preference for the popup's notification type by replaying a tap on each flagged
 * day. enableSwitchToggled greys the rows and disables the day buttons. Saving reads the switch,
 * name, minutes and day buttons back into a TRNotificationPreference and stores it with the shared
 * manager under notificationType(). When the switch is on and no day is chosen, an alert asks
 * first.
 */
#include "events/NotificationSignUpViewController.h"

#include "events/ReminderPopupParts.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/system/AlertPresenter.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNotificationSignUpViewController, NotificationSignUpViewController);

namespace {
// The three tables share one index, 0 being Sunday. Weekday flags use day numbers 1 to 7, so day d
// is entry d - 1.
constexpr const char* kDayTitles[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr const char* kDayLongNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kDayNames[7] = {"sundayButton",   "mondayButton", "tuesdayButton", "wednesdayButton",
                                      "thursdayButton", "fridayButton", "saturdayButton"};
} // namespace

NotificationSignUpViewController::NotificationSignUpViewController(QWidget* parent) : ReminderSignUpPopup(parent) {
    namespace popup = reminderpopup;
    setObjectName(QStringLiteral("NotificationSignUpViewController"));
    QWidget* panel = contentView();
    QVBoxLayout* layout = buildHeader();
    // "15" is only the field's starting text; viewDidLoad overwrites it whenever a preference is
    // stored.
    const AlertMeRow minutes = addAlertMeRow(layout, QStringLiteral("15"), QStringLiteral("minutesBeforeTextField"),
                                             QStringLiteral("minutes before"), QStringLiteral("minutesBeforeLabel"));
    minutesBeforeTextField_ = minutes.field;
    minutesBeforeLabel_ = minutes.unitLabel;

    everyLabel_ = popup::makeFormLabel(QStringLiteral("every"), panel);
    everyLabel_->setObjectName(QStringLiteral("everyLabel"));
    layout->addWidget(everyLabel_);
    auto* daysRow = new QHBoxLayout;
    daysRow->setSpacing(6);
    for (int i = 0; i < 7; ++i) {
        auto* button = new TRDesignableButton(QString::fromLatin1(kDayTitles[i]), panel);
        button->setObjectName(QString::fromLatin1(kDayNames[i]));
        button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 14));
        button->setAccessibleName(QString::fromLatin1(kDayLongNames[i]));
        button->setCornerRadius(18);
        button->setBorderWidth(1.5);
        // Runs before any tap, so each button starts with its unselected colours and its
        // accessible description.
        showDaySelection(button);
        button->setFixedSize(36, 36);
        // Capturing the button lets one lambda shape serve all seven; the toggle and the repaint
        // happen in dayButtonTapped.
        connect(button, &QAbstractButton::clicked, this, [this, button] { dayButtonTapped(button); });
        // dayButtons_ keeps the table order, Sunday at 0. viewDidLoad and save both index it with
        // day - 1.
        dayButtons_[std::size_t(i)] = button;
        daysRow->addWidget(button);
    }
    layout->addLayout(daysRow);

    // The footer is added last so it sits below the day row.
    addFooter(layout);
}

NotificationSignUpViewController::~NotificationSignUpViewController() = default;

void NotificationSignUpViewController::viewDidLoad() {
    ReminderSignUpPopup::viewDidLoad();
    const std::optional<TRNotificationPreference> preference = showStoredPreference();
    if (preference) {
        // What is stored is shown, 0 included: the field's 15 is only for a type never saved.
        minutesBeforeTextField_->setText(QString::number(preference->minutesBefore));
        // Buttons start unselected, so one tap per flagged day selects exactly those:
        // weekdayFlag(2) taps dayButtons_[1], Monday. A second pass would toggle them back off.
        for (int day = 1; day <= 7; ++day)
            if (preference->weekdayFlag(day))
                dayButtonTapped(dayButtons_[std::size_t(day - 1)]);
    }
    showStoredEnabledState(preference);
    minutesBeforeTextField_->setInputAccessoryView(doneAccessoryToolbar());
    nameTextField()->setInputAccessoryView(doneAccessoryToolbar());
}

void NotificationSignUpViewController::textFieldDone() {
    nameTextField()->clearFocus();
    minutesBeforeTextField_->clearFocus();
}

void NotificationSignUpViewController::dayButtonTapped(TRDesignableButton* button) {
    if (!button)
        return;
    // Selection flips on every call. The colours are set explicitly per state, so showDaySelection
    // must run afterwards to match.
    button->setSelected(!button->isSelected());
    showDaySelection(button);
}

// A chosen day is a filled accent disc with white text; the others are dark with a faint ring
// and grey text, so the two are told apart at a glance, not only by the ring.
void NotificationSignUpViewController::showDaySelection(TRDesignableButton* button) {
    const bool on = button->isSelected();
    button->setBackgroundColor(colorWithHex(on ? TRPalette::kBlue : TRPalette::kNavy));
    button->setBorderColor(on ? QColor(Qt::white) : colorWithHex(0x4A5A6C));
    button->setTitleColor(on ? QColor(Qt::white) : colorWithHex(TRPalette::kMoon));
    button->setTitleColor(on ? QColor(Qt::white) : colorWithHex(TRPalette::kMoon), Button::ControlState::Selected);
    // The disabled colour ignores selection, so while the switch is off, chosen and unchosen days
    // look alike apart from background and ring.
    button->setTitleColor(colorWithHex(0x6A7480), Button::ControlState::Disabled);
    button->setAccessibleDescription(on ? QStringLiteral("selected") : QStringLiteral("not selected"));
}

void NotificationSignUpViewController::enableSwitchToggled(Switch* control) {
    namespace popup = reminderpopup;
    // A null control counts as off and disables every row.
    const bool on = control && control->isOn();
    setCommonRowsEnabledLook(on);
    for (QLabel* label : {minutesBeforeLabel_, everyLabel_})
        popup::setLabelEnabledLook(label, on);
    popup::setFieldEnabledLook(minutesBeforeTextField_, on);
    for (TRDesignableButton* button : dayButtons_)
        button->setEnabled(on);
    finishEnableSwitchToggled(on);
}

void NotificationSignUpViewController::saveButtonAction() {
    bool anyDay = false;
    for (TRDesignableButton* button : dayButtons_)
        anyDay = anyDay || button->isSelected();
    // The warning fires only for an enabled reminder with no day chosen. A disabled reminder saves
    // at once with whatever days are set.
    if (alertEnabledSwitch()->isOn() && !anyDay) {
        const std::string type = alertTypeLabel()->text().toStdString();
        Alert alert;
        alert.title = "No Days Selected";
        // The text of the type label appears twice, naming the reminder the user is editing.
        alert.message = type +
                        " notifications are enabled, but you have not selected any days of the week on which to "
                        "receive them. You will not receive any " +
                        type + " notifications if you keep these settings.\n\nSave anyway?";
        alert.addAction("Cancel", AlertActionStyle::Cancel);
        // If the popup is destroyed while the alert is up, the guard becomes null and Save does
        // nothing.
        QPointer<NotificationSignUpViewController> guard(this);
        alert.addAction("Save", AlertActionStyle::Default, [guard] {
            if (guard)
                guard->confirmSave();
        });
        AlertPresenter::shared().present(std::move(alert));
        // Nothing is saved here; only the alert's Save action reaches save, through confirmSave.
        return;
    }
    save();
}

void NotificationSignUpViewController::confirmSave() { save(); }

void NotificationSignUpViewController::save() {
    TRNotificationPreference preference;
    preference.enabled = alertEnabledSwitch()->isOn();
    preference.nickname = nameTextField()->text().toStdString();
    // The field's text is not checked here; the shared helper alone turns it into a number.
    preference.minutesBefore = reminderpopup::integerFromText(minutesBeforeTextField_->text());
    // Day d, from 1 (Sunday) to 7, is read from button d - 1, the inverse of the mapping in
    // viewDidLoad.
    for (int day = 1; day <= 7; ++day)
        preference.setWeekdayFlag(day, dayButtons_[std::size_t(day - 1)]->isSelected());
    // The preference is stored under this popup's notification type, and the popup closes only
    // after that.
    TRUserNotificationsManager::sharedInstance().setUserPreference(preference, notificationType());
    dismiss();
}

} // namespace tarvo
