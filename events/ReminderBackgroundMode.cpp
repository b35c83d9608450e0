#include "events/ReminderBackgroundMode.h"

#include "platform/notifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <memory>

namespace tarvo {

int runReminderBackgroundMode(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    UserNotificationCenter& center = UserNotificationCenter::current();
    if (!center.isOpen()) {
        qCritical().noquote() << "Reminders unavailable:" << QString::fromStdString(center.openError());
        return 1;
    }
    // Reminders it cannot show (no notification service, or one refusing them) stay pending for
    // the application's window or a later look.
    center.startDelivering();
    return QCoreApplication::exec();
}

} // namespace tarvo
