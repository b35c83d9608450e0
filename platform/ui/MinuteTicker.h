#pragma once
// The screens' clock and a tick at each of its minute boundaries. Screens that follow the current
// time (camera, map, panorama, shadow tool, the calendar's and the pages' "today") move on when a
// minute passes: one timer to the next whole minute, not a repaint loop, so a still screen stays idle.
#include "platform/core/Instant.h"

#include <QObject>
#include <functional>

class QTimer;

namespace tarvo {

class ScreenClock {
public:
    // The current time as the screens read it: the system clock unless a test set another.
    static Instant now();
    // Empty goes back to the system clock.
    static void setSource(std::function<Instant()> source);
};

class MinuteTicker : public QObject {
    Q_OBJECT
public:
    // Started at once: the first tick comes at the clock's next minute boundary.
    explicit MinuteTicker(QObject* parent = nullptr);

    // Milliseconds from `now` to a little past the next whole minute (at most a minute and that
    // little), so the minute read then is the new one.
    static int millisecondsToNextMinute(Instant now);
    // The milliseconds left before the next tick (-1 when stopped).
    int remainingMilliseconds() const;
    void start();
    void stop();

    // The timer's end: tells of the minute, then waits for the next boundary. Tests call it after
    // moving their clock.
    void minuteBoundaryReached();

signals:
    void minutePassed();

private:
    QTimer* timer_ = nullptr;
};

} // namespace tarvo
