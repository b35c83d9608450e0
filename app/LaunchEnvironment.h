#pragma once
// Everything the application delegate reaches outside itself at launch and through the
// application's life, one call per step. SystemLaunchEnvironment is the program's own; tests put a
// recording one in its place.
#include "platform/system/RatingPrompt.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <string>

namespace tarvo {

class LaunchEnvironment {
public:
    virtual ~LaunchEnvironment() = default;

    // Before the launch sequence: the coordinate-to-time-zone lookup (before anything asks for a
    // day's events), the global alert presenter and link opener, and the watch on the preference
    // file, so that outside changes post the same notices as changes made inside.
    virtual void installPlatformServices() = 0;

    // The launch sequence, in its order.
    virtual void configureAnalytics() = 0;
    virtual void providePanoramaAPIKey() = 0;
    virtual void configureFeedbackPortal() = 0;
    virtual void styleFeedbackPortal() = 0;
    virtual void registerSaneDefaults() = 0;
    virtual void resetSilencedMessagesIfNeeded() = 0;
    virtual void configureRatingPrompt(RatingPromptDelegate& delegate) = 0;
    virtual void setStatusBarStyle(PhoneWindow* window) = 0;
    virtual void startUpdatingLocation() = 0;
    virtual bool notificationsAreEnabled() = 0;
    virtual void updateAllScheduledNotifications() = 0;
    virtual void becomeNotificationCenterDelegate() = 0;
    virtual void clearOldNotifications() = 0;

    // The application's life.
    virtual void ratingPromptAppEnteredForeground() = 0;
    virtual void stopCameraView(ViewController& cameraScreen) = 0;
    virtual void resumeCameraScreen(ViewController& cameraScreen) = 0;
};

class SystemLaunchEnvironment : public LaunchEnvironment {
public:
    // The panorama service takes its key (TRSVPanoramaAPIKeyPreferenceKey, empty by default) through
    // `receiver`; without one it goes to the shared panorama service.
    using PanoramaKeyReceiver = std::function<void(const std::string& apiKey)>;
    static void setPanoramaKeyReceiver(PanoramaKeyReceiver receiver);

    void installPlatformServices() override;
    void configureAnalytics() override;
    void providePanoramaAPIKey() override;
    void configureFeedbackPortal() override;
    void styleFeedbackPortal() override;
    void registerSaneDefaults() override;
    void resetSilencedMessagesIfNeeded() override;
    void configureRatingPrompt(RatingPromptDelegate& delegate) override;
    void setStatusBarStyle(PhoneWindow* window) override;
    void startUpdatingLocation() override;
    bool notificationsAreEnabled() override;
    void updateAllScheduledNotifications() override;
    void becomeNotificationCenterDelegate() override;
    void clearOldNotifications() override;
    void ratingPromptAppEnteredForeground() override;
    void stopCameraView(ViewController& cameraScreen) override;
    void resumeCameraScreen(ViewController& cameraScreen) override;
};

} // namespace tarvo
