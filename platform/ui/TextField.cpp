#include "platform/ui/TextField.h"

#include <QFocusEvent>

namespace tarvo {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& now) {
        if (reverting_) return;
        TextFieldDelegate* d = delegate();
        if (d && !d->textFieldShouldChangeText(this, accepted_, now)) {
            reverting_ = true;
            const int cursor = std::max(0, cursorPosition() - static_cast<int>(now.size() - accepted_.size()));
            setText(accepted_);
            setCursorPosition(std::min(cursor, static_cast<int>(accepted_.size())));
            reverting_ = false;
            return;
        }
        accepted_ = now;
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (!reverting_) accepted_ = now; // programmatic changes are always accepted
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (TextFieldDelegate* d = delegate()) d->textFieldShouldReturn(this);
    });
}

namespace {
// The accessory bar shows exactly while its editor is being edited.
void showAccessory(QWidget* accessory, bool shown) {
    if (!accessory) return;
    accessory->setVisible(shown);
    if (shown) accessory->raise();
}
} // namespace

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (editing_) return;
    editing_ = true;
    showAccessory(accessory_, true);
    if (TextFieldDelegate* d = delegate()) d->textFieldDidBeginEditing(this);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!editing_ || event->reason() == Qt::PopupFocusReason) return;
    editing_ = false;
    showAccessory(accessory_, false);
    if (TextFieldDelegate* d = delegate()) d->textFieldDidEndEditing(this);
}

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {}

void TextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (editing_) return;
    editing_ = true;
    showAccessory(accessory_, true);
    if (TextViewDelegate* d = delegate()) d->textViewDidBeginEditing(this);
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (!editing_ || event->reason() == Qt::PopupFocusReason) return;
    editing_ = false;
    showAccessory(accessory_, false);
    if (TextViewDelegate* d = delegate()) d->textViewDidEndEditing(this);
}

} // namespace tarvo
