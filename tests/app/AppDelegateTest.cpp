// The launch sequence's order and the application's life, on a recording launch environment.
#include "app/AppDelegate.h"
#include "app/FirstScreen.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/UiHarness.h"
#include "services/TRAnalytics.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvo {
namespace {

// Each override appends a fixed name, so a test can compare the exact order of launch and
// lifecycle calls. remindersEnabled is the answer notificationsAreEnabled gives.
class RecordingEnvironment : public LaunchEnvironment {
public:
    std::vector<std::string> steps;
    bool remindersEnabled = false;

    void installPlatformServices() override { steps.push_back("platform services"); }
    void configureAnalytics() override { steps.push_back("analytics"); }
    void providePanoramaAPIKey() override { steps.push_back("panorama key"); }
    void configureFeedbackPortal() override { steps.push_back("feedback portal"); }
    void styleFeedbackPortal() override { steps.push_back("feedback style"); }
    void registerSaneDefaults() override { steps.push_back("defaults"); }
    void resetSilencedMessagesIfNeeded() override { steps.push_back("reset silenced"); }
    void configureRatingPrompt(RatingPromptDelegate&) override { steps.push_back("rating prompt"); }
    void setStatusBarStyle(PhoneWindow*) override { steps.push_back("status bar"); }
    void startUpdatingLocation() override { steps.push_back("location"); }
    // The question itself is recorded, so the tests also check that it comes before any
    // rescheduling.
    bool notificationsAreEnabled() override {
        steps.push_back("reminders enabled?");
        return remindersEnabled;
    }
    void updateAllScheduledNotifications() override { steps.push_back("reschedule reminders"); }
    void becomeNotificationCenterDelegate() override { steps.push_back("notification delegate"); }
    void clearOldNotifications() override { steps.push_back("clear old notifications"); }
    void ratingPromptAppEnteredForeground() override { steps.push_back("rating prompt foreground"); }
    // Screens are named by objectName, so the camera set up below is recorded as "stop camera" or
    // "resume camera".
    void stopCameraView(ViewController& camera) override {
        steps.push_back("stop " + camera.objectName().toStdString());
    }
    void resumeCameraScreen(ViewController& camera) override {
        steps.push_back("resume " + camera.objectName().toStdString());
    }
};

// Runs the launch twice, once with reminders off and once with them on, and compares every step in
// order.
TEST(AppDelegateLaunch, StepsRunOnceInOrderAndRescheduleOnlyWithAReminderOn) {
    for (const bool enabled : {false, true}) {
        // SCOPED_TRACE marks any failure with the pass it came from.
        SCOPED_TRACE(enabled ? "a reminder on" : "no reminder on");
        RecordingEnvironment env;
        env.remindersEnabled = enabled;
        AppDelegate delegate(env);
        EXPECT_TRUE(delegate.applicationDidFinishLaunching());
        std::vector<std::string> expected = {"platform services", "analytics", "panorama key",      "feedback portal",
                                             "feedback style",    "defaults",  "reset silenced",    "rating prompt",
                                             "status bar",        "location",  "reminders enabled?"};
        // Rescheduling is expected only when the answer was true, placed between the question and
        // becoming the notification delegate.
        if (enabled)
            expected.push_back("reschedule reminders");
        expected.insert(expected.end(), {"notification delegate", "clear old notifications"});
        EXPECT_EQ(env.steps, expected);
        // Launch alone does not leave the delegate in the background.
        EXPECT_FALSE(delegate.backgrounded());
    }
}

// A side-menu container with a camera screen and a map screen, shown in a window.
struct TwoModules {
    // env is declared first so it is built before delegate, which is constructed with it.
    RecordingEnvironment env;
    AppDelegate delegate{env};
    ViewController* camera = new ViewController;
    ViewController* map = new ViewController;
    RevealViewController* reveal = new RevealViewController(new PlaceholderScreen, camera);
    std::unique_ptr<PhoneWindow> window;

