#pragma once
// The application delegate: runs the launch sequence and answers the application's life by
// stopping and resuming the camera sky view and resetting silenced messages; logs the rating
// prompt's events as usage events.
#include "app/LaunchEnvironment.h"
#include "platform/system/RatingPrompt.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/PhoneWindow.h"

#include <QMetaObject>
#include <QPointer>

namespace tarvo {

class AppDelegate : public ApplicationDelegate, public RatingPromptDelegate {
public:
    explicit AppDelegate(LaunchEnvironment& environment);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The platform services first, then the launch sequence; returns true.
    bool applicationDidFinishLaunching() override;
    void applicationWillResignActive() override {}
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override {}

    bool backgrounded() const { return backgrounded_; }

    PhoneWindow* window() const { return window_; }
    void setWindow(PhoneWindow* window) { window_ = window; }

    // The rating prompt's events, each logged as one usage event.
    void ratingPromptDidDisplay() override;
    void ratingPromptUserDeclinedToRate() override;
    void ratingPromptUserDidOptToRate() override;
    void ratingPromptUserDidOptToRemindLater() override;

    static constexpr const char* kDisplayedRatingPromptEvent = "Displayed_Rating_Prompt";
    static constexpr const char* kDeclinedToRateEvent = "User_Declined_to_Rate";
    static constexpr const char* kOptedToRateEvent = "User_Opted_to_Rate";
    static constexpr const char* kOptedToRemindLaterEvent = "User_Opted_to_Remind_Later";

private:
    // The camera screen is resumed only while it is on screen; otherwise when it next appears.
    void resumeCameraScreen();
    LaunchEnvironment& environment_;
    QPointer<PhoneWindow> window_;
    bool backgrounded_ = false;
    QMetaObject::Connection pendingResume_;
};

} // namespace tarvo
