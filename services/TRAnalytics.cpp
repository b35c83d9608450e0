/*
 * Routes every logEvent overload into the one that takes attributes, which sends the event to an
 * installed handler or else to the platform sink. The handler lives in a function-local static
 * guarded by a mutex.
 */
#include "services/TRAnalytics.h"

#include "platform/system/AnalyticsSink.h"

#include <mutex>

namespace tarvo {

namespace {

struct HandlerState {
    std::mutex mutex;
    TRAnalytics::Handler handler;
};

HandlerState& handlerState() {
    static HandlerState state;
    return state;
}

} // namespace

void TRAnalytics::logEvent(const std::string& name) { logEvent(name, Attributes{}); }

void TRAnalytics::logEvent(const std::string& name, const std::string& screen) {
    logEvent(name, Attributes{{TRAnalyticsScreenNameKey, screen}});
}

void TRAnalytics::logEvent(const std::string& name, const std::string& screen, const Attributes& attributes) {
    Attributes withScreen = attributes;
    withScreen[TRAnalyticsScreenNameKey] = screen;
    logEvent(name, withScreen);
}

void TRAnalytics::logEvent(const std::string& name, const Attributes& attributes) {
    Handler handler;
    {
        auto& state = handlerState();
        std::lock_guard lock(state.mutex);
        // The handler is copied under the lock and called only after the lock is released, so a
        // handler that logs or calls setHandler does not deadlock on the non-recursive mutex.
        handler = state.handler;
    }
    if (handler)
        handler(name, attributes);
    else
        AnalyticsSink::shared().logEvent(name, attributes);
}

void TRAnalytics::setHandler(Handler handler) {
    auto& state = handlerState();
    std::lock_guard lock(state.mutex);
    state.handler = std::move(handler);
}

} // namespace tarvo
