#pragma once
// What the two reminder popups share: the panel's top rows (type, switch, name), the colours of
// their enabled and disabled states, the permission check with its alert, and number entry.
#include "platform/system/AlertPresenter.h"

#include <QColor>
#include <QString>
#include <functional>

class QLabel;
class QObject;
class QVBoxLayout;
class QWidget;

namespace tarvo {

class Switch;
class TextField;

namespace reminderpopup {

// The top of a reminder panel: the type's name, "Enabled"/"Disabled" with the switch, and the
// name field with its caption. The caller adds `layout`'s further rows.
struct Header {
    QVBoxLayout* layout = nullptr;
    QLabel* alertTypeLabel = nullptr;
    Switch* enabledSwitch = nullptr;
    QLabel* enabledLabel = nullptr;
    QLabel* nameLabel = nullptr;
    TextField* nameTextField = nullptr;
};
Header makeHeader(QWidget* panel);

QLabel* makeFormLabel(const QString& text, QWidget* parent);
// A small field for a number of minutes or days.
// A field of a whole number from 0 to 9999 (digits only, four at most).
TextField* makeNumberField(const QString& text, QWidget* parent);
inline constexpr const char* kNumberFieldLimitText = "A whole number from 0 to 9999";
// The line that says an enabled reminder waits for a position (hidden until shown).
QLabel* makeNoLocationLabel(QWidget* parent);

// Labels white and fields white and editable while on; grey and locked while off.
void setLabelEnabledLook(QLabel* label, bool on);
void setFieldEnabledLook(TextField* field, bool on);

// A typed number of minutes or days: empty or non-numeric text gives 0.
long integerFromText(const QString& text);

// "Notifications Disabled" with "Okay" and "Go To Settings".
Alert notificationsDisabledAlert();

// Reads the notification permission on the centre's queue: not determined -> asks for it there
// (as requestNotificationAuthorization); denied -> `denied` on the GUI thread while `context` lives.
void checkNotificationAuthorization(QObject* context, std::function<void()> denied);
// Asks for permission (badge, sound, alert); refused -> `denied` on the GUI thread while `context` lives.
void requestNotificationAuthorization(QObject* context, std::function<void()> denied);

// Whether the switch's reminder is on while no position is known yet.
void updateNoLocationLabel(QLabel* label, bool reminderOn);

} // namespace reminderpopup
} // namespace tarvo
