#pragma once
// Driving screens headless (QT_QPA_PLATFORM=offscreen) and grabbing them to PNG.
//
//   Animation::setDurationScale(0);
//   auto window = UiHarness::showInWindow(new MyScreen);       // a shown PhoneWindow, 390 x 844
//   UiHarness::tap(someButton);                                // press and release, routed like a real tap
//   UiHarness::key(window.get(), Qt::Key_Escape);
//   UiHarness::grab(window.get(), "out/screens/my-screen.png"); // device pixel ratio 2
//
// Taps go to the widget found under the point in its window (respecting masks and widgets that
// let mouse events through), so an overlay above a control really decides whether it is reached.
#include "platform/ui/PhoneWindow.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace tarvo {

class UiHarness {
public:
    // A new shown phone window of `size` with `root` as its root screen (owned by the window).
    static std::unique_ptr<PhoneWindow> showInWindow(ViewController* root, QSize size = QSize(390, 844));

    // Runs pending events, deferred deletions included.
    static void settle();
    // Runs the event loop (deleting what was let go) until `done` holds or `ms` milliseconds have
    // passed; whether it holds.
    static bool waitUntil(const std::function<bool()>& done, int ms = 10000);

    // The widget a tap at `windowPos` of `window` would reach.
    static QWidget* widgetAt(QWidget* window, QPoint windowPos);
    // A tap at `windowPos` of the top-level `window`.
    static void tapAt(QWidget* window, QPoint windowPos);
    // A tap on `target` at `localPos` (default: its centre), routed through its window.
    static void tap(QWidget* target, QPoint localPos = QPoint(-1, -1));
    // A key press and release sent to the focused widget of `target`'s window (or to `target`).
    static void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = QString());

    // Keys as a user types them into `window`, through the application's own key handling. The script
    // is a list of words: "Tab>name" presses Tab until the focused widget is named `name` (at most
    // 60 times), any other word is a key sequence ("Return", "Ctrl+N", "Shift+Tab", "Right").
    // Returns false (and stops) where a Tab word never reaches its widget; `failed` names that word.
    // `settleEach`: the events a key posts are run before the next key (as in tests).
    static bool pressKeys(QWidget* window, const QString& script, bool settleEach = true, QString* failed = nullptr);

    // Renders `widget` at `dpr` device pixels per point.
    static QImage render(QWidget* widget, double dpr = 2.0);
    // Renders and writes a PNG (folders made as needed); false when it cannot be written.
    static bool grab(QWidget* widget, const QString& path, double dpr = 2.0);
    // $TARVO_GRAB_DIR when set, else "out/screens" (relative to the working folder).
    static QString grabDirectory();

    // The main of a test or benchmark binary that drives widgets: headless unless a display
    // platform was asked for, preferences and data in folders of this run (never the user's own), the
    // application object made and animations finishing at once; then `body`'s result.
    static int runHeadless(int& argc, char** argv, const std::function<int()>& body);
};

// Counts the paints of the widgets that take it as their event filter.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace tarvo
