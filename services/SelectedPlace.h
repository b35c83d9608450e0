#pragma once
// The selected place as a screen follows it: which place is shown, and when the zone of its address
// is known. One object in place of each screen's own watch of the selection notice and of the
// place's address lookup. A place whose lookup is still running is shown at once (placeChanged)
// and its zone comes when the lookup finds it (zoneKnown); screens hand that zone to their views.
// Screens that show the place's names also hear of every change of its lookup status and nickname
// (detailsChanged).
#include "platform/core/TimeZone.h"
#include "platform/system/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

class TRLocation;
class TRLocationManager;

class SelectedPlace {
public:
    struct Handlers {
        // Another place is shown (also none); its zone may be unknown yet.
        std::function<void(const std::shared_ptr<TRLocation>& place)> placeChanged;
        // The zone of the shown place's address is known: right after placeChanged when its address
        // was found already, else when its lookup finds it (and again on a later lookup).
        std::function<void(const TimeZone& zone)> zoneKnown;
    };
    using DetailsChanged = std::function<void(const std::shared_ptr<TRLocation>& place)>;

    SelectedPlace() = default;
    SelectedPlace(const SelectedPlace&) = delete;
    SelectedPlace& operator=(const SelectedPlace&) = delete;

    // Shows `manager`'s selected place (without a report) and follows its selection from now on,
    // through the selection notice on `center` (nullptr: the default centre).
    void follow(TRLocationManager& manager, Handlers handlers, NotificationCenter* center = nullptr);
    // Also tells, from now until reset(), of every change of the shown place's address lookup status
    // (pending, found, failed) and of its nickname: for screens that show its names. Before zoneKnown
    // when both come of one change.
    void setDetailsChanged(DetailsChanged changed);
    // Shows `place` as if selected: placeChanged, then zoneKnown when its zone is known.
    void show(std::shared_ptr<TRLocation> place);
    // Ends every report.
    void reset();

    const std::shared_ptr<TRLocation>& place() const { return place_; }
    // The zone of the shown place's address, none until it is known.
    std::optional<TimeZone> timeZone() const;

private:
    void watch(std::shared_ptr<TRLocation> place);
    void statusChanged(const std::weak_ptr<TRLocation>& reporter);
    void nicknameChanged(const std::weak_ptr<TRLocation>& reporter);

    void watchNickname();

    Handlers handlers_;
    DetailsChanged detailsChanged_;
    std::shared_ptr<TRLocation> place_;
    // Last: the watches end before what they call into.
    ObservationToken status_;
    ObservationToken nickname_;
    ObservationToken selection_;
};

} // namespace tarvo
