/*
 * Keeps a per-thread chain of label spaces. Each constructor makes itself current and remembers
 * the previous space, and each destructor restores it, so nested spaces must end in reverse order
 * of creation.
 */
#include "skydrawing/OverlayLabelSpace.h"

namespace tarvo {

namespace {
thread_local OverlayLabelSpace* currentSpace = nullptr;
} // namespace

OverlayLabelSpace::OverlayLabelSpace() : previous_(currentSpace) { currentSpace = this; }

OverlayLabelSpace::~OverlayLabelSpace() { currentSpace = previous_; }

OverlayLabelSpace* OverlayLabelSpace::current() { return currentSpace; }

void OverlayLabelSpace::reserve(const QRectF& rect) {
    if (rect.isValid())
        reserved_.push_back(rect);
}

bool OverlayLabelSpace::claim(const QRectF& rect) {
    // The rectangle is recorded before the test, so asked() includes labels that were left out.
    asked_.push_back(rect);
    for (const auto* taken : {&reserved_, &claimed_}) {
        for (const QRectF& r : *taken) {
            if (r.intersects(rect))
                return false;
        }
    }
    claimed_.push_back(rect);
    return true;
}

} // namespace tarvo
