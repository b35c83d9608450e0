#pragma once
// Watches what the location screens show of one place: its address lookup status and its nickname.
#include "platform/system/NotificationCenter.h"

#include <functional>
#include <memory>

class QObject;

namespace tarvo {

class TRLocation;

class PlaceChangeObservation {
public:
    using Handler = std::function<void(const std::weak_ptr<TRLocation>& reporter)>;

    // Stops watching the former place, then watches `place` (none: nothing). On every change of its
    // status or nickname `changed` runs with the place, while `receiver` lives.
    void observe(const std::shared_ptr<TRLocation>& place, QObject* receiver, Handler changed);
    void reset();

private:
    ObservationToken status_;
    ObservationToken nickname_;
};

} // namespace tarvo
