/*
 * Keeps the list of display links a clock serves and delivers frames to them. The screen clock
 * uses a single-shot GUI-thread timer that reschedules itself on a 60 Hz grid, starting when the
 * first link joins. The manual clock delivers each boundary a test advances past. The screen
 * clock's addLink and removeLink overrides also start and stop its timer.
 */
#include "platform/motion/FrameClock.h"
#include "platform/motion/DisplayLink.h"
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvo {

namespace {
// A function-local static, so it is initialised before its first use.
std::shared_ptr<FrameClock>& installedClock() {
    static std::shared_ptr<FrameClock> clock;
    return clock;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

FrameClock::~FrameClock() = default;

std::shared_ptr<FrameClock> FrameClock::defaultClock() {
    if (auto& c = installedClock())
        return c;
    static const std::shared_ptr<FrameClock> screen = std::make_shared<ScreenFrameClock>();
    return screen;
}

void FrameClock::setDefaultClock(std::shared_ptr<FrameClock> clock) { installedClock() = std::move(clock); }

void FrameClock::addLink(DisplayLink* link) {
    // Adding a link that is already present does nothing, so the list holds each link once.
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void FrameClock::removeLink(DisplayLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void FrameClock::deliverFrame(double t) {
    // An action may add, invalidate or delete links: deliver to a snapshot, skipping links gone since.
    const std::vector<DisplayLink*> snapshot = links_;
    for (DisplayLink* link : snapshot) {
        // A link removed by an earlier action in the same frame is skipped, so a deleted link is
        // never called.
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->frame(t);
    }
}

// ---------------------------------------------------------------------------------------------

ScreenFrameClock::ScreenFrameClock() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
    // Frames belong to the GUI thread whichever thread made the clock first.
    if (auto* app = QCoreApplication::instance(); app && thread() != app->thread()) {
        moveToThread(app->thread());
    }
}

ScreenFrameClock::~ScreenFrameClock() = default;

double ScreenFrameClock::now() const { return steadySeconds(); }

void ScreenFrameClock::addLink(DisplayLink* link) {
    // Joining an idle clock restarts the grid at now, so the first frame falls one period later.
    const bool wasIdle = !hasLinks();
    FrameClock::addLink(link);
    if (wasIdle) {
        origin_ = now();
        frame_ = 0;
        scheduleNext();
    }
}

void ScreenFrameClock::removeLink(DisplayLink* link) {
    FrameClock::removeLink(link);
    if (!hasLinks())
        timer_.stop();
}

void ScreenFrameClock::scheduleNext() {
    const double period = 1.0 / kFrameRate;
    const double t = now();
    // Keep to the 60 Hz grid; after a stall, skip the frames that were missed.
    long long next = frame_ + 1;
    // After a stall, say origin 0, frame_ 0 and t = 0.1, due = floor(6) + 1 = 7. Frames 1 to 6 are
    // skipped and the wait is 7/60 - 0.1, about 17 ms.
    const long long due = static_cast<long long>(std::floor((t - origin_) / period)) + 1;
    if (due > next)
        next = due;
    // fire() increments frame_ before delivering, so the frame it delivers is next.
    frame_ = next - 1;
    const double wait = origin_ + static_cast<double>(next) * period - t;
    // The wait is rounded to whole milliseconds, and a negative wait becomes 0.
    timer_.start(std::max(0, static_cast<int>(std::lround(wait * 1000.0))));
}

void ScreenFrameClock::fire() {
    ++frame_;
    deliverFrame(origin_ + static_cast<double>(frame_) / kFrameRate);
    if (hasLinks())
        scheduleNext();
}

// ---------------------------------------------------------------------------------------------

void ManualFrameClock::advance(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return;
    const double period = 1.0 / kFrameRate;
    const double end = now_ + seconds;
    // Frame boundaries are the multiples of the period.
    double next = (std::floor(now_ / period + 1e-9) + 1.0) * period;
    while (next <= end + 1e-12) {
        now_ = next;
        ++frames_;
        deliverFrame(now_);
        next += period;
    }
    now_ = end;
}

void ManualFrameClock::step(int frames) {
    for (int i = 0; i < frames; ++i)
        advance(1.0 / kFrameRate);
}

} // namespace tarvo
