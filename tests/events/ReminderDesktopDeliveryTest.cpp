// End to end: a private session bus of the test's own with a notification server of the test's
// own (the helper program) on it; a reminder due in two seconds is shown once through
// org.freedesktop.Notifications, from the running application and from the background mode while
// the application is closed, and once only while both run. Without the service, the reminder is
// shown in the application's window.
#include "ReminderProcesses.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

using ReminderDesktopDeliveryTest = ReminderBusWorld;

} // namespace

TEST_F(ReminderDesktopDeliveryTest, TheRunningApplicationShowsAReminderOnceThroughTheDesktop) {
    auto server = startServer();
    QTemporaryDir storeDir;
    UserNotificationCenter app(storeDir.path().toStdString(),
                               std::make_shared<DesktopNotificationPresenter>(QString::fromLatin1(kBusName)));
    app.setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    app.waitUntilIdle();
    const NotificationRequest request = sunriseIn(*engine, 2, "A");
    app.addNotificationRequest(request);
    app.waitUntilIdle();
    ASSERT_TRUE(app.startDelivering());
    waitForShown(1, 6000);
    processMainThreadEventsUntil([] { return false; }, 1500); // nothing more arrives
    const QStringList lines = shownLines(log);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front(), QString::fromStdString(request.content.title + "\t" + request.content.body));
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Sunrise\tSunrise will occur at ")));
    app.stopDelivering();
}

TEST_F(ReminderDesktopDeliveryTest, WithoutTheServiceTheReminderIsShownInTheWindow) {
    QTemporaryDir storeDir;
    UserNotificationCenter app(storeDir.path().toStdString(),
                               std::make_shared<DesktopNotificationPresenter>(QString::fromLatin1(kBusName)),
                               [this] { return clock; });
    app.setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    app.waitUntilIdle();
    NotificationRequest request = sunriseIn(*engine, 0, "B");
    request.trigger.dateComponents = Calendar().components(clock + 1);
    app.addNotificationRequest(request);
    app.waitUntilIdle();
    clock = clock + 1;
    EXPECT_EQ(app.deliverDueNotifications(), 1);
    // The bus is asked off the GUI thread; its answer (no service) brings the alert.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !alerts->alerts.empty(); }));
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts.front().title, request.content.title);
    EXPECT_EQ(alerts->alerts.front().message, request.content.body);
}

TEST_F(ReminderDesktopDeliveryTest, TheBackgroundModeDeliversWhileTheAppIsClosedAndOnceWhileBothRun) {
    auto server = startServer();
    QTemporaryDir storeDir;
    // The application stored the request and was closed.
    ASSERT_TRUE(allowedStoreWith(storeDir, sunriseIn(*engine, 2, "closed")));
    Helper background({QStringLiteral("--reminders")}, backgroundEnvironment(storeDir));
    waitForShown(1, 6000);
    ASSERT_EQ(shownLines(log).size(), 1);

    // The application opens again: both deliver from the same store, the reminder shows once.
    UserNotificationCenter app(storeDir.path().toStdString(),
                               std::make_shared<DesktopNotificationPresenter>(QString::fromLatin1(kBusName)));
    app.addNotificationRequest(sunriseIn(*engine, 2, "both"));
    app.waitUntilIdle();
    ASSERT_TRUE(app.startDelivering());
    waitForShown(2, 6000);
    processMainThreadEventsUntil([] { return false; }, 1500);
    EXPECT_EQ(shownLines(log).size(), 2);
    app.stopDelivering();
}

// The background mode cannot show a reminder (no notification service, or one refusing every
// reminder): the reminder is not marked delivered, and the application shows it in its window.
TEST_F(ReminderDesktopDeliveryTest, WhatTheBackgroundModeCannotShowIsLeftForTheApplication) {
    for (const bool failingService : {false, true}) {
        SCOPED_TRACE(failingService ? "a service refusing reminders" : "no service");
        QFile::remove(log);
        alerts->alerts.clear();
        std::unique_ptr<Helper> server;
        if (failingService)
            server = startServer("--failing-notification-server");
        QTemporaryDir storeDir;
        auto store = allowedStoreWith(storeDir, sunriseIn(*engine, 1, "left"));
        ASSERT_TRUE(store);
        Helper background({QStringLiteral("--reminders")}, backgroundEnvironment(storeDir), true);
        if (failingService) {
            waitForShown(1, 6000); // the call was made and refused
            ASSERT_EQ(shownLines(log).size(), 1);
        } else {
            ASSERT_TRUE(background.waitForLine("Desktop notifications unavailable"));
        }
        processMainThreadEventsUntil([] { return false; }, 300);
        EXPECT_TRUE(store->deliveredNotifications().empty());
        EXPECT_EQ(store->pendingRequests().size(), 1u);

        // The application, running meanwhile, shows it in its window, once.
        UserNotificationCenter app(storeDir.path().toStdString(),
                                   std::make_shared<DesktopNotificationPresenter>(QString::fromLatin1(kBusName)));
        ASSERT_TRUE(app.startDelivering());
        EXPECT_TRUE(processMainThreadEventsUntil([&] { return !alerts->alerts.empty(); }, 5000));
        processMainThreadEventsUntil([] { return false; }, 600);
        app.stopDelivering();
        app.waitUntilIdle();
        EXPECT_EQ(alerts->alerts.size(), 1u);
        EXPECT_EQ(store->deliveredNotifications().size(), 1u);
    }
}
