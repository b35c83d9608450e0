#include "app/FirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace tarvo {

std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void FirstFrameReport::installIfRequested(QWidget* window, std::int64_t startNanoseconds) {
    const char* value = std::getenv(kExitAfterFirstFrameVariable);
    if (!window || !value || std::string_view(value) != "1")
        return;
    new FirstFrameReport(window, startNanoseconds);
}

FirstFrameReport::FirstFrameReport(QWidget* window, std::int64_t startNanoseconds)
    : QObject(window), start_(startNanoseconds) {
    window->installEventFilter(this);
}

bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !reported_) {
        reported_ = true;
        // After this paint has been flushed to the screen.
        QTimer::singleShot(0, this, [this] {
            const std::int64_t now = monotonicNanoseconds();
            timespec wall{};
            clock_gettime(CLOCK_REALTIME, &wall);
            // The wall clock too, for a script that started the program to compare with its own.
            std::printf("tarvo: first frame %.1f ms after start, at monotonic %lld ns, realtime %lld.%06ld s\n",
                        static_cast<double>(now - start_) / 1e6, static_cast<long long>(now),
                        static_cast<long long>(wall.tv_sec), static_cast<long>(wall.tv_nsec / 1000));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvo
