#include "app/LaunchEnvironment.h"
#include "platform/panorama/PanoramaService.h"

#include "camera/ARViewController.h"
#include "events/TRUserNotificationsManager.h"
#include "platform/notifications/UserNotificationCenter.h"

#include "platform/core/BoundaryTimeZoneLookup.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/recording/RecordingFiles.h"
#include "platform/feedback/FeedbackMail.h"
#include "platform/system/AnalyticsSink.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DesktopLinkOpener.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/Fonts.h"
#include "services/ReminderScheduling.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/SettingsViewController.h"
#include "platform/ui/TRColors.h"

#include <QThreadPool>
#include <memory>

namespace tarvo {

namespace {

SystemLaunchEnvironment::PanoramaKeyReceiver& panoramaKeyReceiver() {
    static SystemLaunchEnvironment::PanoramaKeyReceiver receiver;
    return receiver;
}

} // namespace

void SystemLaunchEnvironment::setPanoramaKeyReceiver(PanoramaKeyReceiver receiver) {
    panoramaKeyReceiver() = std::move(receiver);
}

void SystemLaunchEnvironment::installPlatformServices() {
    // Until the first frame is out no change can be the user's: the program's own bookkeeping (the
    // tutorial's step, the last known position) is saved together once it is out, instead of each
    // change waiting for the disk in front of it.
    PreferenceStore::standard().holdWrites();
    PreferenceStore::sharedGroup().holdWrites();
    FirstFrame::runAfter(nullptr, [] {
        PreferenceStore::standard().writeHeldChanges();
        PreferenceStore::sharedGroup().writeHeldChanges();
    });
    // The zone of a place comes from the boundary grid (a few milliseconds to read, here beside the
    // rest of the start; the first screen's first question waits for it if it must). The nearest
    // town's zone stands in only when the grid is missing.
    auto zones = std::make_shared<BoundaryTimeZoneLookup>(BoundaryTimeZoneLookup::defaultFile(),
                                                          std::make_shared<GazetteerTimeZoneLookup>());
    TimeZoneLookup::setShared(zones);
    QThreadPool::globalInstance()->start([zones] {
        if (zones->preload())
            return;
        // Said once on screen too (it waits for the alert window): times near borders may be off.
        Alert alert;
        alert.title = "Time Zone File Not Used";
        alert.message = zones->error() + " Time zones come from the nearest town instead, which can be wrong "
                                         "near a border.";
        alert.addAction("Okay", AlertActionStyle::Cancel);
        AlertPresenter::presentOnce("zone file: " + zones->file(), std::move(alert));
    });
    // The towns (the place's name, the search) are read at once (the program starts reading them
    // before this; a lookup that needs them sooner reads them itself). The recordings left by a
    // crash or a preview that never closed are cleared once the first frame is out, not to compete
    // with it.
    QThreadPool::globalInstance()->start([] { Gazetteer::sharedPointer(); });
    FirstFrame::runAfter(nullptr, [] { QThreadPool::globalInstance()->start([] { removeStaleRecordings(); }); });
    AlertPresenterWindow::install();
    DesktopLinkOpener::install();
    SettingsViewController::installAsApplicationSettingsPage(); // the desktop has no settings page of ours
    PreferenceStore::standard().startWatchingForOutsideChanges();
}

void SystemLaunchEnvironment::configureAnalytics() { AnalyticsSink::shared().setEnabled(true); }

void SystemLaunchEnvironment::providePanoramaAPIKey() {
    // The key is a secret of the user's: read from the settings, handed on, never logged.
    const std::string key = PanoramaService::apiKeyFromPreferences(PreferenceStore::standard());
    if (const auto& receiver = panoramaKeyReceiver())
        receiver(key);
    else
        PanoramaService::shared().provideAPIKey(key);
}

void SystemLaunchEnvironment::configureFeedbackPortal() {
    // The portal's site and forum are settings; without a site the portal stays unconfigured. The
    // settings page may set them at any time: the portal follows for the rest of the run.
    registerFeedbackDefaults(PreferenceStore::standard());
    applyFeedbackPortalConfiguration(PreferenceStore::standard());
    // Kept to the end of the process (never destroyed, so never after the store it observes).
    static const auto* following = new ObservationToken(followFeedbackPreferences(PreferenceStore::standard()));
    (void)following;
}

void SystemLaunchEnvironment::styleFeedbackPortal() {
    FeedbackPortalStyleSheet style;
    style.navigationBarBackgroundImage = imageWithColor(colorWithHex(TRPalette::kNavy));
    style.navigationBarBackgroundColor = colorWithHex(TRPalette::kNavy);
    style.navigationBarTintColor = Qt::white;
    style.navigationBarTextColor = Qt::white;
    style.navigationBarTranslucent = false;
    style.navigationBarFont = Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18);
    style.tintColor = Qt::black;
    FeedbackPortal::setStyleSheet(style);
}

void SystemLaunchEnvironment::registerSaneDefaults() {
    TRSettingsManager::registerSaneDefaults(PhoneWindow::kDefaultWidth, PhoneWindow::kDefaultHeight);
}

void SystemLaunchEnvironment::resetSilencedMessagesIfNeeded() { TRSettingsManager::resetSilencedMessagesIfNeeded(); }

void SystemLaunchEnvironment::configureRatingPrompt(RatingPromptDelegate& delegate) {
    RatingPromptConfiguration configuration;
    configuration.appId = kApplicationAppStreamId;
    configuration.daysUntilPrompt = 2;
    configuration.usesUntilPrompt = 3;
    configuration.daysBeforeReminding = 7;
    configuration.debug = false;
    RatingPrompt& prompt = RatingPrompt::shared();
    prompt.configure(configuration);
    prompt.setDelegate(&delegate);
    // The launch is counted (two writes of the settings file, each waiting for the disk) and a due
    // prompt shown once the first frame is out.
    FirstFrame::runAfter(nullptr, [] { RatingPrompt::shared().appLaunched(true); });
}

void SystemLaunchEnvironment::setStatusBarStyle(PhoneWindow* window) {
    if (!window)
        return;
    window->setStatusBarStyle(StatusBarStyle::LightContent);
    window->setStatusBarHidden(false);
}

void SystemLaunchEnvironment::startUpdatingLocation() { TRLocationManager::sharedInstance().startUpdatingLocation(); }

bool SystemLaunchEnvironment::notificationsAreEnabled() {
    return ReminderScheduling::shared()->notificationsAreEnabled();
}

void SystemLaunchEnvironment::updateAllScheduledNotifications() {
    ReminderScheduling::shared()->updateAllScheduledNotifications();
}

void SystemLaunchEnvironment::becomeNotificationCenterDelegate() {
    UserNotificationCenter::current().setDelegate(&TRUserNotificationsManager::sharedInstance());
}

void SystemLaunchEnvironment::clearOldNotifications() {
    TRUserNotificationsManager::sharedInstance().clearOldNotifications();
}

void SystemLaunchEnvironment::ratingPromptAppEnteredForeground() { RatingPrompt::shared().appEnteredForeground(true); }

void SystemLaunchEnvironment::stopCameraView(ViewController& cameraScreen) {
    if (auto* camera = qobject_cast<ARViewController*>(&cameraScreen))
        camera->stop();
}

void SystemLaunchEnvironment::resumeCameraScreen(ViewController& cameraScreen) {
    if (auto* camera = qobject_cast<ARViewController*>(&cameraScreen))
        camera->resumedFromBackground();
}

} // namespace tarvo
