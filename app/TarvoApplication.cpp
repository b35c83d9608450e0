#include "app/TarvoApplication.h"

#include "app/AllocatorSettings.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/FirstFrameReport.h"
#include "app/FirstScreen.h"
#include "app/LaunchEnvironment.h"
#include "app/SingleWindow.h"
#include "app/WindowFit.h"
#include "events/ReminderBackgroundMode.h"
#include "platform/core/Gazetteer.h"
#include "platform/core/TimeZone.h"
#include "platform/motion/SimulatedDevice.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/TerminationSignals.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/PhoneWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>
#include <unicode/locid.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

#ifndef TARVO_VERSION
#define TARVO_VERSION "0"
#endif

// The program's own resources (its icon) live in this static library; they are registered by hand.
static void initApplicationResources() { Q_INIT_RESOURCE(tarvo_app); }

namespace tarvo {

namespace {

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Reading that the first screen waits for and that needs no application object starts at once, on
// the pool, beside the application's own start: the font configuration (the first text measured
// waits for it), the towns (the name of the place in the header) and the system's time zone from the
// tz database (the first time shown; asked for while it is read, it is waited for).
std::shared_future<void> startEarlyLoads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    auto fontConfiguration = std::make_shared<std::promise<void>>();
    std::shared_future<void> loaded = fontConfiguration->get_future().share();
    pool->start([fontConfiguration] {
        prepareHeapForTheStart();
        FcInit();
        fontConfiguration->set_value();
    });
    pool->start([] { Gazetteer::sharedPointer(); });
    pool->start([] { TimeZone::defaultZone(); });
    return loaded;
}

// Once the application exists (its platform's font database): the list of the machine's fonts is
// filled on the pool, after the font configuration, so the first text measured on the main thread
// finds it ready (or waits for it, never making it twice: the database is locked while filled).
void fillFontDatabase(std::shared_future<void> fontConfiguration) {
    QThreadPool::globalInstance()->start([fontConfiguration] {
        fontConfiguration.wait();
        QFontDatabase::families();
    });
}

int runApplication(int argc, char** argv, std::int64_t start, SingleWindow& instance) {
    std::shared_future<void> fontConfiguration = startEarlyLoads();
    QApplication app(argc, argv);
    fillFontDatabase(fontConfiguration);
    quitOnTerminationSignals(); // a logout quits as the window's close does
    initApplicationResources();
    QApplication::setApplicationName(QStringLiteral("tarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvo"));

    SystemLaunchEnvironment environment;
    AppDelegate delegate(environment);
    ApplicationDelegate::setShared(&delegate);
    ApplicationLifecycle lifecycle(delegate);

    // Without a compass, the simulated one turns with the simulated device, as a real one would.
    SimulatedDevice::feedSimulatedCompass(SimulatedDevice::shared());
    auto window = std::make_unique<PhoneWindow>();
    // Work queued behind the first frame waits for this window's first paint; when that paint is
    // measured, however long it takes (a profiler slows it past the limit that would let the work
    // in front of it).
    FirstFrame::watch(window.get(),
                      FirstFrameReport::requested() ? FirstFrame::kNoDeadline : FirstFrame::kLatestMilliseconds);
    // The icon is drawn from its SVG for every size the window manager may show: after the first frame.
    FirstFrame::runAfter(&app, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvo/app/tarvo.svg"))); });
    settleAllocatorAfterTheStart();
    delegate.setWindow(window.get());
    delegate.applicationDidFinishLaunching();
    window->setRootViewController(makeFirstScreen());
    FirstFrameReport::installIfRequested(window.get(), start);
    fitWindowToScreen(window.get());
    window->show();
    instance.serve(window.get()); // later launches bring this window forward
    lifecycle.watchWindow(window->windowHandle());
    lifecycle.followApplicationState();

    const int result = app.exec();
    delegate.applicationWillTerminate();
    window.reset();
    ApplicationDelegate::setShared(nullptr);
    return result;
}

} // namespace

bool displayAvailable(bool displayOptionGiven) {
    if (displayOptionGiven || environmentSet("QT_QPA_PLATFORM"))
        return true;
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

void useInterfaceLanguageForFormats() {
    const icu::Locale system = icu::Locale::getDefault();
    if (std::strcmp(system.getLanguage(), "en") != 0) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en", system.getCountry()), status);
    }
    const QLocale desktop; // the system's unless set before
    if (desktop.language() != QLocale::English)
        QLocale::setDefault(QLocale(QLocale::English, desktop.territory()));
}

int runTarvo(int argc, char** argv) {
    const std::int64_t start = monotonicNanoseconds();
    useInterfaceLanguageForFormats();
    const CommandLineOptions options = parseCommandLine(argc, argv);
    switch (options.action) {
    case CommandLineOptions::Action::ShowHelp:
        std::fputs(helpText().c_str(), stdout);
        return kExitSuccess;
    case CommandLineOptions::Action::ShowVersion:
        std::fputs(versionText().c_str(), stdout);
        return kExitSuccess;
    case CommandLineOptions::Action::UsageError:
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return kExitUsage;
    case CommandLineOptions::Action::RunReminders:
        useSteadyAllocatorSettings(); // a long-lived service with no screen
        return runReminderBackgroundMode(argc, argv);
    case CommandLineOptions::Action::RunApplication:
        break;
    }
    // A simulated position the user asked for but mistyped is not quietly replaced by another place.
    if (const SimulatedLocationSetting simulated = readSimulatedLocationSetting(); !simulated.error.empty()) {
        std::fprintf(stderr, "%s\n", simulated.error.c_str());
        return kExitUsage;
    }
    if (!displayAvailable(options.displayOptionGiven)) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return kExitFailure;
    }
    // One window per user's stores: a launch while that window is open brings it forward and ends.
    SingleWindow instance;
    switch (instance.claim()) {
    case SingleWindow::Claim::Forwarded:
        return kExitSuccess;
    case SingleWindow::Claim::NoAnswer:
        std::fprintf(stderr, "%s\n", SingleWindow::kNoAnswerMessage);
        return kExitFailure;
    case SingleWindow::Claim::First:
    case SingleWindow::Claim::Unchecked:
        break;
    }
    return runApplication(argc, argv, start, instance);
}

} // namespace tarvo
