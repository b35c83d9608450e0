#pragma once
// The program's launch sequence run inside a test process, as `main` runs it: the delegate, the
// window and the first screen; ended and its shared hooks taken down again when it goes.
#include "app/AppDelegate.h"
#include "app/FirstScreen.h"
#include "app/LaunchEnvironment.h"
#include "platform/core/TimeZoneLookup.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiHarness.h"

#include <functional>
#include <memory>

namespace tarvo {

struct StartedProgram {
    SystemLaunchEnvironment environment;
    AppDelegate delegate{environment};
    std::unique_ptr<PhoneWindow> window = std::make_unique<PhoneWindow>();

    // `beforeLaunch` sees the window before the delegate is given it (a watch the program sets first).
    explicit StartedProgram(const std::function<void(PhoneWindow*)>& beforeLaunch = {}) {
        ApplicationDelegate::setShared(&delegate);
        if (beforeLaunch)
            beforeLaunch(window.get());
        delegate.setWindow(window.get());
        delegate.applicationDidFinishLaunching();
        window->setRootViewController(makeFirstScreen());
        window->show();
    }
    ~StartedProgram() {
        delegate.applicationWillTerminate();
        window.reset();
        UiHarness::settle();
        ApplicationDelegate::setShared(nullptr);
        TimeZoneLookup::setShared(nullptr);
        AlertPresenter::setShared(nullptr);
        ApplicationLinks::setOpener(nullptr);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
};

} // namespace tarvo
