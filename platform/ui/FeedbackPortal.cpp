/*
 * Keeps the portal's configuration, style sheet and modal flag in one function-local static,
 * created on first use and shared by every static accessor. resetForTesting restores all three
 * defaults in a single assignment.
 */
#include "platform/ui/FeedbackPortal.h"

namespace tarvo {

namespace {
struct PortalState {
    std::optional<FeedbackPortalConfiguration> configuration;
    FeedbackPortalStyleSheet styleSheet;
    bool modal = true;
};
PortalState& state() {
    static PortalState s;
    return s;
}
} // namespace

void FeedbackPortal::initialize(const FeedbackPortalConfiguration& configuration) {
    // Replaces any earlier configuration as a whole.
    state().configuration = configuration;
}

std::optional<FeedbackPortalConfiguration> FeedbackPortal::configuration() { return state().configuration; }

void FeedbackPortal::clearConfiguration() { state().configuration.reset(); }

void FeedbackPortal::setStyleSheet(const FeedbackPortalStyleSheet& styleSheet) { state().styleSheet = styleSheet; }

FeedbackPortalStyleSheet FeedbackPortal::styleSheet() { return state().styleSheet; }

bool FeedbackPortal::presentsModally() { return state().modal; }

void FeedbackPortal::setPresentsModally(bool modal) { state().modal = modal; }

void FeedbackPortal::resetForTesting() { state() = PortalState{}; }

} // namespace tarvo
