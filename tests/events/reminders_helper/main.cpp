// Helper processes of the reminder tests:
//   --reminders                      the background delivery mode, as `tarvo --reminders`
//   --notification-server <file>     org.freedesktop.Notifications on the session bus; every
//                                    Notify call is appended to <file> as "summary\tbody" lines
//   --failing-notification-server <file>  the same, answering every Notify with an error (the
//                                    call is still logged)
//   --write-loop <folder>            adds requests "r<n>" to the store in <folder> without end,
//                                    printing n after each add has been committed
#include "events/ReminderBackgroundMode.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/notifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationServer(QString logFile, bool failing) : logFile_(std::move(logFile)), failing_(failing) {}

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("sound")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("tarvo-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("tarvo-test-notifications");
    }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        QFile file(logFile_);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            file.write((summary + QLatin1Char('\t') + body + QLatin1Char('\n')).toUtf8());
        }
        if (failing_) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("notifications are switched off"));
            return 0;
        }
        return ++lastId_;
    }
    void CloseNotification(uint id) { Q_UNUSED(id); }

private:
    QString logFile_;
    bool failing_ = false;
    uint lastId_ = 0;
};

int runServer(int argc, char** argv, const char* logFile, bool failing) {
    QCoreApplication app(argc, argv);
    NotificationServer server{QString::fromLocal8Bit(logFile), failing};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot register the notification server\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

int runWriter(const char* folder) {
    std::string error;
    auto store = tarvo::NotificationStore::open(tarvo::UserNotificationCenter::storeFile(folder), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (long n = 0;; ++n) {
        tarvo::NotificationRequest request;
        request.identifier = "r" + std::to_string(n);
        request.content = {"Title " + std::to_string(n), "Body", tarvo::kDefaultNotificationSound};
        request.trigger.dateComponents = {2030, 1, 1, 12, 0, 0};
        request.trigger.timeZoneIdentifier = "Europe/Paris";
        if (!store->addRequest(request, tarvo::Instant::now(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 3;
        }
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--reminders") == 0)
        return tarvo::runReminderBackgroundMode(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--notification-server") == 0)
        return runServer(argc, argv, argv[2], false);
    if (argc >= 3 && std::strcmp(argv[1], "--failing-notification-server") == 0)
        return runServer(argc, argv, argv[2], true);
    if (argc >= 3 && std::strcmp(argv[1], "--write-loop") == 0)
        return runWriter(argv[2]);
    std::fprintf(stderr, "usage: %s --reminders | --notification-server <file> | --write-loop <folder>\n", argv[0]);
    return 64;
}

#include "main.moc"
