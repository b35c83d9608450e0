#pragma once
// The sky of the shown day, computed once for the camera, map, panorama and shadow screens, which
// only draw and format it: for a body seen from a place, the local day of an instant in a calendar
// (the place's zone), the body's path over that day, its rise and set, and for the sun the paths of
// the March equinox and the June and December solstices of the shown year; for the instant, the
// body's position then and on each season day at the same clock time.
//
// The day part is computed again only when the body, the place, the zone or the local day change;
// moving the instant within the day computes only the positions of the instant. The rise and set of
// the day are computed at once (every screen reads them out); the paths when first read, so a day
// passed over (the default zone's before the place's arrives) costs no paths. Every position is a
// TRARSkyObjectPosition (the engine's horizontal coordinate, in radians); each screen turns it into
// its own drawing units.
#include "astronomy/SkyObject.h"
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "services/TRARSkyObjectPosition.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class DayModel {
public:
    enum Season { Equinox = 0, SummerSolstice = 1, WinterSolstice = 2 };
    static constexpr int kSeasonCount = 3;
    // The spacing of the paths: every half hour from 00:00 to the next midnight, both included
    // (49 samples on a 24-hour day); the whole hours are the major samples, all but the closing
    // midnight.
    static constexpr int kSampleMinutes = 30;

    struct SeasonDay {
        Instant event;                             // the equinox or solstice itself
        std::vector<TRARSkyObjectPosition> path;   // its local day, sampled as the day path
        std::optional<TRARSkyObjectPosition> rise; // of its local day; none on a day without one
        std::optional<TRARSkyObjectPosition> set;
        std::optional<TRARSkyObjectPosition> atShownTime; // the body on that day at the shown clock time
    };

    // Shows `instant` for `body` seen from `place`, its day read in `calendar` (the model keeps the
    // body for the paths it computes when first read). True when the day part was computed again. A
    // non-finite instant empties the model.
    bool update(std::shared_ptr<const SkyObject> body, const Location& place, const Calendar& calendar,
                Instant instant);
    // The day part alone (for a view that places its own instant): the local day of `day`. The
    // positions of the instant stay as they are while the day is the same.
    bool showDay(std::shared_ptr<const SkyObject> body, const Location& place, const Calendar& calendar, Instant day);
    // Nothing to show (no place).
    void clear();

    bool hasDay() const { return key_.has_value(); }
    // Counts the computations of the day part (a view redraws its paths when it moved on).
    unsigned dayGeneration() const { return dayGeneration_; }
    DateComponents day() const { return key_ ? key_->day : DateComponents{}; }
    const Calendar& calendar() const { return calendar_; }

    // ---- the instant
    Instant instant() const { return instant_; }
    // The body's position at the instant; none where it has none (or there is no instant).
    const std::optional<HorizontalCoordinate>& position() const { return position_; }

    // ---- the day
    const std::optional<TRARSkyObjectPosition>& rise() const { return shown_.rise; }
    const std::optional<TRARSkyObjectPosition>& set() const { return shown_.set; }
    const std::vector<TRARSkyObjectPosition>& dayPath() const { return paths().path; }
    // The season days (the sun only; for another body there are none).
    bool hasSeasons() const { return key_ && body_->skyObjectType() == SkyObjectTypeSun; }
    const SeasonDay& season(Season s) const { return paths().seasons[s]; }

private:
    struct Key {
        const SkyObject* body = nullptr;
        Coordinate2D coordinate;
        double altitude = 0;
        TimeZone zone;
        DateComponents day;
        bool operator==(const Key& other) const = default;
    };
    struct Day {
        std::optional<TRARSkyObjectPosition> rise, set;
        bool pathsDue = false; // the paths below are computed when first read
        std::vector<TRARSkyObjectPosition> path;
        std::array<SeasonDay, kSeasonCount> seasons;
    };
    const Day& paths() const;
    void placeSeasonsAtShownTime() const;

    // The day part and what it was computed for (none while the model is empty), counted.
    std::optional<Key> key_;
    std::shared_ptr<const SkyObject> body_;
    Location place_;
    Calendar calendar_;
    mutable Day shown_;
    unsigned dayGeneration_ = 0;
    // The positions of the instant.
    Instant instant_;
    std::optional<HorizontalCoordinate> position_;
};

// The whole hours of a path as the model holds it, each a major sample: from 00:00 to the next
// midnight (25 on a 24-hour day), or to 23:00 when `withNextMidnight` is false.
std::vector<TRARSkyObjectPosition> hourlySamples(const std::vector<TRARSkyObjectPosition>& path,
                                                 bool withNextMidnight = true);

} // namespace tarvo
