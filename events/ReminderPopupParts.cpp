/*
 * Builds the widgets and permission helpers that both reminder popups share. The header factory
 * returns a struct of raw pointers to widgets parented to the given panel, so the panel's Qt
 * parent chain owns them. The caller keeps the pointers and lays out further rows in the returned
 * column. The permission helpers ask the user notification centre, whose replies need not arrive
 * on the GUI thread. They hop to the GUI thread and check a QPointer there, so a popup closed in
 * the meantime is never touched.
 */
#include "events/ReminderPopupParts.h"

#include "events/TRUserNotificationsManager.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/MainThread.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

#include <QRegularExpressionValidator>
#include "services/TRNumberText.h"
#include "shell/LocationPopupStyle.h"
#include "platform/ui/TRColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace tarvo::reminderpopup {

namespace {

// A copy of the palette is changed in its WindowText role, which a QLabel paints its text with;
// the widget's other roles stay as they were.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// Runs `work` on the GUI thread unless `guard` is gone by then.
void onMainThreadWhileAlive(QPointer<QObject> guard, std::function<void()> work) {
    // The guard is captured by value and tested only when the work runs on the GUI thread, because
    // the object can be deleted between posting and running.
    runOnMainThread([guard, work = std::move(work)] {
        if (guard)
            work();
    });
}

} // namespace

QLabel* makeFormLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 16));
    setTextColour(label, Qt::white);
    return label;
}

Header makeHeader(QWidget* panel) {
    namespace style = locationpopupstyle;
    Header h;
    h.layout = style::makeFormColumn(panel);
    h.layout->setSpacing(10);
    h.alertTypeLabel = style::makeTitle(QString(), panel);
    h.alertTypeLabel->setObjectName(QStringLiteral("alertTypeLabel"));
    h.layout->addWidget(h.alertTypeLabel);

    auto* switchRow = new QHBoxLayout;
    // The label starts as "Disabled"; the popup's toggle handling rewrites it from the switch's
    // state.
    h.enabledLabel = makeFormLabel(QStringLiteral("Disabled"), panel);
    h.enabledLabel->setObjectName(QStringLiteral("enabledLabel"));
    h.enabledSwitch = new Switch(panel);
    h.enabledSwitch->setObjectName(QStringLiteral("alertEnabledSwitch"));
    // Stretch 1 on the label pushes the switch to the right edge of the row.
    switchRow->addWidget(h.enabledLabel, 1);
    switchRow->addWidget(h.enabledSwitch);
    h.layout->addLayout(switchRow);
    h.layout->addWidget(style::makeSeparator(panel));

    h.nameLabel = makeFormLabel(QStringLiteral("Name (optional)"), panel);
    h.nameLabel->setObjectName(QStringLiteral("nameLabel"));
    h.layout->addWidget(h.nameLabel);
    h.nameTextField = style::makeTextField(QStringLiteral("Notification title"), panel);
    h.nameTextField->setObjectName(QStringLiteral("nameTextField"));
    h.layout->addWidget(h.nameTextField);
    return h;
}

TextField* makeNumberField(const QString& text, QWidget* parent) {
    auto* field = locationpopupstyle::makeTextField(QString(), parent);
    field->setText(text);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(64);
    // The length cap and the validator together keep the field to four digits; an empty field is
    // accepted so it can be cleared, and integerFromText then reads it as 0.
    field->setMaxLength(4);
    // whole numbers only: a sign, letters or a point are refused as they are typed or pasted
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), field));
    field->setToolTip(QString::fromLatin1(kNumberFieldLimitText));
    return field;
}

QLabel* makeNoLocationLabel(QWidget* parent) {
    auto* label = locationpopupstyle::makeCaption(QString::fromLatin1(TRNoLocationNotice), parent);
    label->setObjectName(QStringLiteral("noLocationLabel"));
    label->setWordWrap(true);
    setTextColour(label, colorWithHex(TRPalette::kSun));
    // The notice starts hidden; updateNoLocationLabel decides when it shows.
    label->hide();
    return label;
}

void setLabelEnabledLook(QLabel* label, bool on) {
    setTextColour(label, on ? QColor(Qt::white) : colorWithHex(TRPalette::kMoon));
}

void setFieldEnabledLook(TextField* field, bool on) {
    // The whole style sheet is replaced on each call, so switching back and forth leaves one
    // style, not a growing one.
    const QString background = on ? QStringLiteral("#FFFFFF") : QStringLiteral("#BEBEBE");
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: #0F1C2C; border: none; border-radius: 8px;"
                                        " padding: 4px 8px; selection-background-color: #2486F8; }")
                             .arg(background));
    QPalette p = field->palette();
    p.setColor(QPalette::PlaceholderText, QColor(0x70, 0x7A, 0x86));
    p.setColor(QPalette::Text, colorWithHex(TRPalette::kNavy));
    field->setPalette(p);
    // Disabling the field is what locks it; the grey background only shows that state.
    field->setEnabled(on);
}

long integerFromText(const QString& text) {
    const std::optional<double> number = parseNumber(text.trimmed().toStdString());
    // Text that does not parse, or whose magnitude is above a million, gives 0; the bound also
    // keeps the value within range of long before the cast.
    if (!number || std::fabs(*number) > 1e6)
        return 0;
    // The cast truncates toward zero, so a parsed 12.7 becomes 12 and -3.9 becomes -3.
    return static_cast<long>(*number);
}

Alert notificationsDisabledAlert() {
    Alert alert;
    alert.title = "Notifications Disabled";
    alert.message = "Tarvo does not have permission to send you notifications. If you want to receive notifications "
                    "from Tarvo, please enable them in Settings.";
    // "Okay" closes the alert with no action; "Go To Settings" opens the system settings.
    alert.addAction("Okay", AlertActionStyle::Cancel);
    alert.addAction("Go To Settings", AlertActionStyle::Default, [] { ApplicationLinks::openSettings(); });
    return alert;
}

namespace {
void requestWhileAlive(QPointer<QObject> guard, std::function<void()> denied) {
    // Asks for badge, sound and alert together; the reply is acted on only when it is a refusal,
    // and a grant does nothing here.
    UserNotificationCenter::current().requestAuthorizationWithOptions(
        NotificationAuthorizationOptionBadge | NotificationAuthorizationOptionSound |
            NotificationAuthorizationOptionAlert,
        [guard, denied = std::move(denied)](bool granted, const std::optional<std::string>&) {
            if (!granted)
                onMainThreadWhileAlive(guard, denied);
        });
}
} // namespace

void checkNotificationAuthorization(QObject* context, std::function<void()> denied) {
    UserNotificationCenter::current().getNotificationSettings(
        [guard = QPointer<QObject>(context), denied = std::move(denied)](NotificationAuthorizationStatus status) {
            if (status == NotificationAuthorizationStatus::NotDetermined)
                requestWhileAlive(guard, denied);
            else if (status == NotificationAuthorizationStatus::Denied)
                onMainThreadWhileAlive(guard, denied);
        });
}

void requestNotificationAuthorization(QObject* context, std::function<void()> denied) {
    requestWhileAlive(QPointer<QObject>(context), std::move(denied));
}

void updateNoLocationLabel(QLabel* label, bool reminderOn) {
    // The notice shows only when the reminder is on and the manager has no known location; in
    // every other case it is hidden.
    label->setVisible(reminderOn && !TRUserNotificationsManager::sharedInstance().hasKnownLocation());
}

} // namespace tarvo::reminderpopup
