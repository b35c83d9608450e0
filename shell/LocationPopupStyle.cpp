/*
 * Makes the labels, fields, buttons and separators the location popups' form panels share, so
 * every popup gets the same fonts and colours. Text colour is set through each widget's palette,
 * while fields use a style sheet with their colours filled in. makeFormColumn readies a panel's
 * existing column, and makeCancelConfirmRow gives back an unattached button row that the caller
 * adds to that column.
 */
#include "shell/LocationPopupStyle.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/TextField.h"
#include "shell/LocationLabel.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo::locationpopupstyle {

namespace {
// The palette's WindowText role is the text colour QLabel and LocationLabel paint with.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}
} // namespace

QLabel* makeTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps a caller's string from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 20));
    setTextColour(label, Qt::white);
    return label;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14));
    setTextColour(label, colorWithHex(TRPalette::kMoon));
    return label;
}

LocationLabel* makeValue(QWidget* parent, int points, bool bold) {
    auto* label = new LocationLabel(parent);
    label->setFont(
        Fonts::font(bold ? QStringLiteral("AvenirNext-DemiBold") : QStringLiteral("AvenirNext-Medium"), points));
    setTextColour(label, Qt::white);
    return label;
}

// QString::arg fills every "%1", so both the normal and the focused rule name the given class;
// "QLineEdit" gives "QLineEdit { ... } QLineEdit:focus { ... }".
QString fieldStyleSheet(const char* widgetClass) {
    return QStringLiteral("%1 { background: #0F1C2C; color: white; border: 1px solid #2E5378; border-radius: 8px;"
                          " padding: 4px 8px; selection-background-color: #2486F8; }"
                          " %1:focus { border: 1px solid #2486F8; }")
        .arg(QString::fromLatin1(widgetClass));
}

TextField* makeTextField(const QString& placeholder, QWidget* parent) {
    auto* field = new TextField(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    field->setStyleSheet(fieldStyleSheet("QLineEdit"));
    QPalette p = field->palette();
    // The placeholder colour is set through the palette, since the style sheet sets only the typed
    // text's colour.
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x9B, 0xAE));
    p.setColor(QPalette::Text, Qt::white);
    field->setPalette(p);
    field->setMinimumHeight(42);
    return field;
}

TRDesignableButton* makeActionButton(const QString& title, bool primary, QWidget* parent) {
    auto* button = new TRDesignableButton(title, parent);
    button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    button->setCornerRadius(10);
    // This sets only a minimum height, so a layout may make the button taller.
    button->setMinimumHeight(kActionButtonHeight);
    if (primary) {
        button->setBackgroundColor(colorWithHex(TRPalette::kBlue));
        button->setTitleColor(Qt::white);
    } else {
        // The secondary button has no fill of its own, just a 1.5-point blue outline and blue
        // title.
        button->setBorderWidth(1.5);
        button->setBorderColor(colorWithHex(TRPalette::kBlue));
        button->setTitleColor(colorWithHex(TRPalette::kBlue));
    }
    return button;
}

QVBoxLayout* makeFormColumn(QWidget* panel) {
    panel->setMaximumWidth(kPanelWidth);
    // The panel must already carry a QVBoxLayout, because the cast does not check.
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    layout->setContentsMargins(20, 22, 20, 20);
    layout->setSpacing(14);
    return layout;
}

ActionRow makeCancelConfirmRow(const QString& confirmTitle, const QString& confirmName, QWidget* panel) {
    ActionRow row;
    // The layout has no parent, so it belongs to no one until the caller adds it to a layout.
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(12);
    row.cancel = makeActionButton(QStringLiteral("Cancel"), false, panel);
    row.cancel->setObjectName(QStringLiteral("cancelButton"));
    row.confirm = makeActionButton(confirmTitle, true, panel);
    row.confirm->setObjectName(confirmName);
    // A stretch of 1 on each button gives them equal widths.
    row.layout->addWidget(row.cancel, 1);
    row.layout->addWidget(row.confirm, 1);
    return row;
}

QWidget* makeSeparator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    // White at 36 of 255 alpha, the same faint line as the lists' separators.
    p.setColor(QPalette::Window, QColor(255, 255, 255, 36));
    line->setPalette(p);
    return line;
}

} // namespace tarvo::locationpopupstyle
