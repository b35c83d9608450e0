/*
 * Presents delivered notifications in three ways. The base presenter shows the notification and
 * reports success. The window presenter turns it into an alert. The desktop presenter sends a
 * Notify call over D-Bus on a single worker thread and hands the notification to a fallback
 * presenter when the service is missing or refuses. Every outcome reaches the ShownHandler on the
 * main thread. One warned flag per desktop presenter, shared by canShow and the fallback path,
 * keeps the warning to a single log line.
 */
#include "platform/notifications/NotificationPresenter.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/MainThread.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>
#include <QThreadPool>
#include <QVariantMap>
#include <atomic>

namespace tarvo {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

constexpr int kNotifyTimeoutMilliseconds = 10000;
constexpr int kCapabilitiesTimeoutMilliseconds = 2000;

// Servers that announce "body-markup" read the body as a small markup language: for them the text
// is escaped so it is shown as written; the others show it as it stands ("Tom & Jerry").
bool readsMarkup(const QDBusConnection& bus) {
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("GetCapabilities"));
    // This is a blocking call, made only from the bus thread. A timeout or error reply counts as
    // no markup support.
    const QDBusReply<QStringList> capabilities = bus.call(ask, QDBus::Block, kCapabilitiesTimeoutMilliseconds);
    return capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
}

// One thread (made when needed, ended after a while unused) for the calls on the bus.
QThreadPool& busCalls() {
    // The pool is never deleted, so it stays usable until the process ends. With one thread, bus
    // calls run one at a time.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}
} // namespace

void NotificationPresenter::present(const DeliveredNotification& notification, bool withSound, ShownHandler shown) {
    // Success is reported unconditionally once show returns.
    show(notification, withSound);
    if (shown)
        shown(true);
}

void WindowNotificationPresenter::show(const DeliveredNotification& notification, bool withSound) {
    // show goes through present with no handler.
    present(notification, withSound, nullptr);
}

void WindowNotificationPresenter::present(const DeliveredNotification& notification, bool, ShownHandler shown) {
    // Without an installed alert presenter, failure is reported at once.
    if (!canShow()) {
        if (shown)
            shown(false);
        return;
    }
    Alert alert;
    alert.title = notification.request.content.title;
    alert.message = notification.request.content.body;
    // The alert has a single cancel-style action.
    alert.addAction("Okay", AlertActionStyle::Cancel);
    // Shown once it is on screen, not while it waits behind another alert.
    if (shown)
        alert.shown = [shown] { shown(true); };
    AlertPresenter::shared().present(std::move(alert));
}

bool WindowNotificationPresenter::canShow() const { return AlertPresenter::isInstalled(); }

struct DesktopNotificationPresenter::Impl {
    QString connectionName;
    std::shared_ptr<NotificationPresenter> fallback;
    std::atomic<bool> warned{false};

    QDBusConnection connection() const {
        // An empty name selects the session bus.
        return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
    }
    bool serviceAvailable() const {
        QDBusConnection bus = connection();
        if (!bus.isConnected() || !bus.interface())
            return false;
        // The service counts as available if it is running now, or if the bus lists it as
        // activatable and can start it on demand.
        const QDBusReply<bool> running = bus.interface()->isServiceRegistered(QString::fromLatin1(kService));
        if (running.isValid() && running.value())
            return true;
        const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
        return activatable.isValid() && activatable.value().contains(QString::fromLatin1(kService));
    }
    // The service could not show it: the fallback does, or it is left (said once either way).
    static void showInstead(const std::shared_ptr<Impl>& impl, const DeliveredNotification& notification,
                            bool withSound, const QString& why, const ShownHandler& shown) {
        // exchange lets only the first caller log; later failures go to the fallback silently.
        const bool fallbackShows = impl->fallback->canShow();
        if (!impl->warned.exchange(true))
            qWarning().noquote() << "Desktop notifications unavailable (" + why +
                                        (fallbackShows ? QStringLiteral("); showing reminders in the window")
                                                       : QStringLiteral("); reminders wait for the application"));
        // The fallback reports the outcome through the same handler.
        impl->fallback->present(notification, withSound, shown);
    }
};

