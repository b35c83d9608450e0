/*
 * Keeps one single-shot precise timer aimed just past the next whole minute of ScreenClock, and on
 * each timeout re-arms it before emitting minutePassed, so listeners reading the clock see the new
 * minute. ScreenClock reads a replaceable source kept in a function-local static and falls back to
 * the system clock while that source is empty.
 */
#include "platform/ui/MinuteTicker.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

std::function<Instant()>& clockSource() {
    static std::function<Instant()> source;
    return source;
}

// Timers may end a little early; the tick waits this much past the boundary.
constexpr int kPastBoundaryMilliseconds = 20;

} // namespace

Instant ScreenClock::now() { return clockSource() ? clockSource()() : Instant::now(); }

void ScreenClock::setSource(std::function<Instant()> source) { clockSource() = std::move(source); }

MinuteTicker::MinuteTicker(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer); // a coarse timer may end seconds after the boundary
    connect(timer_, &QTimer::timeout, this, [this] { minuteBoundaryReached(); });
    start();
}

int MinuteTicker::millisecondsToNextMinute(Instant now) {
    const double seconds = now.secondsSince1970();
    if (!std::isfinite(seconds))
        return 60000;
    const double intoMinute = seconds - std::floor(seconds / 60.0) * 60.0;
    // At 90.5 s since 1970, intoMinute is 30.5, so left is 29500 + 20 = 29520 ms.
    const int left = static_cast<int>(std::ceil((60.0 - intoMinute) * 1000.0)) + kPastBoundaryMilliseconds;
    return std::clamp(left, 1, 60000 + kPastBoundaryMilliseconds);
}

int MinuteTicker::remainingMilliseconds() const { return timer_->remainingTime(); }

void MinuteTicker::start() { timer_->start(millisecondsToNextMinute(ScreenClock::now())); }

void MinuteTicker::stop() { timer_->stop(); }

void MinuteTicker::minuteBoundaryReached() {
    start();
    emit minutePassed();
}

} // namespace tarvo
