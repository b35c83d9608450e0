#include "app/AllocatorSettings.h"

#include "platform/ui/FirstFrame.h"

#include <QTimer>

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
