#pragma once
// The daily reminder popup (types 0 to 15): on or off, a title of the user's own, minutes before
// the event and the weekdays to remind on. Scene "NotificationSignUpViewController".
// Openers set notificationType and dismissCallback, then presentFromViewController.
#include "shell/TRPopupViewController.h"

#include <QPointer>
#include <array>
#include <functional>

class QLabel;

namespace tarvo {

class Switch;
class TextField;
class TRDesignableButton;

class NotificationSignUpViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit NotificationSignUpViewController(QWidget* parent = nullptr);
    ~NotificationSignUpViewController() override;

    long notificationType() const { return notificationType_; }
    void setNotificationType(long type) { notificationType_ = type; }
    // Runs after every dismissal, saved or not.
    std::function<void()> dismissCallback() const { return dismissCallback_; }
    void setDismissCallback(std::function<void()> callback) { dismissCallback_ = std::move(callback); }

    void textFieldDone();
    void dayButtonTapped(TRDesignableButton* button);
    void enableSwitchToggled(Switch* control);
    void saveButtonAction();
    void confirmSave();
    void cancelButtonAction();
    void dismiss() override;
    void requestNotificationAuthorization();
    void handleDeniedNotificationAuthorization();
    void goToSettings();

    QLabel* alertTypeLabel() const { return alertTypeLabel_; }
    Switch* alertEnabledSwitch() const { return alertEnabledSwitch_; }
    QLabel* enabledLabel() const { return enabledLabel_; }
    QLabel* nameLabel() const { return nameLabel_; }
    TextField* nameTextField() const { return nameTextField_; }
    QLabel* alertMeLabel() const { return alertMeLabel_; }
    TextField* minutesBeforeTextField() const { return minutesBeforeTextField_; }
    QLabel* minutesBeforeLabel() const { return minutesBeforeLabel_; }
    QLabel* everyLabel() const { return everyLabel_; }
    // Sunday first.
    const std::array<TRDesignableButton*, 7>& dayButtons() const { return dayButtons_; }
    TRDesignableButton* saveButton() const { return saveButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }
    // Shown while the reminder is on but no position is known yet.
    QLabel* noLocationLabel() const { return noLocationLabel_; }

protected:
    void viewDidLoad() override;

private:
    void save();

    QLabel* alertTypeLabel_ = nullptr;
    Switch* alertEnabledSwitch_ = nullptr;
    QLabel* enabledLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    TextField* nameTextField_ = nullptr;
    QLabel* alertMeLabel_ = nullptr;
    TextField* minutesBeforeTextField_ = nullptr;
    QLabel* minutesBeforeLabel_ = nullptr;
    QLabel* everyLabel_ = nullptr;
    std::array<TRDesignableButton*, 7> dayButtons_{};
    TRDesignableButton* cancelButton_ = nullptr;
    TRDesignableButton* saveButton_ = nullptr;
    QLabel* noLocationLabel_ = nullptr;
    long notificationType_ = 0;
    std::function<void()> dismissCallback_;
    bool dismissed_ = false;
};

} // namespace tarvo
