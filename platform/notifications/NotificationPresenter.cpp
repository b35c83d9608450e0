#include "platform/notifications/NotificationPresenter.h"

#include "platform/system/AlertPresenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDebug>
#include <QVariantMap>
#include <atomic>

namespace tarvo {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Servers that announce "body-markup" read the body as a small markup language: the text is
// escaped so it is shown as written.
QString escapedBody(const std::string& body) { return QString::fromStdString(body).toHtmlEscaped(); }
} // namespace

void WindowNotificationPresenter::show(const DeliveredNotification& notification, bool) {
    Alert alert;
    alert.title = notification.request.content.title;
    alert.message = notification.request.content.body;
    alert.addAction("Okay", AlertActionStyle::Cancel);
    AlertPresenter::shared().present(std::move(alert));
}

struct DesktopNotificationPresenter::Impl {
    QString connectionName;
    std::shared_ptr<NotificationPresenter> fallback;
    std::atomic<bool> warned{false};

    QDBusConnection connection() const {
        return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
    }
};

DesktopNotificationPresenter::DesktopNotificationPresenter(QString connectionName,
                                                           std::shared_ptr<NotificationPresenter> fallback)
    : impl_(std::make_shared<Impl>()) {
    impl_->connectionName = std::move(connectionName);
    impl_->fallback = fallback ? std::move(fallback) : std::make_shared<WindowNotificationPresenter>();
}

DesktopNotificationPresenter::~DesktopNotificationPresenter() = default;

bool DesktopNotificationPresenter::serviceAvailable() const {
    QDBusConnection bus = impl_->connection();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(QString::fromLatin1(kService));
    if (running.isValid() && running.value()) return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(QString::fromLatin1(kService));
}

void DesktopNotificationPresenter::showInstead(const DeliveredNotification& notification, bool withSound,
                                               const QString& why) {
    if (!impl_->warned.exchange(true))
        qWarning().noquote() << "Desktop notifications unavailable (" + why + "); showing reminders in the window";
    impl_->fallback->show(notification, withSound);
}

void DesktopNotificationPresenter::show(const DeliveredNotification& notification, bool withSound) {
    if (!serviceAvailable()) {
        showInstead(notification, withSound, QStringLiteral("no %1 on the session bus").arg(QLatin1String(kService)));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarvo"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    if (withSound && !notification.request.content.sound.empty())
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    call << QStringLiteral("Tarvo") << uint(0) << QStringLiteral("tarvo")
         << QString::fromStdString(notification.request.content.title) << escapedBody(notification.request.content.body)
         << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(impl_->connection().asyncCall(call));
    std::weak_ptr<Impl> weak = impl_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [weak, notification, withSound](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<uint> reply = *w;
                         auto impl = weak.lock();
                         if (!reply.isError() || !impl) return;
                         if (!impl->warned.exchange(true))
                             qWarning().noquote() << "The desktop refused a reminder (" + reply.error().message() +
                                                         "); showing it in the window";
                         impl->fallback->show(notification, withSound);
                     });
}

} // namespace tarvo
