#pragma once
// Work that must not hold up the program's first painted frame (finding cameras, reading the towns of
// the gazetteer) waits here until that frame is on the screen.
#include <QPointer>

#include <functional>

class QObject;
class QWidget;

namespace tarvo::FirstFrame {

// Watches `window` for its first paint; until it has been painted and flushed, runAfter() queues.
void watch(QWidget* window);
// True once the watched window's first frame is out (and when no window is watched at all).
bool isPainted();
// Runs `work` on the GUI thread after the first frame: at once when it is out or no window is
// watched, else then. Dropped when `context` is given and gone by that time.
void runAfter(QObject* context, std::function<void()> work);

} // namespace tarvo::FirstFrame
