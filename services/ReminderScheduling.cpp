/*
 * Keeps the one installed reminder engine behind a mutex and hands out a do-nothing engine while
 * none is installed, so callers never get a null pointer.
 */
#include "services/ReminderScheduling.h"

#include <mutex>

namespace tarvo {
namespace {

struct SharedEngine {
    std::mutex mutex;
    std::shared_ptr<ReminderScheduling> installed;
    std::shared_ptr<ReminderScheduling> none = std::make_shared<ReminderScheduling>();
};

SharedEngine& sharedEngine() {
    static SharedEngine state;
    return state;
}

} // namespace

std::shared_ptr<ReminderScheduling> ReminderScheduling::shared() {
    auto& state = sharedEngine();
    std::lock_guard lock(state.mutex);
    // The pointer is copied under the lock, so the caller keeps its engine alive even if setShared
    // replaces it meanwhile.
    return state.installed ? state.installed : state.none;
}

void ReminderScheduling::setShared(std::shared_ptr<ReminderScheduling> engine) {
    auto& state = sharedEngine();
    std::lock_guard lock(state.mutex);
    state.installed = std::move(engine);
}

} // namespace tarvo
