#pragma once
// The reminders' background mode (`tarvo --reminders`): started at log-in by the autostart entry
// tarvo-reminders.desktop, it delivers the stored reminders that fall due while the application
// is closed. The store marks each delivery in a transaction, so a reminder is delivered once even
// while the application runs too.

#include <memory>

namespace tarvo {

class WallClock;

// Makes its own Qt application object when there is none, opens the application's notification
// store, delivers due requests as they fall due, schedules the coming ones afresh once a day (for
// the place the window last stored) and runs until SIGTERM or SIGINT, which quit it cleanly. The
// wall clock is the system's unless another is given (tests). Returns the exit code (1 when the
// store cannot be opened).
int runReminderBackgroundMode(int argc, char** argv, std::shared_ptr<WallClock> clock = nullptr);

} // namespace tarvo
