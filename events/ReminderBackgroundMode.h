#pragma once
// The reminders' background mode (`tarvo --reminders`): started at log-in by the autostart entry
// tarvo-reminders.desktop, it delivers the stored reminders that fall due while the application
// is closed. The store marks each delivery in a transaction, so a reminder is delivered once even
// while the application runs too.

namespace tarvo {

// Makes its own Qt application object when there is none, opens the application's notification
// store, delivers due requests as they fall due and runs until the process is ended. Returns the
// exit code (1 when the store cannot be opened).
int runReminderBackgroundMode(int argc, char** argv);

} // namespace tarvo
