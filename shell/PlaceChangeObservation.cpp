/*
 * Ties one place's status and nickname changes to a single handler, holding both observation
 * tokens so that reset ends them together.
 */
#include "shell/PlaceChangeObservation.h"

#include "services/TRLocation.h"

#include <QObject>
#include <QPointer>

namespace tarvo {

void PlaceChangeObservation::observe(const std::shared_ptr<TRLocation>& place, QObject* receiver, Handler changed) {
    // Reset comes first, so an empty place leaves nothing observed.
    reset();
    if (!place)
        return;
    // The closures hold the place weakly, so observing never keeps it alive.
    std::weak_ptr<TRLocation> weak = place;
    QPointer<QObject> guard(receiver);
    // Both closures share one copy of the handler.
    auto report = std::make_shared<Handler>(std::move(changed));
    status_ = place->observePlacemarkStatus([guard, weak, report](const PropertyChange<TRPlacemarkStatus>&) {
        if (guard)
            (*report)(weak);
    });
    nickname_ = place->observeNickname([guard, weak, report](const PropertyChange<std::optional<std::string>>&) {
        if (guard)
            (*report)(weak);
    });
}

void PlaceChangeObservation::reset() {
    status_.reset();
    nickname_.reset();
}

} // namespace tarvo
