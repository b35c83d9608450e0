#include "platform/motion/DisplayLink.h"
#include <algorithm>

namespace tarvo {

DisplayLink::DisplayLink(Action action, std::shared_ptr<FrameClock> clock)
    : action_(std::move(action)), clock_(clock ? std::move(clock) : FrameClock::defaultClock()) {}

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::setPreferredFramesPerSecond(int fps) { preferredFramesPerSecond_ = std::max(0, fps); }

void DisplayLink::addToRunLoop() {
    if (!valid_ || added_)
        return;
    added_ = true;
    if (!paused_)
        clock_->addLink(this);
}

void DisplayLink::setPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    if (!added_ || !valid_)
        return;
    if (paused)
        clock_->removeLink(this);
    else
        clock_->addLink(this);
}

void DisplayLink::invalidate() {
    if (added_)
        clock_->removeLink(this);
    added_ = false;
    valid_ = false;
}

void DisplayLink::frame(double t) {
    if (!valid_ || paused_ || !action_)
        return;
    // Below the display's rate, skip frames so that deliveries are at least 1/fps apart.
    const int fps = preferredFramesPerSecond_;
    if (fps > 0 && fps < FrameClock::kFrameRate) {
        const double minimum = 1.0 / fps - 0.5 / FrameClock::kFrameRate;
        if (t - lastDelivered_ < minimum)
            return;
    }
    lastDelivered_ = t;
    timestamp_ = t;
    ++delivered_;
    // The action may invalidate or even delete this link; nothing of it is touched afterwards.
    Action action = action_;
    action(*this);
}

} // namespace tarvo
