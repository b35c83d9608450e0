#include "platform/core/TimeZoneLookup.h"

#include <mutex>

namespace tarvo {
namespace {

struct SharedLookup {
    std::mutex mutex;
    std::shared_ptr<const TimeZoneLookup> lookup;
};

SharedLookup& sharedLookup() {
    static SharedLookup state;
    return state;
}

} // namespace

std::shared_ptr<const TimeZoneLookup> TimeZoneLookup::shared() {
    auto& state = sharedLookup();
    std::lock_guard lock(state.mutex);
    return state.lookup;
}

void TimeZoneLookup::setShared(std::shared_ptr<const TimeZoneLookup> lookup) {
    auto& state = sharedLookup();
    std::lock_guard lock(state.mutex);
    state.lookup = std::move(lookup);
}

} // namespace tarvo
