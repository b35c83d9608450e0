#pragma once
// Showing a delivered notification: through the desktop's notification service
// (org.freedesktop.Notifications on the session bus) or, where there is none, in the
// application's own window through the global alert presenter.
#include "platform/notifications/NotificationTypes.h"

#include <QString>
#include <memory>

namespace tarvo {

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // GUI thread.
    virtual void show(const DeliveredNotification& notification, bool withSound) = 0;
};

// In the application's window: an alert with the title, the body and "Okay".
class WindowNotificationPresenter : public NotificationPresenter {
public:
    void show(const DeliveredNotification& notification, bool withSound) override;
};

// Through org.freedesktop.Notifications on a bus (the session bus unless a connection name of a
// connection made with QDBusConnection::connectToBus is given). When the service is neither running
// nor activatable, or refuses the call, `fallback` shows it and one warning is logged per presenter.
class DesktopNotificationPresenter : public NotificationPresenter {
public:
    explicit DesktopNotificationPresenter(QString connectionName = QString(),
                                          std::shared_ptr<NotificationPresenter> fallback = nullptr);
    ~DesktopNotificationPresenter() override;
    void show(const DeliveredNotification& notification, bool withSound) override;
    // Whether the service is on the bus (running or activatable).
    bool serviceAvailable() const;

private:
    void showInstead(const DeliveredNotification& notification, bool withSound, const QString& why);
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace tarvo
