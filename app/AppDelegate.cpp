/*
 * Implements the application delegate on top of a LaunchEnvironment. Launch calls the
 * environment's steps in a fixed order. Backgrounding stops the camera screen and sets
 * backgrounded_, and the next activation resumes the camera once. pendingResume_ holds at most one
 * deferred resume connection. That connection is dropped on backgrounding, on a new request, after
 * it fires and in the destructor, so its lambda, which captures this, cannot run after the
 * delegate is gone.
 */
#include "app/AppDelegate.h"

#include "services/TRAnalytics.h"

namespace tarvo {

AppDelegate::AppDelegate(LaunchEnvironment& environment) : environment_(environment) {}

AppDelegate::~AppDelegate() { QObject::disconnect(pendingResume_); }

bool AppDelegate::applicationDidFinishLaunching() {
    environment_.installPlatformServices();

    environment_.configureAnalytics();
    environment_.providePanoramaAPIKey();
    environment_.configureFeedbackPortal();
    environment_.styleFeedbackPortal();
    environment_.registerSaneDefaults();
    environment_.resetSilencedMessagesIfNeeded();
    environment_.configureRatingPrompt(*this);
    environment_.setStatusBarStyle(window_);
    // Text fields of search bars are white by their own style (the place search sets it).
    environment_.startUpdatingLocation();
    if (environment_.notificationsAreEnabled())
        environment_.updateAllScheduledNotifications();
    environment_.becomeNotificationCenterDelegate();
    environment_.clearOldNotifications();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    QObject::disconnect(pendingResume_);
    if (ViewController* camera = arViewController())
        environment_.stopCameraView(*camera);
    // Read by applicationDidBecomeActive, so the camera is resumed only after a real trip to the
    // background, not on every activation.
    backgrounded_ = true;
}

void AppDelegate::applicationWillEnterForeground() { environment_.ratingPromptAppEnteredForeground(); }

void AppDelegate::applicationDidBecomeActive() {
    if (backgrounded_) {
        resumeCameraScreen();
        backgrounded_ = false;
    }
    environment_.resetSilencedMessagesIfNeeded();
}

void AppDelegate::resumeCameraScreen() {
    ViewController* camera = arViewController();
    if (!camera)
        return;
    if (camera->appearance() == ViewController::Appearance::Appeared) {
        environment_.resumeCameraScreen(*camera);
        return;
    }
    // Another module (or a screen over the camera) is in front: the camera stays off, and the
    // screen catches up with the current time when it comes back.
    QObject::disconnect(pendingResume_);
    pendingResume_ = QObject::connect(camera, &ViewController::didAppear, camera, [this, camera] {
        // One-shot: the connection removes itself, so later appearances of the camera do not
        // resume it again.
        QObject::disconnect(pendingResume_);
        environment_.resumeCameraScreen(*camera);
    });
}

void AppDelegate::ratingPromptDidDisplay() { TRAnalytics::logEvent(kDisplayedRatingPromptEvent); }
void AppDelegate::ratingPromptUserDeclinedToRate() { TRAnalytics::logEvent(kDeclinedToRateEvent); }
void AppDelegate::ratingPromptUserDidOptToRate() { TRAnalytics::logEvent(kOptedToRateEvent); }
void AppDelegate::ratingPromptUserDidOptToRemindLater() { TRAnalytics::logEvent(kOptedToRemindLaterEvent); }

} // namespace tarvo
