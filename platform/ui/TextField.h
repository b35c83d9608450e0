#pragma once
// Single-line and multi-line text editors that report editing to a delegate, as a phone's text
// fields and text views do.
#include "platform/ui/DelegatePointer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace tarvo {

class TextField;
class TextView;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void textFieldDidBeginEditing(TextField* field) { Q_UNUSED(field); }
    virtual void textFieldDidEndEditing(TextField* field) { Q_UNUSED(field); }
    // Return pressed; the return value is ignored apart from tradition (the field does nothing else).
    virtual bool textFieldShouldReturn(TextField* field) {
        Q_UNUSED(field);
        return true;
    }
    // Whether an edit may turn `oldText` into `newText` (typing, deleting, pasting, input methods): asked
    // before the edit is made (the field's validator), so a refused edit never shows. Text set by the
    // program is not asked about. A field given a validator of its own no longer asks.
    virtual bool textFieldShouldChangeText(TextField* field, const QString& oldText, const QString& newText) {
        Q_UNUSED(field);
        Q_UNUSED(oldText);
        Q_UNUSED(newText);
        return true;
    }
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    TextFieldDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TextFieldDelegate* delegate) { delegate_.set(delegate); }

    // Text set by the program: always taken, the delegate is not asked (hides QLineEdit::setText, so
    // call it on a TextField).
    void setText(const QString& text);

    void becomeFirstResponder() { setFocus(Qt::OtherFocusReason); }
    void resignFirstResponder() { clearFocus(); }
    bool isFirstResponder() const { return hasFocus(); }
    bool isEditing() const { return editing_; }

    // A bar shown (and raised) while the field is being edited, hidden when editing ends; only for a
    // read-only field (its value chosen in a picker the bar closes).
    QWidget* inputAccessoryView() const { return accessory_; }
    void setInputAccessoryView(QWidget* view) { accessory_ = view; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TextFieldDelegateValidator;
    DelegatePointer<TextFieldDelegate> delegate_;
    QString accepted_; // the text as it stands after the last accepted edit or set
    bool settingText_ = false;
    bool editing_ = false;
    QPointer<QWidget> accessory_;
};

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView* view) { Q_UNUSED(view); }
    virtual void textViewDidEndEditing(TextView* view) { Q_UNUSED(view); }
};

class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    TextViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TextViewDelegate* delegate) { delegate_.set(delegate); }
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    void becomeFirstResponder() { setFocus(Qt::OtherFocusReason); }
    void resignFirstResponder() { clearFocus(); }
    // A bar shown (and raised) while the view is being edited, hidden when editing ends; only for a
    // read-only view.
    QWidget* inputAccessoryView() const { return accessory_; }
    void setInputAccessoryView(QWidget* view) { accessory_ = view; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DelegatePointer<TextViewDelegate> delegate_;
    bool editing_ = false;
    QPointer<QWidget> accessory_;
};

} // namespace tarvo
