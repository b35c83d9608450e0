#pragma once
// The wall clock reminders fire by. Its time stands still for no one: while the machine sleeps it
// runs on (the monotonic clock a QTimer counts does not), and it can be set (by time sync, the
// user, or the jump of a resume). Delivery sleeps until the clock reaches the next fire date or is
// set, whichever comes first.
#include "platform/core/Instant.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual Instant now() const = 0;
    // Calls `wake` once, on the thread of the Qt application object, when the clock reaches `at`,
    // or sooner when the clock is set; none: only when it is set. A new call replaces the last.
    // GUI thread.
    virtual void wakeAt(std::optional<Instant> at, std::function<void()> wake) = 0;

    // The system's clock (CLOCK_REALTIME; a timerfd that the kernel cancels when the clock is set).
    static std::shared_ptr<WallClock> system();
};

} // namespace tarvo
