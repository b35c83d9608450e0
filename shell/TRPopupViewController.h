#pragma once
// The base of every popup: a panel (contentView) over the current screen on a dimmed background,
// closed by a tap outside the panel (or Esc), moved up out of the on-screen keyboard's way.
//
// A subclass fills contentView() (a rounded panel with an empty vertical layout) or sets its
// own with setContentView(); calls the base's viewDidLoad first in its own; makes the popup the
// delegate of its text fields (or sets activeField itself for other editors); and, to act on
// closing, overrides dismiss() and ends in the base's. Show it with presentFromViewController.
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QColor>
#include <QPointer>

namespace tarvo {

class TRPopupViewController : public ViewController, public TextFieldDelegate {
    Q_OBJECT
public:
    explicit TRPopupViewController(QWidget* parent = nullptr);
    ~TRPopupViewController() override;

    // Lays the popup over `presenter` (over-current-context) and fades it in over 0.3 s when
    // animated.
    void presentFromViewController(ViewController* presenter, bool animated);
    // Asks the presenting screen to dismiss what it presents, animated.
    virtual void dismiss();
    // The active editor gives up the keyboard focus.
    void dismissKeyboard();
    // What the "Done" bar (and a first Escape) runs: ends editing. Popups with more to close than
    // the keyboard (a picker shown in the panel) end that too.
    virtual void textFieldDone() { dismissKeyboard(); }

    // The keyboard's end frame in global coordinates: moves the panel up just far enough that the
    // bottom of the active field meets the keyboard's top, never down.
    void keyboardWasShown(const QRectF& keyboardEndFrameGlobal);
    void keyboardWillBeHidden();
    // Whether a tap on `touched` may dismiss the popup: not on the panel nor inside it.
    bool gestureRecognizerShouldReceiveTouch(const QWidget* touched) const;

    void textFieldDidBeginEditing(TextField* field) override;
    void textFieldDidEndEditing(TextField* field) override;

    QWidget* contentView() const { return contentView_; }
    void setContentView(QWidget* view);
    LayoutConstraint* contentViewYPositionConstraint() const { return yConstraint_; }
    QWidget* activeField() const { return activeField_; }
    void setActiveField(QWidget* field) { activeField_ = field; }
    // A bar with a "Done" item (blue) that ends editing; screens give it to their editors.
    QWidget* doneAccessoryToolbar() const { return doneAccessoryToolbar_; }
    QColor dimColor() const { return dim_; }
    void setDimColor(const QColor& color);

protected:
    void viewDidLoad() override;
    // Its first control takes the keys, as in a desktop dialog, unless it is a text field (a screen may
    // choose another after).
    void viewDidAppear(bool animated) override;
    // Where the panel sits while the position constant is 0: centred, at its preferred size.
    virtual QRect contentRestFrame() const;
    void layoutContent();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> contentView_;
    LayoutConstraint* yConstraint_ = nullptr;
    QPointer<QWidget> activeField_;
    QWidget* doneAccessoryToolbar_ = nullptr;
    QColor dim_ = QColor(0, 0, 0, 128);
    bool pressOutside_ = false;
    QMetaObject::Connection keyboardShown_;
    QMetaObject::Connection keyboardHidden_;
};

} // namespace tarvo
