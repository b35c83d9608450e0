/*
 * Tunes glibc's malloc in two phases: at the start, blocks under 64 MiB come from the heap and up
 * to 256 MiB of freed top stays in it; three seconds after the first frame, lower thresholds apply
 * and malloc_trim returns free memory. Without M_ARENA_MAX each call compiles to nothing.
 */
#include "app/AllocatorSettings.h"

#include "platform/ui/FirstFrame.h"

#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace tarvo {

namespace {
constexpr int kSettleAfterFirstFrameMs = 3000;
} // namespace

void useStartAllocatorSettings() {
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void prepareHeapForTheStart() {
#if defined(M_ARENA_MAX) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kBytes = 14u << 20;
    // With the start settings in place, 14 MiB is under the mmap threshold, so it comes from the
    // heap and stays there once freed.
    void* block = std::malloc(kBytes);
    if (!block)
        return;
    // madvise needs an aligned start: the start is rounded up and the end down to multiples of
    // 4096, so a block at 0x1010 is touched from 0x2000.
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + 4095) & ~std::uintptr_t{4095};
    const auto to = (reinterpret_cast<std::uintptr_t>(block) + kBytes) & ~std::uintptr_t{4095};
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    std::free(block);
#endif
}

void useSteadyAllocatorSettings() {
#if defined(M_ARENA_MAX)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    malloc_trim(0);
#endif
}

void settleAllocatorAfterTheStart() {
    FirstFrame::runAfter(nullptr,
                         [] { QTimer::singleShot(kSettleAfterFirstFrameMs, [] { useSteadyAllocatorSettings(); }); });
}

} // namespace tarvo
