#pragma once
// The application's delegate and the life of the application as the desktop reports it.
//
// The program installs one delegate (ApplicationDelegate::setShared). ApplicationLifecycle turns
// Qt's application state (and the window being minimised) into the delegate's steps in the order a
// phone delivers them:
//   Active -> Inactive                willResignActive
//   Active or Inactive -> Background  (willResignActive when Active,) didEnterBackground
//   Background -> Inactive or Active  willEnterForeground (, didBecomeActive when Active)
//   Inactive -> Active                didBecomeActive
// Background is Qt's Hidden or Suspended state, or every watched window minimised.
#include "platform/ui/ViewController.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QWindow;

namespace tarvo {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate();

    // The launch sequence; runs once, before the first screen loads.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}

    // The camera sky view screen: it registers itself here when it loads and stays registered for
    // the life of the process, so the side menu reuses it and the lifecycle stops and resumes it.
    ViewController* arViewController() const { return arViewController_; }
    void setArViewController(ViewController* screen) { arViewController_ = screen; }

    // The running application's delegate; nullptr when none is installed (most tests).
    static ApplicationDelegate* shared();
    // Installs `delegate` (not owned; nullptr removes it).
    static void setShared(ApplicationDelegate* delegate);

private:
    QPointer<ViewController> arViewController_;
};

class ApplicationLifecycle : public QObject {
    Q_OBJECT
public:
    enum class Phase { Inactive, Active, Background };

    // Delivers to `delegate` (not owned). Starts Inactive, as at launch.
    explicit ApplicationLifecycle(ApplicationDelegate& delegate, QObject* parent = nullptr);

    // Follows QGuiApplication::applicationStateChanged from now on and takes the current state.
    void followApplicationState();
    // Follows `window` being minimised or restored.
    void watchWindow(QWindow* window);

    // What the application reports, and the window being minimised (both also driven by tests).
    void applicationStateChanged(Qt::ApplicationState state);
    void setWindowMinimized(bool minimized);

    Phase phase() const { return phase_; }

private:
    void moveTo(Phase target);
    ApplicationDelegate& delegate_;
    Phase phase_ = Phase::Inactive;
    Qt::ApplicationState state_ = Qt::ApplicationInactive;
    bool minimized_ = false;
};

} // namespace tarvo
