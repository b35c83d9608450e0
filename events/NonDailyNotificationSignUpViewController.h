#pragma once
// The days-before reminder popup (types 16 to 21): on or off, a title of the user's own, days
// before the event and the time of day. Scene "NonDailyNotificationSignUpViewController".
// Openers set notificationType and dismissCallback, then presentFromViewController.
#include "events/ReminderSignUpPopup.h"
#include "platform/core/Instant.h"

#include <memory>

class QLabel;

namespace tarvo {

class Switch;
class TextField;
class TimeOfDayPicker;

class NonDailyNotificationSignUpViewController : public ReminderSignUpPopup {
    Q_OBJECT
public:
    explicit NonDailyNotificationSignUpViewController(QWidget* parent = nullptr);
    ~NonDailyNotificationSignUpViewController() override;

    // The chosen time of day: today at the chosen hour and minute.
    Instant selectedTime() const { return selectedTime_; }

    void textFieldDone() override;
    void datePickerValueChanged();
    void enableSwitchToggled(Switch* control) override;
    void saveButtonAction() override;
    // The time picker below the time field (the field's input view).
    void setTimePickerShown(bool shown);

    TextField* daysBeforeTextField() const { return daysBeforeTextField_; }
    QLabel* daysBeforeLabel() const { return daysBeforeLabel_; }
    TextField* timeOfDayTextField() const { return timeOfDayTextField_; }
    QLabel* atLabel() const { return atLabel_; }
    TimeOfDayPicker* datePicker() const { return datePicker_; }

protected:
    void viewDidLoad() override;

private:
    class TimeFieldDelegate;
    TextField* daysBeforeTextField_ = nullptr;
    QLabel* daysBeforeLabel_ = nullptr;
    TextField* timeOfDayTextField_ = nullptr;
    QLabel* atLabel_ = nullptr;
    Instant selectedTime_;
    TimeOfDayPicker* datePicker_ = nullptr;
    std::unique_ptr<TimeFieldDelegate> timeFieldDelegate_;
};

} // namespace tarvo
