#pragma once
// Running work on the GUI thread (the thread of the Qt application object).
#include <functional>

namespace tarvo {

// Queues `work` to run later on the GUI thread's event loop, never inside this call (also when
// called on the GUI thread). Without an application object the work waits until one exists and
// `drainMainThreadQueue` or the next `runOnMainThread` with an application hands it over.
void runOnMainThread(std::function<void()> work);

// True on the GUI thread (or, before an application object exists, on the thread that first
// asked).
bool isMainThread();

// Hands work queued before the application object existed to the event loop; returns how many.
int drainMainThreadQueue();

// Runs the GUI thread's event loop until `condition` holds or `timeoutMs` passes; returns the
// final value of `condition`. For tests and start-up code on the GUI thread.
bool processMainThreadEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace tarvo
