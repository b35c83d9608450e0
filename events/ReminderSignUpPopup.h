#pragma once
// The base of the two reminder popups: the type, on/off switch and name rows at the top, the
// "Alert me ..." row, the no-position notice and the Cancel/Save row at the bottom, the stored
// preference shown on loading, the permission check when the switch goes on, and dismissal with
// the opener's callback. The daily and the days-before popup add their own rows and saving.
#include "events/TRNotificationPreference.h"
#include "shell/TRPopupViewController.h"

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarvo {

class Switch;
class TextField;
class TRDesignableButton;

class ReminderSignUpPopup : public TRPopupViewController {
    Q_OBJECT
public:
    ~ReminderSignUpPopup() override;

    long notificationType() const { return notificationType_; }
    void setNotificationType(long type) { notificationType_ = type; }
    // Runs after every dismissal, saved or not.
    std::function<void()> dismissCallback() const { return dismissCallback_; }
    void setDismissCallback(std::function<void()> callback) { dismissCallback_ = std::move(callback); }

    virtual void enableSwitchToggled(Switch* control) = 0;
    virtual void saveButtonAction() = 0;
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
    TRDesignableButton* saveButton() const { return saveButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }
    // Shown while the reminder is on but no position is known yet.
    QLabel* noLocationLabel() const { return noLocationLabel_; }

protected:
    explicit ReminderSignUpPopup(QWidget* parent);

    // The type, switch and name rows; returns the panel's column for the further rows.
    QVBoxLayout* buildHeader();
    // "Alert me [field] <unit>": the number field (with `defaultText`) and the unit's label.
    struct AlertMeRow {
        TextField* field = nullptr;
        QLabel* unitLabel = nullptr;
        QLabel* limitLabel = nullptr;
    };
    AlertMeRow addAlertMeRow(QVBoxLayout* layout, const QString& defaultText, const QString& fieldName,
                             const QString& unitText, const QString& unitName);
    // The no-position notice and the Cancel/Save row.
    void addFooter(QVBoxLayout* layout);

    // Shows the type's name and the stored title; returns the stored preference, if any.
    std::optional<TRNotificationPreference> showStoredPreference();
    // The switch set to the stored state, and everything that follows from it.
    void showStoredEnabledState(const std::optional<TRNotificationPreference>& preference);
    // The name row's look, which every state of the switch shares with the "Alert me" row.
    void setCommonRowsEnabledLook(bool on);
    // "Enabled"/"Disabled", the no-position notice, the panel refitted, and with the reminder on
    // the permission asked for or checked.
    void finishEnableSwitchToggled(bool on);

private:
    QLabel* alertTypeLabel_ = nullptr;
    Switch* alertEnabledSwitch_ = nullptr;
    QLabel* enabledLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    TextField* nameTextField_ = nullptr;
    QLabel* alertMeLabel_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    TRDesignableButton* saveButton_ = nullptr;
    QLabel* noLocationLabel_ = nullptr;
    long notificationType_ = 0;
    std::function<void()> dismissCallback_;
    bool dismissed_ = false;
};

} // namespace tarvo