DesktopNotificationPresenter::DesktopNotificationPresenter(QString connectionName,
                                                           std::shared_ptr<NotificationPresenter> fallback)
    : impl_(std::make_shared<Impl>()) {
    impl_->connectionName = std::move(connectionName);
    // When no fallback is given, the window presenter is used.
    impl_->fallback = fallback ? std::move(fallback) : std::make_shared<WindowNotificationPresenter>();
}

DesktopNotificationPresenter::~DesktopNotificationPresenter() = default;

bool DesktopNotificationPresenter::serviceAvailable() const { return impl_->serviceAvailable(); }

bool DesktopNotificationPresenter::canShow() const {
    // The fallback is checked first, which skips the synchronous bus queries whenever the window
    // can show reminders.
    if (impl_->fallback->canShow() || serviceAvailable())
        return true;
    if (!impl_->warned.exchange(true))
        qWarning().noquote() << QStringLiteral("Desktop notifications unavailable (no %1 on the session bus); "
                                               "reminders wait for the application")
                                    .arg(QLatin1String(kService));
    return false;
}

void DesktopNotificationPresenter::show(const DeliveredNotification& notification, bool withSound) {
    present(notification, withSound, nullptr);
}

void DesktopNotificationPresenter::present(const DeliveredNotification& notification, bool withSound,
                                           ShownHandler shown) {
    // The bus is asked on a thread of its own, so a slow or hung notification service never stalls
    // the window; the outcome (and any fallback) comes back to the GUI thread.
    std::weak_ptr<Impl> weak = impl_;
    busCalls().start([weak, notification, withSound, shown] {
        auto impl = weak.lock();
        QString why;
        if (impl && impl->serviceAvailable()) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                               QString::fromLatin1(kInterface), QStringLiteral("Notify"));
            QVariantMap hints;
            hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarvo"));
            // Urgency 1 is normal on the notification spec's 0 to 2 scale.
            hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
            // A sound is requested only when the caller wants one and the notification names a
            // sound; otherwise sound is suppressed explicitly.
            if (withSound && !notification.request.content.sound.empty())
                hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
            else
                hints.insert(QStringLiteral("suppress-sound"), true);
            const QString body = QString::fromStdString(notification.request.content.body);
            // The arguments follow Notify's order: application name, replaces-id 0 for a new
            // notification, icon, summary, body, no actions, hints, and expiry -1 for the server's
            // default.
            call << QStringLiteral("Tarvo") << uint(0) << QStringLiteral("tarvo")
                 << QString::fromStdString(notification.request.content.title)
                 << (readsMarkup(impl->connection()) ? body.toHtmlEscaped() : body) << QStringList() << hints
                 << int(-1);
            // Well inside the lease the centre holds on a request being shown.
            const QDBusReply<uint> reply = impl->connection().call(call, QDBus::Block, kNotifyTimeoutMilliseconds);
            // Only a valid reply counts as shown; its id is not used.
            if (reply.isValid()) {
                runOnMainThread([shown] {
                    if (shown)
                        shown(true);
                });
                return;
            }
            // The server's error text is carried into the one-time warning.
            why = QStringLiteral("the desktop refused a reminder: ") + reply.error().message();
        } else if (impl) {
            why = QStringLiteral("no %1 on the session bus").arg(QLatin1String(kService));
        }
        // The fallback and the handler run on the main thread, and this capture keeps impl alive
        // until then.
        runOnMainThread([impl, notification, withSound, why, shown] {
            if (!impl) {
                if (shown)
                    shown(false);
                return;
            }
            Impl::showInstead(impl, notification, withSound, why, shown);
        });
    });
}

} // namespace tarvo
