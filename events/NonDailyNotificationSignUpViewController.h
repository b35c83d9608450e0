#pragma once
// The days-before reminder popup (types 16 to 21): on or off, a title of the user's own, days
// before the event and the time of day. Scene "NonDailyNotificationSignUpViewController".
// Openers set notificationType and dismissCallback, then presentFromViewController.
#include "platform/core/Instant.h"
#include "shell/TRPopupViewController.h"

#include <functional>
#include <memory>

class QLabel;

namespace tarvo {

class Switch;
class TextField;
class TimeOfDayPicker;
class TRDesignableButton;

class NonDailyNotificationSignUpViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit NonDailyNotificationSignUpViewController(QWidget* parent = nullptr);
    ~NonDailyNotificationSignUpViewController() override;

    long notificationType() const { return notificationType_; }
    void setNotificationType(long type) { notificationType_ = type; }
    // Runs after every dismissal, saved or not.
    std::function<void()> dismissCallback() const { return dismissCallback_; }
    void setDismissCallback(std::function<void()> callback) { dismissCallback_ = std::move(callback); }

    // The chosen time of day: today at the chosen hour and minute.
    Instant selectedTime() const { return selectedTime_; }

    void textFieldDone();
    void datePickerValueChanged();
    void enableSwitchToggled(Switch* control);
    void saveButtonAction();
    void cancelButtonAction();
    void dismiss() override;
    void requestNotificationAuthorization();
    void handleDeniedNotificationAuthorization();
    void goToSettings();
    // The time picker below the time field (the field's input view).
    void setTimePickerShown(bool shown);

    QLabel* alertTypeLabel() const { return alertTypeLabel_; }
    Switch* alertEnabledSwitch() const { return alertEnabledSwitch_; }
    QLabel* enabledLabel() const { return enabledLabel_; }
    QLabel* nameLabel() const { return nameLabel_; }
    TextField* nameTextField() const { return nameTextField_; }
    QLabel* alertMeLabel() const { return alertMeLabel_; }
    TextField* daysBeforeTextField() const { return daysBeforeTextField_; }
    QLabel* daysBeforeLabel() const { return daysBeforeLabel_; }
    TextField* timeOfDayTextField() const { return timeOfDayTextField_; }
    QLabel* atLabel() const { return atLabel_; }
    TimeOfDayPicker* datePicker() const { return datePicker_; }
    TRDesignableButton* saveButton() const { return saveButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }
    QLabel* noLocationLabel() const { return noLocationLabel_; }

protected:
    void viewDidLoad() override;

private:
    class TimeFieldDelegate;
    QLabel* alertTypeLabel_ = nullptr;
    Switch* alertEnabledSwitch_ = nullptr;
    QLabel* enabledLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    TextField* nameTextField_ = nullptr;
    QLabel* alertMeLabel_ = nullptr;
    TextField* daysBeforeTextField_ = nullptr;
    QLabel* daysBeforeLabel_ = nullptr;
    TextField* timeOfDayTextField_ = nullptr;
    QLabel* atLabel_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    TRDesignableButton* saveButton_ = nullptr;
    QLabel* noLocationLabel_ = nullptr;
    Instant selectedTime_;
    TimeOfDayPicker* datePicker_ = nullptr;
    std::unique_ptr<TimeFieldDelegate> timeFieldDelegate_;
    long notificationType_ = 0;
    std::function<void()> dismissCallback_;
    bool dismissed_ = false;
};

} // namespace tarvo
