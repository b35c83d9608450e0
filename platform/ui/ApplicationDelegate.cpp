/*
 * Keeps one process-wide delegate pointer and turns Qt's application and window states into
 * delegate calls. ApplicationLifecycle remembers Qt's last reported state and whether a watched
 * window is minimised. It folds both into one of three phases, and moveTo emits only the calls
 * that a change between two phases needs.
 */
#include "platform/ui/ApplicationDelegate.h"

#include <QGuiApplication>
#include <QWindow>

namespace tarvo {

namespace {
ApplicationDelegate*& installedDelegate() {
    static ApplicationDelegate* delegate = nullptr;
    return delegate;
}
} // namespace

// The global slot is cleared only if it still points at this delegate, so destroying a delegate
// that has since been replaced leaves the newer one installed.
ApplicationDelegate::~ApplicationDelegate() {
    if (installedDelegate() == this)
        installedDelegate() = nullptr;
}

ApplicationDelegate* ApplicationDelegate::shared() { return installedDelegate(); }

void ApplicationDelegate::setShared(ApplicationDelegate* delegate) { installedDelegate() = delegate; }

ApplicationLifecycle::ApplicationLifecycle(ApplicationDelegate& delegate, QObject* parent)
    : QObject(parent), delegate_(delegate) {}

void ApplicationLifecycle::followApplicationState() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    // Takes the current state at once, so starting while already active delivers didBecomeActive
    // without waiting for a change.
    applicationStateChanged(QGuiApplication::applicationState());
}

void ApplicationLifecycle::watchWindow(QWindow* window) {
    if (!window)
        return;
    connect(window, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { setWindowMinimized(state == Qt::WindowMinimized); });
}

void ApplicationLifecycle::applicationStateChanged(Qt::ApplicationState state) {
    state_ = state;
    // Becoming active clears the minimised flag even when no window state event arrives.
    if (state == Qt::ApplicationActive)
        minimized_ = false; // an active window is not minimised
    if (minimized_ || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
        moveTo(Phase::Background);
    else
        moveTo(state == Qt::ApplicationActive ? Phase::Active : Phase::Inactive);
}

void ApplicationLifecycle::setWindowMinimized(bool minimized) {
    minimized_ = minimized;
    // A minimise is fed in as Inactive and, with minimized_ set, lands in Background. A restore
    // replays the last real Qt state. For example, restoring while Qt reports Active moves
    // Background to Active, calling willEnterForeground and then didBecomeActive.
    applicationStateChanged(minimized ? Qt::ApplicationInactive : state_);
}

void ApplicationLifecycle::moveTo(Phase target) {
    // A repeated phase produces no delegate calls.
    if (target == phase_)
        return;
    const Phase from = phase_;
    phase_ = target;
    if (target == Phase::Background) {
        if (from == Phase::Active)
            delegate_.applicationWillResignActive();
        delegate_.applicationDidEnterBackground();
        return;
    }
    if (from == Phase::Background)
        delegate_.applicationWillEnterForeground();
    if (target == Phase::Active)
        delegate_.applicationDidBecomeActive();
    else if (from == Phase::Active)
        delegate_.applicationWillResignActive();
}

} // namespace tarvo
