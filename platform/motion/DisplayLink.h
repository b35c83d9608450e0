#pragma once
// A timer tied to the display's refresh: calls its action once per frame on the GUI thread while it is
// added and not paused, at up to the preferred frame rate.
#include "platform/motion/FrameClock.h"
#include <functional>
#include <memory>

namespace tarvo {

class DisplayLink {
public:
    using Action = std::function<void(DisplayLink&)>;

    // clock: the frames to follow (FrameClock::defaultClock() when empty). The link is idle until added.
    explicit DisplayLink(Action action, std::shared_ptr<FrameClock> clock = {});
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Frames per second wanted (0 = the display's rate); values above the display's rate give its rate.
    int preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
    void setPreferredFramesPerSecond(int fps);

    // Starts following the clock. Does nothing on an invalidated link.
    void addToRunLoop();
    bool isPaused() const { return paused_; }
    // A paused link leaves its clock, so a clock whose links are all paused stops ticking.
    void setPaused(bool paused);
    // Stops for good: the action is never called again.
    void invalidate();
    bool isValid() const { return valid_; }
    bool isRunning() const { return added_ && valid_ && !paused_; }

    // Time of the frame being delivered, of the next frame, and the frame interval (seconds).
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return timestamp_ + duration(); }
    double duration() const { return 1.0 / FrameClock::kFrameRate; }
    long long framesDelivered() const { return delivered_; }

private:
    friend class FrameClock;
    void frame(double t);

    Action action_;
    std::shared_ptr<FrameClock> clock_;
    int preferredFramesPerSecond_ = 0;
    double timestamp_ = 0;
    double lastDelivered_ = -1e300;
    long long delivered_ = 0;
    bool added_ = false;
    bool valid_ = true;
    bool paused_ = false;
};

} // namespace tarvo
