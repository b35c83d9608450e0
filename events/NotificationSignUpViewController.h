#pragma once
// The daily reminder popup (types 0 to 15): on or off, a title of the user's own, minutes before
// the event and the weekdays to remind on. Scene "NotificationSignUpViewController".
// Openers set notificationType and dismissCallback, then presentFromViewController.
#include "events/ReminderSignUpPopup.h"

#include <QPointer>
#include <array>

class QLabel;

namespace tarvo {

class Switch;
class TextField;
class TRDesignableButton;

class NotificationSignUpViewController : public ReminderSignUpPopup {
    Q_OBJECT
public:
    explicit NotificationSignUpViewController(QWidget* parent = nullptr);
    ~NotificationSignUpViewController() override;

    void textFieldDone() override;
    void dayButtonTapped(TRDesignableButton* button);
    void showDaySelection(TRDesignableButton* button);
    void enableSwitchToggled(Switch* control) override;
    void saveButtonAction() override;
    void confirmSave();

    TextField* minutesBeforeTextField() const { return minutesBeforeTextField_; }
    QLabel* minutesBeforeLabel() const { return minutesBeforeLabel_; }
    QLabel* everyLabel() const { return everyLabel_; }
    // Sunday first.
    const std::array<TRDesignableButton*, 7>& dayButtons() const { return dayButtons_; }

protected:
    void viewDidLoad() override;

private:
    void save();

    TextField* minutesBeforeTextField_ = nullptr;
    QLabel* minutesBeforeLabel_ = nullptr;
    QLabel* everyLabel_ = nullptr;
    std::array<TRDesignableButton*, 7> dayButtons_{};
};

} // namespace tarvo
