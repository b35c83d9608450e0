#include "events/ReminderBackgroundMode.h"

#include "events/TRUserNotificationsManager.h"
#include "platform/core/BoundaryTimeZoneLookup.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/WallClock.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/TerminationSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <memory>
#include <optional>

namespace tarvo {

namespace {

// How often the pending requests are computed afresh, by the wall clock: the daily ones reach 30
// days ahead, so they never run out while the window stays closed.
constexpr double kScheduleAheadEverySeconds = 86400.0;

} // namespace

int runReminderBackgroundMode(int argc, char** argv, std::shared_ptr<WallClock> clock) {
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    // A logout ends it through the normal quit, so reminders being shown are given back.
    quitOnTerminationSignals();
    if (clock)
        UserNotificationCenter::setCurrent(
            std::make_shared<UserNotificationCenter>(UserNotificationCenter::notificationsDirectory(), nullptr, clock));
    else
        clock = WallClock::system();
    UserNotificationCenter& center = UserNotificationCenter::current();
    if (!center.isOpen()) {
        qCritical().noquote() << "Reminders unavailable:" << QString::fromStdString(center.openError());
        return 1;
    }
    // The reminders' texts give times in the zone of their place, as the window's do.
    auto zones = std::make_shared<BoundaryTimeZoneLookup>(BoundaryTimeZoneLookup::defaultFile(),
                                                          std::make_shared<GazetteerTimeZoneLookup>());
    TimeZoneLookup::setShared(zones);
    PreferenceStore::standard().startWatchingForOutsideChanges();
    PreferenceStore::sharedGroup().startWatchingForOutsideChanges();

    // The same scheduler as the window's, on the place the window last stored, once a day: after a
    // look, so what fell due is claimed before the set is replaced.
    TRReminderEnvironment environment =
        TRUserNotificationsManager::storedPlaceEnvironment(PreferenceStore::sharedGroup());
    environment.center = &center;
    environment.now = [clock] { return clock->now(); };
    TRUserNotificationsManager engine(std::move(environment));
    std::optional<Instant> scheduledAt;
    center.setAfterLook([&] {
        const Instant now = clock->now();
        if (scheduledAt && now - *scheduledAt < kScheduleAheadEverySeconds && now >= *scheduledAt)
            return;
        scheduledAt = now;
        if (engine.notificationsAreEnabled())
            engine.updateAllScheduledNotifications();
    });
    // Reminders it cannot show (no notification service, or one refusing them) stay pending for
    // the application's window or a later look.
    center.startDelivering();
    const int result = QCoreApplication::exec();
    center.setAfterLook(nullptr);
    center.stopDelivering();
    center.waitUntilIdle();
    return result;
}

} // namespace tarvo
