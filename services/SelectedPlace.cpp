/*
 * Tracks the place a screen shows. follow takes the manager's current selection and listens for
 * the selection notice; show swaps the watched place and calls the handlers; the place's status
 * and nickname watches feed statusChanged and nicknameChanged. Each watch holds a weak pointer to
 * the place it was made for, and a report from a place no longer shown is dropped. Call
 * setDetailsChanged after follow, because follow resets and so clears it.
 */
#include "services/SelectedPlace.h"

#include "services/TRLocation.h"
#include "services/TRLocationManager.h"

namespace tarvo {

void SelectedPlace::follow(TRLocationManager& manager, Handlers handlers, NotificationCenter* center) {
    // Ends the earlier selection and place watches and clears both handler sets before anything
    // new is installed.
    reset();
    handlers_ = std::move(handlers);
    watch(manager.selectedLocation());
    NotificationCenter& notices = center ? *center : NotificationCenter::defaultCenter();
    selection_ =
        notices.addObserver(TRLocationManagerDidUpdateSelectedLocationNotification, [this](const Notification& n) {
            std::shared_ptr<TRLocation> place;
            // A notice without the new-location key counts as no place, and a notice naming the
            // place already shown calls no handler.
            if (const auto* p = n.value<std::shared_ptr<TRLocation>>(TRLocationManagerNewLocationKey))
                place = *p;
            if (place != place_)
                show(std::move(place));
        });
}

void SelectedPlace::reset() {
    selection_.reset();
    status_.reset();
    nickname_.reset();
    place_.reset();
    handlers_ = {};
    detailsChanged_ = {};
}

void SelectedPlace::watch(std::shared_ptr<TRLocation> place) {
    status_.reset();
    nickname_.reset();
    place_ = std::move(place);
    if (!place_)
        return;
    std::weak_ptr<TRLocation> reporter = place_;
    status_ = place_->observePlacemarkStatus([this, reporter](const PropertyChange<TRPlacemarkStatus>& change) {
        // Only the after-change phase reports, so the handler reads the new status.
        if (change.phase == ChangePhase::After)
            statusChanged(reporter);
    });
    watchNickname();
}

void SelectedPlace::setDetailsChanged(DetailsChanged changed) {
    detailsChanged_ = std::move(changed);
    watchNickname();
}

void SelectedPlace::watchNickname() {
    nickname_.reset();
    // No nickname watch exists until a details handler is set, which is why setDetailsChanged
    // starts it again.
    if (!place_ || !detailsChanged_)
        return;
    std::weak_ptr<TRLocation> reporter = place_;
    nickname_ = place_->observeNickname([this, reporter](const PropertyChange<std::optional<std::string>>& change) {
        if (change.phase == ChangePhase::After)
            nicknameChanged(reporter);
    });
}

void SelectedPlace::show(std::shared_ptr<TRLocation> place) {
    watch(std::move(place));
    if (handlers_.placeChanged)
        handlers_.placeChanged(place_);
    // the handler may have shown yet another place
    if (const auto zone = timeZone(); zone && handlers_.zoneKnown)
        handlers_.zoneKnown(*zone);
}

void SelectedPlace::statusChanged(const std::weak_ptr<TRLocation>& reporter) {
    // A place that was let go, or is no longer the shown one, gets no reports.
    const auto place = reporter.lock();
    if (!place || place != place_)
        return;
    if (detailsChanged_) {
        detailsChanged_(place);
        if (place != place_)
            return; // the handler has shown another place
    }
    // The zone is read from the reporting place, which the checks above have shown is still the
    // one shown.
    if (const auto zone = place->addressTimeZone(); zone && handlers_.zoneKnown)
        handlers_.zoneKnown(*zone);
}

void SelectedPlace::nicknameChanged(const std::weak_ptr<TRLocation>& reporter) {
    const auto place = reporter.lock();
    if (place && place == place_ && detailsChanged_)
        detailsChanged_(place);
}

std::optional<TimeZone> SelectedPlace::timeZone() const { return place_ ? place_->addressTimeZone() : std::nullopt; }

} // namespace tarvo
