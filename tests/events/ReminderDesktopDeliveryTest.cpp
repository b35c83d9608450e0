// End to end: a private session bus of the test's own with a notification server of the test's
// own (the helper program) on it; a reminder due in two seconds is shown once through
// org.freedesktop.Notifications, from the running application and from the background mode while
// the application is closed, and once only while both run. Without the service, the reminder is
// shown in the application's window.
#include "ReminderTestSupport.h"

#include "events/TRNotificationEvent.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/system/MainThread.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr const char* kBusName = "tarvo-test-private-bus";

// A dbus-daemon of this test, listening in a temporary folder; stopped with the object.
class PrivateBus {
public:
    PrivateBus() {
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QTextStream(&file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir="
                           << dir_.path()
                           << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n";
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                      QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!daemon_.waitForStarted(5000))
            return;
        while (address_.isEmpty() && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readAllStandardOutput()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kBusName));
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
        daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return env;
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// A helper process, ended with the object; `mergeErrors` lets waitForLine read its log too.
class Helper {
public:
    Helper(const QStringList& arguments, const QProcessEnvironment& environment, bool mergeErrors = false) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(mergeErrors ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TARVO_REMINDERS_HELPER), arguments);
        process_.waitForStarted(5000);
    }
    ~Helper() {
        process_.kill();
        process_.waitForFinished();
    }
    bool waitForLine(const QByteArray& line) {
        while (process_.waitForReadyRead(5000))
            if (process_.readAllStandardOutput().contains(line))
                return true;
        return false;
    }

private:
    QProcess process_;
};

QStringList shownLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A sunrise reminder whose trigger is `seconds` from now, with the engine's own texts.
NotificationRequest sunriseIn(TRUserNotificationsManager& engine, double seconds, const std::string& id) {
    const Instant at(std::ceil(Instant::now().secondsSince1970()) + seconds);
    TRNotificationEvent event;
    event.setStartTime(at + 15 * 60);
    NotificationRequest r;
    r.identifier = "sunrise_" + id;
    r.content = engine.notificationContentForType(4, event, std::nullopt);
    r.trigger.timeZoneIdentifier = TimeZone::defaultZone().identifier();
    r.trigger.dateComponents = Calendar().components(at);
    r.trigger.dateComponents.fraction = 0;
    return r;
}

class ReminderDesktopDeliveryTest : public ReminderWorld {
protected:
    void SetUp() override {
        ReminderWorld::SetUp();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), QString::fromLatin1(kBusName)).isConnected());
        log = logDir.filePath(QStringLiteral("shown.log"));
    }
    std::unique_ptr<Helper> startServer(bool failing = false) {
        auto server = std::make_unique<Helper>(QStringList{failing ? QStringLiteral("--failing-notification-server")
                                                                   : QStringLiteral("--notification-server"),
                                                           log},
                                               bus.environment());
        EXPECT_TRUE(server->waitForLine("ready"));
        return server;
    }
    // A store in `dir` where the user allowed reminders, holding `request`.
    std::unique_ptr<NotificationStore> allowedStoreWith(const QTemporaryDir& dir, const NotificationRequest& request) {
        std::string error;
        auto store = NotificationStore::open(UserNotificationCenter::storeFile(dir.path().toStdString()), &error);
        EXPECT_TRUE(store) << error;
        if (!store || !store->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized) ||
            !store->addRequest(request, Instant::now()))
            return nullptr;
        return store;
    }
    // The private bus and the store folder, for the background mode.
    QProcessEnvironment backgroundEnvironment(const QTemporaryDir& dir) const {
        QProcessEnvironment env = bus.environment();
        env.insert(QStringLiteral("TARVO_DATA_HOME"), dir.path());
        return env;
    }
    // Runs the event loop for `ms` or until `count` notifications were shown.
    void waitForShown(int count, int ms) {
        processMainThreadEventsUntil([&] { return shownLines(log).size() >= count; }, ms);
    }

    PrivateBus bus;
    QTemporaryDir logDir;
    QString log;
};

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
            server = startServer(true);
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
