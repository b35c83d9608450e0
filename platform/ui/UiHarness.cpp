/*
 * Showing a window, each tap and each key call ends in settle, so the caller sees what an input
 * caused before its next step. Taps are found with widgetAt on the top-level window and sent as
 * press and release events through sendEvent, with the release following any mouse grab. pressKeys
 * reads a space-separated script and sends each word as keys to the window's focus widget. render
 * and grab paint a widget into a premultiplied ARGB image at a chosen pixel ratio, and runHeadless
 * sets up the environment before the QApplication exists.
 */
#include "platform/ui/UiHarness.h"

#include "platform/system/PreferenceStore.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace tarvo {

std::unique_ptr<PhoneWindow> UiHarness::showInWindow(ViewController* root, QSize size) {
    auto window = std::make_unique<PhoneWindow>();
    window->resize(size);
    window->setRootViewController(root);
    window->show();
    // Runs the show, layout and deferred-delete events the window posted, so the window is handed
    // back ready to be tapped.
    settle();
    return window;
}

void UiHarness::settle() {
    // Three rounds, because events handled in one round can post more events or more deleteLater
    // calls; processEvents alone leaves those deletions pending here, so they are sent explicitly.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool UiHarness::waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the clock, so one that already holds returns true without
    // running any events; each round spends at most about 10 ms on events.
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QWidget* UiHarness::widgetAt(QWidget* window, QPoint windowPos) {
    if (!window)
        return nullptr;
    QWidget* w = window->childAt(windowPos);
    // Falls back to the window itself when no child covers the point, so a tap on bare background
    // still has a receiver.
    return w ? w : window;
}

void UiHarness::tapAt(QWidget* window, QPoint windowPos) {
    if (!window)
        return;
    // A child passed in is swapped for its top-level window, and windowPos is read in that
    // window's coordinates.
    window = window->window();
    // Guarded because the press handler may delete the target (a button that closes its screen);
    // then no release is sent.
    QPointer<QWidget> target = widgetAt(window, windowPos);
    const QPointF global = window->mapToGlobal(QPointF(windowPos));
    const QPointF local = target->mapFrom(window, QPointF(windowPos));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!target)
        return;
    // The release goes to the widget that took the press (or its parent that did), as a grab would.
    QWidget* receiver = target;
    // When the press made some widget grab the mouse, that widget gets the release, mapped from
    // the same global point into its own coordinates.
    if (QWidget* grabber = QWidget::mouseGrabber())
        receiver = grabber;
    const QPointF rlocal = receiver->mapFromGlobal(global);
    QMouseEvent release(QEvent::MouseButtonRelease, rlocal, rlocal, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);
    settle();
}

void UiHarness::tap(QWidget* target, QPoint localPos) {
    if (!target)
        return;
    // (-1, -1) stands for the centre, so a tap at exactly that local point cannot be asked for.
    if (localPos == QPoint(-1, -1))
        localPos = target->rect().center();
    QWidget* window = target->window();
    tapAt(window, target->mapTo(window, localPos));
}

void UiHarness::key(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!target)
        return;
    QWidget* receiver = target->window()->focusWidget();
    // The focus widget is used only when it lies inside the target's window; otherwise the target
    // itself gets the keys.
    if (!receiver || !target->window()->isAncestorOf(receiver))
        receiver = target;
    // The release is sent only if the receiver survived its press.
    QPointer<QWidget> guard(receiver);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(guard, &release);
    }
    settle();
}

namespace {
// A key press and release for the focused widget of `window` (else the window).
void sendKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // No settle here; pressKeys decides through settleEach whether the posted events run between
    // keys.
    QWidget* receiver = window->focusWidget() ? window->focusWidget() : window;
    QPointer<QWidget> guard(receiver);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(guard, &release);
}
} // namespace

bool UiHarness::pressKeys(QWidget* window, const QString& script, bool settleEach, QString* failed) {
    if (!window)
        return false;
    window = window->window();
    // Words are split on single spaces with empty ones skipped, so a key name cannot itself
    // contain a space.
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("Tab>"))) {
            const QString target = word.mid(4);
            bool reached = false;
            // "Tab>saveButton" presses Tab and checks the focus widget's objectName after each
            // press, giving up after 60 presses.
            for (int i = 0; i < 60 && !reached; ++i) {
                sendKey(window, Qt::Key_Tab, Qt::NoModifier, QString());
                if (settleEach)
                    settle();
                reached = window->focusWidget() && window->focusWidget()->objectName() == target;
            }
            if (!reached) {
                if (failed)
                    *failed = word;
                return false;
            }
            continue;
        }
        // Only the first combination of the parsed sequence is used: "Ctrl+N" gives key N with
        // Ctrl. A word that does not parse stops the script and is reported through failed.
        const QKeySequence sequence(word);
        if (sequence.isEmpty()) {
            if (failed)
                *failed = word;
            return false;
        }
        const QKeyCombination combination = sequence[0];
        const int key = combination.key();
        // the text a plain character key types ("0", "a"), for widgets that read it
        QString text;
        // Text is set only for printable ASCII keys with no modifier but Shift, and lowercased:
        // "0" types "0", "A" types "a", "Ctrl+A" carries no text.
        if (!(combination.keyboardModifiers() & ~Qt::ShiftModifier) && key >= 0x20 && key < 0x7F)
            text = QString(QChar(key)).toLower();
        sendKey(window, key, combination.keyboardModifiers(), text);
        if (settleEach)
            settle();
    }
    return true;
}

QImage UiHarness::render(QWidget* widget, double dpr) {
    if (!widget)
        return {};
    // Written as !(dpr > 0) so that NaN, zero and negatives, like anything above 8, fall back to
    // 2.0.
    if (!(dpr > 0) || dpr > 8)
        dpr = 2.0;
    const QSize size = widget->size();
    // The image is sized in device pixels (390 x 844 at 2 gives 780 x 1688); the pixel ratio set
    // next lets the painter work in widget points.
    QImage image(QSize(qRound(size.width() * dpr), qRound(size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Starts transparent, so whatever the widget and its children do not paint stays transparent
    // in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

bool UiHarness::grab(QWidget* widget, const QString& path, double dpr) {
    const QImage image = render(widget, dpr);
    if (image.isNull())
        return false;
    const QFileInfo info(path);
    // The result of mkpath is not checked; a folder that cannot be made shows up as save returning
    // false.
    QDir().mkpath(info.absolutePath());
    return image.save(path, "PNG");
}

QString UiHarness::grabDirectory() {
    const QString env = qEnvironmentVariable("TARVO_GRAB_DIR");
    return env.isEmpty() ? QStringLiteral("out/screens") : env;
}

int UiHarness::runHeadless(int& argc, char** argv, const std::function<int()>& body) {
    // Set only when no platform was asked for, and before the QApplication below, which picks its
    // platform plugin when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The config folder always replaces TARVO_CONFIG_HOME, while the data folder is used only when
    // TARVO_DATA_HOME is unset. Both temporary folders are declared before app, so they are
    // removed only after the application object is destroyed.
    QTemporaryDir config;
    qputenv("TARVO_CONFIG_HOME", config.path().toUtf8());
    // Saved places and the notification store too stay out of the user's own folders.
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("TARVO_DATA_HOME"))
        qputenv("TARVO_DATA_HOME", data.path().toUtf8());
    // Called once the variables point at this run's folders and before the application object
    // exists.
    PreferenceStore::resetSharedForTesting();
    QApplication app(argc, argv);
    Animation::setDurationScale(0);
    return body();
}

} // namespace tarvo
