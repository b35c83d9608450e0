#pragma once
// What the location and start-up code asks of the reminder engine. The engine installs itself
// with setShared; until then every question answers "no reminders" and rescheduling does nothing.
#include <memory>

namespace tarvo {

class ReminderScheduling {
public:
    virtual ~ReminderScheduling() = default;
    // True when at least one reminder type is switched on.
    virtual bool notificationsAreEnabled() { return false; }
    // Recomputes and schedules every enabled reminder for the device's last known place.
    virtual void updateAllScheduledNotifications() {}

    // The installed engine (a do-nothing one by default).
    static std::shared_ptr<ReminderScheduling> shared();
    // Installs an engine; nullptr goes back to the do-nothing one.
    static void setShared(std::shared_ptr<ReminderScheduling> engine);
};

} // namespace tarvo
