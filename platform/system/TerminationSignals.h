#pragma once
// A logout (SIGTERM) or Ctrl+C (SIGINT) ends the program through its normal quit: the Qt event
// loop returns, aboutToQuit runs, and what the program holds (leases on reminders being shown,
// settings not yet written) is given back or saved instead of lost with the process.

namespace tarvo {

// Makes SIGTERM and SIGINT quit the Qt application object's event loop. The handler only writes
// to a pipe (async-signal-safe); the event loop reads it and calls QCoreApplication::quit. A second
// signal while quitting ends the process at once. Call on the GUI thread once the application
// object exists; calling again does nothing.
void quitOnTerminationSignals();

} // namespace tarvo
