#pragma once
// Keyboard use of the phone window, for every screen at once.
//
// - Tab and Shift+Tab move through the controls of the layer in front (the controls in the
//   walkthrough's holes, then its own such as Skip; else the top presented screen, else the open
//   side menu, else the module in front) in the order they are seen: rows from top to bottom, left
//   to right in a row.
// - A ring in the accent colour follows the focused control while the keyboard is used; a mouse
//   press hides it.
// - Keys never reach what a blocking layer covers: under the walkthrough only its controls and
//   holes take keys (Esc skips it, as its Skip does); a key for a control beneath a presented
//   screen goes to that screen instead.
// - Shortcuts: Ctrl+Q closes the window (as the window manager's close does); F10 or Ctrl+M opens
//   and closes the side menu; the screen in front may register
//   previous/next day, now, the sun/moon switch and a screenshot (see shortcutList()).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

namespace tarvo {

enum class KeyAction { PreviousDay, NextDay, Now, SunMoon, Screenshot };

class KeyboardNavigation : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application (once; later calls do nothing).
    static void install();

    // What `screen` does for `action` while it is the screen in front (forgotten with the screen).
    static void setAction(QWidget* screen, KeyAction action, std::function<void()> handler);
    // Registers actions that press the screen's own buttons (as a tap would; a hidden or disabled
    // button does nothing). A null button is skipped.
    static void setButtonActions(QWidget* screen,
                                 std::initializer_list<std::pair<KeyAction, QAbstractButton*>> actions);
    // Runs the action of the screen in front of `window`; false when none is registered.
    static bool trigger(QWidget* window, KeyAction action);

    // The layer that takes keys in `window` (see above); nullptr when the window has none.
    static QWidget* frontLayer(QWidget* window);
    // The screen with registered actions that is in front of `window`, if any.
    static QWidget* frontScreen(QWidget* window);
    // The controls Tab visits in `window` now, in their order.
    static std::vector<QWidget*> tabOrder(QWidget* window);
    // Gives the focus to the first control inside `screen` in Tab order; false when it has none.
    static bool focusFirstControl(QWidget* screen);
    // Whether the focus ring is shown in `window` (and where, in window coordinates).
    static bool focusRingVisible(QWidget* window);
    static QRect focusRingRect(QWidget* window);

    // Draws the focus ring's look inside `rect` (for a part of a widget that takes keys, such as a
    // list's current row).
    static void paintRing(QPainter& painter, const QRectF& rect);

    // The shortcuts, one per line: "<keys>  <what they do>".
    static QString shortcutList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardNavigation();
    bool handleKey(QWidget* receiver, QKeyEvent* event);
    void focusChanged(QWidget* now);
    void placeRing();
    bool keyboardMode_ = false;
    bool forwarding_ = false;
    QPointer<QWidget> ring_;
    QPointer<QWidget> ringTarget_;
    std::vector<QPointer<QWidget>> ringWatched_;
};

} // namespace tarvo
