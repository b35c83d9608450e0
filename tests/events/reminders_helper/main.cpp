// Helper processes of the reminder tests:
//   --reminders                      the background delivery mode, as `tarvo --reminders`
//   --reminders-on-clock <file>      the same on a wall clock that is the system's moved on by the
//                                    seconds written in <file>; writing another number sets the
//                                    clock (as a resume from suspend or time sync would)
//   --notification-server <file>     org.freedesktop.Notifications on the session bus; every
//                                    Notify call is appended to <file> as "summary\tbody" lines
//   --failing-notification-server <file>  the same, answering every Notify with an error (the
//                                    call is still logged)
//   --markup-notification-server <file>   the same, announcing "body-markup"
//   --hung-notification-server <file>     the same, never answering Notify (the call is logged)
//   --write-loop <folder>            adds requests "r<n>" to the store in <folder> without end,
//                                    printing n after each add has been committed
#include "events/ReminderBackgroundMode.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/WallClock.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

enum class ServerKind { Plain, Failing, Markup, Hung };

// The system's clock moved on by the seconds in a file; a change of the file sets the clock, which
// wakes whoever waits, as the kernel's cancel-on-set does.
class OffsetFileClock : public tarvo::WallClock {
public:
    explicit OffsetFileClock(QString file) : file_(std::move(file)) { offset_ = readOffset().value_or(0.0); }

    tarvo::Instant now() const override { return tarvo::Instant::now() + offset_.load(); }

    void wakeAt(std::optional<tarvo::Instant> at, std::function<void()> wake) override {
        prepare();
        wake_ = std::move(wake);
        timer_->stop();
        if (at)
            timer_->start(int(std::clamp((*at - now()) * 1000.0, 0.0, double(INT_MAX))));
    }

private:
    std::optional<double> readOffset() const {
        QFile file(file_);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bool ok = false;
        const double seconds = file.readAll().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(seconds) : std::nullopt;
    }
    void fire() {
        if (auto wake = std::exchange(wake_, nullptr))
            wake();
    }
    void prepare() {
        if (timer_)
            return;
        timer_ = new QTimer(QCoreApplication::instance());
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { fire(); });
        watcher_ = new QFileSystemWatcher({file_}, QCoreApplication::instance());
        QObject::connect(watcher_, &QFileSystemWatcher::fileChanged, watcher_, [this] {
            if (!watcher_->files().contains(file_))
                watcher_->addPath(file_); // written by a rename
            const std::optional<double> seconds = readOffset();
            if (!seconds || *seconds == offset_.load())
                return;
            offset_ = *seconds;
            fire();
        });
    }

    QString file_;
    std::atomic<double> offset_{0.0};
    QPointer<QTimer> timer_;
    QPointer<QFileSystemWatcher> watcher_;
    std::function<void()> wake_;
};

class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationServer(QString logFile, ServerKind kind) : logFile_(std::move(logFile)), kind_(kind) {}

public slots:
    QStringList GetCapabilities() {
        QStringList capabilities{QStringLiteral("body"), QStringLiteral("sound")};
        if (kind_ == ServerKind::Markup)
            capabilities << QStringLiteral("body-markup");
        return capabilities;
    }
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
        if (kind_ == ServerKind::Failing) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("notifications are switched off"));
            return 0;
        }
        if (kind_ == ServerKind::Hung) {
            setDelayedReply(true); // and never answered
            return 0;
        }
        return ++lastId_;
    }
    void CloseNotification(uint id) { Q_UNUSED(id); }

private:
    QString logFile_;
    ServerKind kind_ = ServerKind::Plain;
    uint lastId_ = 0;
};

int runServer(int argc, char** argv, const char* logFile, ServerKind kind) {
    QCoreApplication app(argc, argv);
    NotificationServer server{QString::fromLocal8Bit(logFile), kind};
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
    if (argc >= 3 && std::strcmp(argv[1], "--reminders-on-clock") == 0) {
        QCoreApplication app(argc, argv);
        return tarvo::runReminderBackgroundMode(argc, argv,
                                                std::make_shared<OffsetFileClock>(QString::fromLocal8Bit(argv[2])));
    }
    const std::pair<const char*, ServerKind> servers[] = {{"--notification-server", ServerKind::Plain},
                                                          {"--failing-notification-server", ServerKind::Failing},
                                                          {"--markup-notification-server", ServerKind::Markup},
                                                          {"--hung-notification-server", ServerKind::Hung}};
    for (const auto& [option, kind] : servers)
        if (argc >= 3 && std::strcmp(argv[1], option) == 0)
            return runServer(argc, argv, argv[2], kind);
    if (argc >= 3 && std::strcmp(argv[1], "--write-loop") == 0)
        return runWriter(argv[2]);
    std::fprintf(stderr,
                 "usage: %s --reminders | --reminders-on-clock <file> | --[failing-|markup-|hung-]notification-server "
                 "<file> | --write-loop <folder>\n",
                 argv[0]);
    return 64;
}

#include "main.moc"
