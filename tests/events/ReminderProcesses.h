#pragma once
// The other processes of the reminder tests: a private session bus of the test's own, and the
// helper program (the background mode, a notification server for that bus, a writer).
#include "ReminderTestSupport.h"

#include "events/TRNotificationEvent.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/system/MainThread.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <memory>

namespace tarvo::test {

inline constexpr const char* kBusName = "tarvo-test-private-bus";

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
    QProcess& process() { return process_; }
    bool waitForLine(const QByteArray& line) {
        while (process_.waitForReadyRead(5000))
            if (process_.readAllStandardOutput().contains(line))
                return true;
        return false;
    }

private:
    QProcess process_;
};

inline QStringList shownLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A sunrise reminder whose trigger is `seconds` from now, with the engine's own texts.
inline NotificationRequest sunriseIn(TRUserNotificationsManager& engine, double seconds, const std::string& id) {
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

// A ReminderWorld with a private bus, and a log of what the helper's notification server was
// asked to show.
class ReminderBusWorld : public ReminderWorld {
protected:
    void SetUp() override {
        ReminderWorld::SetUp();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), QString::fromLatin1(kBusName)).isConnected());
        log = logDir.filePath(QStringLiteral("shown.log"));
    }
    // A notification server of the helper's `kind` (its option, as reminders_helper/main.cpp lists them).
    std::unique_ptr<Helper> startServer(const char* kind = "--notification-server") {
        auto server = std::make_unique<Helper>(QStringList{QString::fromLatin1(kind), log}, bus.environment());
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
    // The private bus, the store folder and an empty settings folder, for the background mode.
    QProcessEnvironment backgroundEnvironment(const QTemporaryDir& dir) const {
        QProcessEnvironment env = bus.environment();
        env.insert(QStringLiteral("TARVO_DATA_HOME"), dir.path());
        env.insert(QStringLiteral("TARVO_CONFIG_HOME"), configDir.path()); // no one's settings

        return env;
    }
    // Runs the event loop for `ms` or until `count` notifications were shown.
    void waitForShown(int count, int ms) {
        processMainThreadEventsUntil([&] { return shownLines(log).size() >= count; }, ms);
    }

    PrivateBus bus;
    QTemporaryDir logDir;
    QTemporaryDir configDir;
    QString log;
};

} // namespace tarvo::test