    TwoModules() {
        camera->setObjectName(QStringLiteral("camera"));
        map->setObjectName(QStringLiteral("map"));
        // The delegate is told which screen is the camera; only that screen is stopped and
        // resumed.
        delegate.setArViewController(camera);
        window = UiHarness::showInWindow(reveal);
        // Settling and then clearing the steps keeps the set-up's own calls out of every
        // expectation.
        UiHarness::settle();
        env.steps.clear();
    }
};

// Background stops the camera. Foreground reports to the rating prompt. Becoming active resumes
// the camera, which is in front, and then resets silenced messages.
TEST(AppDelegateLifecycle, BackgroundStopsTheCameraAndActivationResumesItOnScreen) {
    TwoModules app;
    app.delegate.applicationDidEnterBackground();
    EXPECT_TRUE(app.delegate.backgrounded());
    app.delegate.applicationWillEnterForeground();
    app.delegate.applicationDidBecomeActive();
    EXPECT_FALSE(app.delegate.backgrounded());
    EXPECT_EQ(app.env.steps,
              (std::vector<std::string>{"stop camera", "rating prompt foreground", "resume camera", "reset silenced"}));

    // Becoming active without a background period (a dialog closed) only resets silenced messages.
    app.env.steps.clear();
    // Resigning and becoming active again without a background period.
    app.delegate.applicationWillResignActive();
    app.delegate.applicationDidBecomeActive();
    EXPECT_EQ(app.env.steps, (std::vector<std::string>{"reset silenced"}));
}

TEST(AppDelegateLifecycle, ACameraScreenBehindAnotherModuleWaitsUntilItIsInFrontAgain) {
    TwoModules app;
    // The map is pushed to the front, so the camera is behind it when the app is backgrounded.
    app.reveal->pushFrontViewController(app.map, false);
    UiHarness::settle();
    app.env.steps.clear();

    app.delegate.applicationDidEnterBackground();
    app.delegate.applicationDidBecomeActive();
    // The camera is stopped, but becoming active does not resume it while the map is in front.
    EXPECT_EQ(app.env.steps, (std::vector<std::string>{"stop camera", "reset silenced"}));

    app.env.steps.clear();
    // Bringing the camera forward delivers the waiting resume. The map-then-camera pushes that
    // follow must not resume it a second time.
    app.reveal->pushFrontViewController(app.camera, false);
    UiHarness::settle();
    app.reveal->pushFrontViewController(app.map, false);
    app.reveal->pushFrontViewController(app.camera, false);
    EXPECT_EQ(app.env.steps, (std::vector<std::string>{"resume camera"})); // once, when it came back

    // A return to the background before the camera came back drops the waiting resume.
    app.reveal->pushFrontViewController(app.map, false);
    app.delegate.applicationDidEnterBackground();
    app.delegate.applicationDidBecomeActive();
    // Backgrounding again before the camera returns drops the waiting resume. Clearing afterwards
    // hides this second stop, so only the later push is checked.
    app.delegate.applicationDidEnterBackground();
    app.env.steps.clear();
    app.reveal->pushFrontViewController(app.camera, false);
    EXPECT_TRUE(app.env.steps.empty());
}

// No camera screen was ever set, so background and activation only reset silenced messages.
TEST(AppDelegateLifecycle, WithoutACameraScreenNothingIsStoppedOrResumed) {
    RecordingEnvironment env;
    AppDelegate delegate(env);
    delegate.applicationDidEnterBackground();
    EXPECT_TRUE(delegate.backgrounded());
    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(delegate.backgrounded());
    EXPECT_EQ(env.steps, (std::vector<std::string>{"reset silenced"}));
}

// Records the delegate's steps as ApplicationLifecycle delivers them.
class StepDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> steps;
    void applicationWillResignActive() override { steps.push_back("resign"); }
    void applicationDidEnterBackground() override { steps.push_back("background"); }
    void applicationWillEnterForeground() override { steps.push_back("foreground"); }
    void applicationDidBecomeActive() override { steps.push_back("active"); }
};

TEST(ApplicationLifecycle, QtStatesAndMinimisingBecomeThePhoneSteps) {
    StepDelegate delegate;
    ApplicationLifecycle lifecycle(delegate);
    // Clears the recorded steps, runs one change and returns only the steps that change produced.
    const auto run = [&](auto change) {
        delegate.steps.clear();
        change();
        return delegate.steps;
    };
    using V = std::vector<std::string>;
    // The first inactive state is the state at launch and produces no step.
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationInactive); }), V{}); // as launched
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationActive); }), V{"active"});
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationInactive); }), V{"resign"});
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationActive); }), V{"active"});
    // Hiding from active runs both resign and background, in that order.
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationHidden); }), (V{"resign", "background"}));
    // Suspension while already in the background adds nothing.
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationSuspended); }), V{});
    // Returning from the background to active runs foreground and then active.
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationActive); }), (V{"foreground", "active"}));
    // Minimising the window counts as hiding the app.
    EXPECT_EQ(run([&] { lifecycle.setWindowMinimized(true); }), (V{"resign", "background"}));
    // While the window is minimised, a Qt state change produces no step.
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationInactive); }), V{}); // still minimised
    // Un-minimising only brings the app to the foreground; it becomes active when Qt reports the
    // active state.
    EXPECT_EQ(run([&] { lifecycle.setWindowMinimized(false); }), V{"foreground"});
    EXPECT_EQ(run([&] { lifecycle.applicationStateChanged(Qt::ApplicationActive); }), V{"active"});
    EXPECT_EQ(lifecycle.phase(), ApplicationLifecycle::Phase::Active);
}

TEST(AppDelegateRatingPrompt, EachEventIsLoggedOnce) {
    std::vector<std::string> logged;
    // The handler writes into the local logged vector, so it is reset before the test ends, before
    // logged goes away.
    TRAnalytics::setHandler([&](const std::string& name, const TRAnalytics::Attributes& attributes) {
        // Every rating-prompt event is logged without attributes.
        EXPECT_TRUE(attributes.empty());
        logged.push_back(name);
    });
    RecordingEnvironment env;
    AppDelegate delegate(env);
    delegate.ratingPromptDidDisplay();
    delegate.ratingPromptUserDeclinedToRate();
    delegate.ratingPromptUserDidOptToRate();
    delegate.ratingPromptUserDidOptToRemindLater();
    TRAnalytics::setHandler({});
    EXPECT_EQ(logged, (std::vector<std::string>{"Displayed_Rating_Prompt", "User_Declined_to_Rate",
                                                "User_Opted_to_Rate", "User_Opted_to_Remind_Later"}));
}

} // namespace
} // namespace tarvo
