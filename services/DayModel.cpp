/*
 * Works out what a day view of a sky body shows: the rise and set positions of the shown local
 * date and a half-hourly path, plus, when hasSeasons() holds, the same for the equinox and
 * solstice days of that year. showDay recomputes only when its key changes, bumping
 * dayGeneration_, and marks the paths due. The paths are built lazily by the first paths() call
 * after that. update also moves the held instant and its position, and places the season markers
 * at the shown clock time.
 */
#include "services/DayModel.h"

#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "services/SkyReadout.h"
#include "services/TimeSelection.h"

#include <cmath>

namespace tarvo {

namespace {

// No time means no position, so a missing rise or set stays empty.
std::optional<TRARSkyObjectPosition> positionAt(const SkyObject& body, const Location& place,
                                                std::optional<Instant> time) {
    if (!time)
        return std::nullopt;
    return TRARSkyObjectPosition(body.horizontalCoordinatesForTime(*time, place), *time);
}

// Every half hour of the local day `day`: the whole hours are major, all but the closing midnight.
std::vector<TRARSkyObjectPosition> halfHourlyPath(const SkyObject& body, const Location& place,
                                                  const DateComponents& day, const Calendar& calendar) {
    std::vector<TRARSkyObjectPosition> path = dayPathSamples(body, place, day, calendar, DayModel::kSampleMinutes);
    // Samples at even indices fall on whole hours. For 49 samples, indices 0 to 46 are marked and
    // index 48, the closing midnight, is not, since 48 + 1 < 49 fails.
    for (std::size_t i = 0; i + 1 < path.size(); i += 2)
        path[i].setIsMajorPosition(true);
    return path;
}

} // namespace

bool DayModel::update(std::shared_ptr<const SkyObject> body, const Location& place, const Calendar& calendar,
                      Instant instant) {
    // showDay has taken `body` by then, so the code below uses body_. The position moves even when
    // the day is unchanged. Seasons are re-placed here only once paths exist; otherwise paths()
    // places them.
    const bool computed = showDay(std::move(body), place, calendar, instant);
    if (hasDay()) {
        instant_ = instant;
        position_ = body_->horizontalCoordinatesForTime(instant, place_);
        if (!shown_.pathsDue)
            placeSeasonsAtShownTime();
    }
    return computed;
}

bool DayModel::showDay(std::shared_ptr<const SkyObject> body, const Location& place, const Calendar& calendar,
                       Instant day) {
    // A null body or a non-finite instant empties the model and reports no recomputation.
    if (!body || !std::isfinite(day.secondsSince1970())) {
        clear();
        return false;
    }
    const DateComponents local = calendar.components(day);
    const DateComponents date{local.year, local.month, local.day, 0, 0, 0};
    // The body is compared by pointer, so another object for the same body counts as a new day.
    Key key{body.get(), place.coordinate(), place.altitude(), calendar.timeZone(), date};
    if (key_ && *key_ == key)
        return false;
    key_ = std::move(key);
    body_ = std::move(body);
    place_ = place;
    calendar_ = calendar;
    ++dayGeneration_;
    shown_ = {};
    // Rise and set are searched from local noon of the shown date.
    const TRRiseSetTimes times =
        riseSetOfShownDay(*body_, place_, instantAtMinuteOfDay(date, 12 * 60, calendar_), calendar_);
    shown_.rise = positionAt(*body_, place_, times.riseTime());
    shown_.set = positionAt(*body_, place_, times.setTime());
    shown_.pathsDue = true;
    // The instant held stays where it is on the same day (a new body or place), else it is `day`.
    const DateComponents held = calendar_.components(instant_);
    // An instant that is not finite, as after clear(), never counts as the same day.
    const bool sameDay = std::isfinite(instant_.secondsSince1970()) && held.year == date.year &&
                         held.month == date.month && held.day == date.day;
    instant_ = sameDay ? instant_ : day;
    position_ = body_->horizontalCoordinatesForTime(instant_, place_);
    return true;
}

void DayModel::clear() {
    key_.reset();
    body_.reset();
    shown_ = {};
    instant_ = Instant();
    position_.reset();
    ++dayGeneration_;
}

// Needs a shown day, since key_ and body_ are dereferenced. Results stay cached until showDay sets
// pathsDue again.
const DayModel::Day& DayModel::paths() const {
    if (!shown_.pathsDue)
        return shown_;
    shown_.pathsDue = false;
    const DateComponents& day = key_->day;
    shown_.path = halfHourlyPath(*body_, place_, day, calendar_);
    if (!hasSeasons())
        return shown_;
    // The seasons of the shown local year (12:00 GMT of the shown date is in that year).
    const Instant dayNoon = eventDayInstant(day.year, day.month, day.day);
    const Instant events[kSeasonCount] = {SunObject::vernalEquinoxForYear(dayNoon),
                                          SunObject::summerSolsticeForYear(dayNoon),
                                          SunObject::winterSolsticeForYear(dayNoon)};
    for (int s = 0; s < kSeasonCount; ++s) {
        SeasonDay& season = shown_.seasons[s];
        season.event = events[s];
        // A season whose event instant is invalid keeps no path, rise or set.
        if (!season.event.isValid())
            continue;
        season.path = halfHourlyPath(*body_, place_, calendar_.components(season.event), calendar_);
        const TRRiseSetTimes seasonTimes = riseSetOfShownDay(*body_, place_, season.event, calendar_);
        season.rise = positionAt(*body_, place_, seasonTimes.riseTime());
        season.set = positionAt(*body_, place_, seasonTimes.setTime());
    }
    placeSeasonsAtShownTime();
    return shown_;
}

void DayModel::placeSeasonsAtShownTime() const {
    if (!hasSeasons())
        return;
    // Each season marker takes the shown hour and minute on its own event day; seconds are
    // dropped.
    const DateComponents shown = calendar_.components(instant_);
    for (SeasonDay& season : shown_.seasons) {
        if (!season.event.isValid())
            continue;
        season.atShownTime = positionAt(
            *body_, place_,
            instantAtMinuteOfDay(calendar_.components(season.event), shown.hour * 60 + shown.minute, calendar_));
    }
}

std::vector<TRARSkyObjectPosition> hourlySamples(const std::vector<TRARSkyObjectPosition>& path,
                                                 bool withNextMidnight) {
    std::vector<TRARSkyObjectPosition> hours;
    // With 30-minute samples the step is 2. For 49 samples, leaving out the next midnight ends at
    // 48 and gives 24 hours; keeping it gives 25. An empty path gives none.
    const std::size_t step = 60 / DayModel::kSampleMinutes;
    const std::size_t end = withNextMidnight || path.empty() ? path.size() : path.size() - 1;
    for (std::size_t i = 0; i < end; i += step) {
        hours.push_back(path[i]);
        hours.back().setIsMajorPosition(true);
    }
    return hours;
}

} // namespace tarvo
