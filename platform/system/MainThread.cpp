/*
 * Hands work to the Qt application's event loop, and keeps it in a mutex-guarded queue while no
 * application object exists. runOnMainThread and processMainThreadEventsUntil flush that queue
 * before doing anything else, so work queued earlier is posted ahead of later work. Without an
 * application, isMainThread compares against the thread that first called it.
 */
#include "platform/system/MainThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <deque>
#include <mutex>
#include <thread>

namespace tarvo {

namespace {
std::mutex& pendingMutex() {
    static std::mutex m;
    return m;
}
std::deque<std::function<void()>>& pending() {
    static std::deque<std::function<void()>> q;
    return q;
}
std::thread::id& firstThread() {
    // Set on the first call to this function, so before an application exists the first thread
    // that asks becomes the main thread.
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

void post(QCoreApplication* app, std::function<void()> work) {
    // A queued connection runs the lambda when the application's thread next processes events, and
    // never inside this call, even on that thread.
    QMetaObject::invokeMethod(
        app, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}
} // namespace

void runOnMainThread(std::function<void()> work) {
    if (!work)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::lock_guard lock(pendingMutex());
        pending().push_back(std::move(work));
        return;
    }
    // Flushing first keeps the order: work buffered before the application existed is posted
    // before this work.
    drainMainThreadQueue();
    post(app, std::move(work));
}

bool isMainThread() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == firstThread();
}

int drainMainThreadQueue() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    std::deque<std::function<void()>> queued;
    {
        std::lock_guard lock(pendingMutex());
        queued.swap(pending());
    }
    for (auto& work : queued)
        post(app, std::move(work));
    // Moving out of each std::function leaves its slot in the deque, so size() still counts every
    // entry that was handed over.
    return static_cast<int>(queued.size());
}

bool processMainThreadEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    drainMainThreadQueue();
    while (!condition()) {
        // The condition is checked once more so that one which turned true at the deadline still
        // reports true.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Delivers the events still posted for every receiver, queued invocations included.
        QCoreApplication::sendPostedEvents(nullptr, 0);
        // Sleeps only while still waiting, so the loop does not spin at full speed.
        if (!condition())
            QThread::msleep(1);
    }
    return true;
}

} // namespace tarvo
