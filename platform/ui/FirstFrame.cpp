/*
 * Holds work back until a watched window's first paint has been handled, or until a deadline
 * passes. watch() resets the shared State and attaches a Watcher to the window. The Watcher's
 * first Paint schedules flush() through a zero-delay timer, and flush() marks the window painted
 * and runs the queue. runAfter() runs work at once when isPainted() is true and queues it
 * otherwise.
 */
#include "platform/ui/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace tarvo::FirstFrame {
namespace {

struct Queued {
    QPointer<QObject> context;
    // Tells a null context (always run) from one that was set and later destroyed, since the
    // QPointer reads null in both cases.
    bool hasContext = false;
    std::function<void()> work;
};

struct State {
    bool watching = false;
    bool painted = false;
    std::vector<Queued> queue;
};

State& state() {
    static State s;
    return s;
}

void flush() {
    State& s = state();
    s.painted = true;
    // The queue is swapped out before it runs, so work that calls runAfter() finds painted already
    // true and runs at once instead of adding to the list being iterated.
    auto queue = std::exchange(s.queue, {});
    for (auto& item : queue)
        if (!item.hasContext || item.context)
            item.work();
}

class Watcher : public QObject {
public:
    explicit Watcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint has been flushed to the screen.
            QTimer::singleShot(0, this, [this] {
                flush();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

void watch(QWidget* window, int latestMilliseconds) {
    if (!window)
        return;
    State& s = state();
    s.watching = true;
    // A second watch() sets painted back to false, so runAfter() queues again until the new window
    // paints.
    s.painted = false;
    new Watcher(window);
    if (latestMilliseconds < 0)
        return;
    // The timer is parented to the window, so it never fires once the window is gone. If the paint
    // came first, painted is already true and flush is skipped.
    QTimer::singleShot(latestMilliseconds, window, [] {
        if (!state().painted)
            flush();
    });
}

bool isPainted() {
    const State& s = state();
    return !s.watching || s.painted;
}

void runAfter(QObject* context, std::function<void()> work) {
    if (!work)
        return;
    if (isPainted()) {
        work();
        return;
    }
    state().queue.push_back(Queued{context, context != nullptr, std::move(work)});
}

} // namespace tarvo::FirstFrame
