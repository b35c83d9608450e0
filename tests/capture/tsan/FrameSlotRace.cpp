// The latest-frame slot under a producer thread, built with ThreadSanitizer on its own (the rest of
// the program is not, as Qt is not built for it). A camera thread stores frames as fast as it can
// while this thread takes the newest and reads every pixel of it, as a screenshot does; a frame
// released during the read, or a torn store, is a data race TSan reports, or a mixed frame we see.
#define TARVO_LATEST_SLOT_ONLY
#include "platform/camera/LatestFrameSlot.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Buffer {
    explicit Buffer(std::uint8_t n) : number(n), pixels(4096, n) {}
    std::uint8_t number;
    std::vector<std::uint8_t> pixels;
};
using Frame = std::shared_ptr<const Buffer>;

} // namespace

int main() {
    tarvo::LatestSlot<Frame> slot;
    std::atomic<bool> done = false;
    constexpr int kFrames = 20000;

    std::thread camera([&] {
        for (int i = 1; i <= kFrames; ++i)
            slot.store(std::make_shared<const Buffer>(static_cast<std::uint8_t>(i)));
        done = true;
    });

    int reads = 0;
    int mixed = 0;
    while (!done.load() || reads < 100) {
        const Frame frame = slot.load();
        if (!frame)
            continue;
        ++reads;
        for (std::uint8_t value : frame->pixels)
            mixed += value != frame->number;
        if (reads % 500 == 0)
            slot.reset(); // the screen dropping its frame meanwhile
    }
    camera.join();
    std::printf("%d frames stored, %d read, %d mixed\n", kFrames, reads, mixed);
    return mixed == 0 ? 0 : 1;
}
