#pragma once
// Work that must not hold up the program's first painted frame (finding cameras, reading the towns of
// the gazetteer) waits here until that frame is on the screen.
#include <QPointer>

#include <functional>

class QObject;
class QWidget;

namespace tarvo::FirstFrame {

// A window that is never painted (started minimised, on a display that shows nothing) holds nothing
// up for longer than this.
inline constexpr int kLatestMilliseconds = 2000;
// No such limit: the queue waits for the first paint however late (a start measured under a
// profiler, where the first paint may take far longer while showing what a real start shows).
inline constexpr int kNoDeadline = -1;

// Watches `window` for its first paint; until it has been painted and flushed, runAfter() queues,
// for `latestMilliseconds` at most (kNoDeadline: until the paint).
void watch(QWidget* window, int latestMilliseconds = kLatestMilliseconds);
// True once the watched window's first frame is out (and when no window is watched at all).
bool isPainted();
// Runs `work` on the GUI thread after the first frame: at once when it is out or no window is
// watched, else then. Dropped when `context` is given and gone by that time.
void runAfter(QObject* context, std::function<void()> work);

} // namespace tarvo::FirstFrame
