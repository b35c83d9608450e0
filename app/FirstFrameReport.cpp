/*
 * Reports cold-start timing when TARVO_EXIT_AFTER_FIRST_FRAME is exactly "1". installIfRequested
 * makes a FirstFrameReport a child of the window, and the report filters the window's events. On
 * the first paint event it queues one line to stdout and then quits the application. That line
 * gives the elapsed monotonic time, the wall clock, the GUI thread's CPU time and the page faults.
 */
#include "app/FirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <sys/resource.h>

namespace tarvo {

std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // A time of 2 s and 500 ns gives 2000000500; the multiplication is done in 64 bits.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool FirstFrameReport::requested() {
    const char* value = std::getenv(kExitAfterFirstFrameVariable);
    return value && std::string_view(value) == "1";
}

void FirstFrameReport::installIfRequested(QWidget* window, std::int64_t startNanoseconds) {
    if (!window || !requested())
        return;
    // The window is the QObject parent and deletes the report with itself.
    new FirstFrameReport(window, startNanoseconds);
}

FirstFrameReport::FirstFrameReport(QWidget* window, std::int64_t startNanoseconds)
    : QObject(window), start_(startNanoseconds) {
    window->installEventFilter(this);
}

bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !reported_) {
        // Set before queueing, so paints that come before the quit queue no second report.
        reported_ = true;
        // After this paint has been flushed to the screen.
        QTimer::singleShot(0, this, [this] {
            const std::int64_t now = monotonicNanoseconds();
            timespec wall{};
            clock_gettime(CLOCK_REALTIME, &wall);
            // What the GUI thread spent to get there, which a busy machine's waiting doesn't change.
            rusage thread{};
            rusage process{};
            getrusage(RUSAGE_THREAD, &thread);
            getrusage(RUSAGE_SELF, &process);
            // Sums user and system time: utime 1 s 200000 us plus stime 0 s 300000 us gives 1000 +
            // 500 = 1500 ms.
            const double threadCpuMs = (thread.ru_utime.tv_sec + thread.ru_stime.tv_sec) * 1e3 +
                                       (thread.ru_utime.tv_usec + thread.ru_stime.tv_usec) / 1e3;
            // The wall clock too, for a script that started the program to compare with its own.
            std::printf("tarvo: first frame %.1f ms after start, at monotonic %lld ns, realtime %lld.%06ld s, "
                        "main thread %.1f ms CPU, %ld page faults (process %ld)\n",
                        static_cast<double>(now - start_) / 1e6, static_cast<long long>(now),
                        static_cast<long long>(wall.tv_sec), static_cast<long>(wall.tv_nsec / 1000), threadCpuMs,
                        thread.ru_minflt + thread.ru_majflt, process.ru_minflt + process.ru_majflt);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    // The event always goes on to the window; the report only watches.
    return QObject::eventFilter(watched, event);
}

} // namespace tarvo
