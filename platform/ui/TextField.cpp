#include "platform/ui/TextField.h"

#include <QFocusEvent>
#include <QValidator>

namespace tarvo {

// Asks the delegate before an edit is made. A validator sees every way text arrives (keys, paste, drag,
// input methods); reverting after the fact did not: the edit after a reverted one went through unasked.
class TextFieldDelegateValidator : public QValidator {
public:
    explicit TextFieldDelegateValidator(TextField* field) : QValidator(field), field_(field) {}
    State validate(QString& input, int&) const override {
        TextFieldDelegate* d = field_->delegate();
        if (!d || field_->settingText_ || input == field_->accepted_)
            return Acceptable;
        return d->textFieldShouldChangeText(field_, field_->accepted_, input) ? Acceptable : Invalid;
    }

private:
    TextField* field_;
};

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TextFieldDelegateValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { accepted_ = now; });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (TextFieldDelegate* d = delegate())
            d->textFieldShouldReturn(this);
    });
}

void TextField::setText(const QString& text) {
    // A refused programmatic set would leave the line edit believing its text invalid, and it then
    // lets the next typed edit through unasked: the program's text is always valid.
    settingText_ = true;
    QLineEdit::setText(text);
    settingText_ = false;
}

namespace {
// The accessory bar shows exactly while its editor is being edited, and only for an editor whose
// value a picker chooses (read-only to the keys): the bar closes the picker. A field typed into ends
// its editing with Return, Tab or Esc, as on a desktop, with no bar under the dialog.
void showAccessory(QWidget* accessory, bool shown) {
    if (!accessory)
        return;
    accessory->setVisible(shown);
    if (shown)
        accessory->raise();
}
} // namespace

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (editing_)
        return;
    editing_ = true;
    showAccessory(accessory_, isReadOnly());
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidBeginEditing(this);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!editing_ || event->reason() == Qt::PopupFocusReason)
        return;
    editing_ = false;
    showAccessory(accessory_, false);
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidEndEditing(this);
}

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {}

void TextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (editing_)
        return;
    editing_ = true;
    showAccessory(accessory_, isReadOnly());
    if (TextViewDelegate* d = delegate())
        d->textViewDidBeginEditing(this);
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (!editing_ || event->reason() == Qt::PopupFocusReason)
        return;
    editing_ = false;
    showAccessory(accessory_, false);
    if (TextViewDelegate* d = delegate())
        d->textViewDidEndEditing(this);
}

} // namespace tarvo
