#pragma once
// Showing a delivered notification: through the desktop's notification service
// (org.freedesktop.Notifications on the session bus) or, where there is none, in the
// application's own window through the global alert presenter.
#include "platform/notifications/NotificationTypes.h"

#include <QString>
#include <functional>
#include <memory>

namespace tarvo {

class NotificationPresenter {
public:
    // Told on the GUI thread, at once or later, whether the user was shown the notification.
    using ShownHandler = std::function<void(bool shown)>;

    virtual ~NotificationPresenter() = default;
    // GUI thread.
    virtual void show(const DeliveredNotification& notification, bool withSound) = 0;
    // Shows it and tells `shown` whether it reached the user (by default: shown, as `show` did).
    virtual void present(const DeliveredNotification& notification, bool withSound, ShownHandler shown);
    // Whether a notification could be shown now at all (any thread): where nothing can, due
    // requests are left for another program (the application) or a later look.
    virtual bool canShow() const { return true; }
};

// In the application's window: an alert with the title, the body and "Okay". Without a window
// (no alert presenter installed, as in the background mode) nothing is shown.
class WindowNotificationPresenter : public NotificationPresenter {
public:
    void show(const DeliveredNotification& notification, bool withSound) override;
    void present(const DeliveredNotification& notification, bool withSound, ShownHandler shown) override;
    bool canShow() const override;
};

// Through org.freedesktop.Notifications on a bus (the session bus unless a connection name of a
// connection made with QDBusConnection::connectToBus is given). When the service is neither running
// nor activatable, or refuses the call, `fallback` (default: the window) shows it and one warning is
// logged per presenter. Shown means the service took the call or the fallback showed it.
class DesktopNotificationPresenter : public NotificationPresenter {
public:
    explicit DesktopNotificationPresenter(QString connectionName = QString(),
                                          std::shared_ptr<NotificationPresenter> fallback = nullptr);
    ~DesktopNotificationPresenter() override;
    void show(const DeliveredNotification& notification, bool withSound) override;
    void present(const DeliveredNotification& notification, bool withSound, ShownHandler shown) override;
    bool canShow() const override;
    // Whether the service is on the bus (running or activatable).
    bool serviceAvailable() const;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace tarvo
