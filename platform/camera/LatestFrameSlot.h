#pragma once
// The newest camera frame, written by the capture queue for every frame and read by the GUI thread
// when it needs the picture (a screenshot). Storing swaps one counted reference; reading takes a
// reference under the same lock, so a frame is never released while a reader is taking it. The
// replaced frame is released after the lock is let go, so the writer never holds the lock while a
// buffer is freed. Header-only so that it can be built on its own (the ThreadSanitizer test).
#include <mutex>
#include <utility>

namespace tarvo {

template <typename Frame> class LatestSlot {
public:
    LatestSlot() = default;
    LatestSlot(const LatestSlot&) = delete;
    LatestSlot& operator=(const LatestSlot&) = delete;

    // Keeps `frame` as the newest one; the previous reference is released.
    void store(Frame frame) {
        {
            std::lock_guard lock(mutex_);
            std::swap(frame_, frame);
            hasFrame_ = true;
        }
        // `frame` now holds the previous one and is released here, outside the lock
    }

    // A reference to the newest frame (a default Frame before the first one).
    Frame load() const {
        std::lock_guard lock(mutex_);
        return frame_;
    }

    bool hasFrame() const {
        std::lock_guard lock(mutex_);
        return hasFrame_;
    }

    // Drops the frame (the slot reads as empty again).
    void reset() {
        Frame old;
        {
            std::lock_guard lock(mutex_);
            std::swap(frame_, old);
            hasFrame_ = false;
        }
    }

private:
    mutable std::mutex mutex_;
    Frame frame_{};
    bool hasFrame_ = false;
};

} // namespace tarvo

#ifndef TARVO_LATEST_SLOT_ONLY
#include "platform/camera/CameraFrame.h"
namespace tarvo {
// The slot a screen keeps the latest camera frame in.
using LatestFrameSlot = LatestSlot<CameraFrame>;
} // namespace tarvo
#endif
