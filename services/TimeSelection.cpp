/*
 * Keeps the instant a time screen shows and whether it tracks the clock. now() reads the injected
 * clock, or the system clock when none is given. followed() rebuilds the tracked instant as the
 * clock's now moved daysAhead_ calendar days. Setters that choose a time clear followsNow_, while
 * stepDays and pickDay keep it and keep daysAhead_ up to date. That lets clockAdvanced() and
 * setTimeZone() rebuild the instant from the clock at any later call.
 */
#include "services/TimeSelection.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
// 1439, the bound setMinuteOfDay clamps to, so the hour built from it never reaches 24.
constexpr int kLastMinuteOfDay = 24 * 60 - 1;
}

TimeSelection::TimeSelection(Clock clock, Calendar calendar)
    : clock_(std::move(clock)), calendar_(std::move(calendar)), instant_(now()) {}

Instant TimeSelection::now() const { return clock_ ? clock_() : Instant::now(); }

int TimeSelection::minuteOfDay() const {
    const DateComponents c = calendar_.components(instant_);
    return c.hour * 60 + c.minute;
}

int TimeSelection::daysFromToday() const {
    // Both ends are first moved to the start of their day, so the count compares calendar days and
    // ignores the time of day.
    return calendar_.wholeDaysBetween(calendar_.startOfDay(now()), calendar_.startOfDay(instant_));
}

Instant TimeSelection::followed() const { return calendar_.addingDays(now(), daysAhead_); }

void TimeSelection::showNow() {
    followsNow_ = true;
    daysAhead_ = 0;
    instant_ = now();
}

Instant instantAtMinuteOfDay(const DateComponents& day, int minuteOfDay, const Calendar& calendar) {
    DateComponents c;
    c.year = day.year;
    c.month = day.month;
    c.day = day.day;
    c.hour = minuteOfDay / 60;
    c.minute = minuteOfDay % 60;
    return calendar.dateFromComponents(c);
}

void TimeSelection::setMinuteOfDay(const DateComponents& day, int minuteOfDay) {
    // For example, 1500 becomes 1439 (23:59) and -5 becomes 0 (00:00).
    const int minute = std::clamp(minuteOfDay, 0, kLastMinuteOfDay);
    instant_ = instantAtMinuteOfDay(day, minute, calendar_);
    followsNow_ = false;
}

void TimeSelection::setInstant(Instant instant) {
    if (!std::isfinite(instant.secondsSince1970()))
        return;
    instant_ = instant;
    followsNow_ = false;
}

void TimeSelection::stepDays(int days) {
    instant_ = calendar_.addingDays(instant_, days);
    // The offset grows only while following now, so a later clock tick keeps showing the stepped
    // day.
    if (followsNow_)
        daysAhead_ += days;
}

void TimeSelection::pickDay(Instant day) {
    if (!std::isfinite(day.secondsSince1970()))
        return;
    const DateComponents time = calendar_.components(instant_);
    DateComponents c = calendar_.components(day);
    c.hour = time.hour;
    c.minute = time.minute;
    c.second = 0;
    instant_ = calendar_.dateFromComponents(c);
    // The offset is recomputed from the result rather than added, because a picked day can lie any
    // number of days away.
    if (followsNow_)
        daysAhead_ = daysFromToday();
}

void TimeSelection::setTimeZone(const TimeZone& zone) {
    // These are read before the zone changes, because day() and minuteOfDay() use calendar_'s
    // current zone.
    const DateComponents shownDay = day();
    const int shownMinute = minuteOfDay();
    calendar_.setTimeZone(zone);
    if (followsNow_)
        instant_ = followed(); // the new place's now, as many days from its today as were stepped
    else
        setMinuteOfDay(shownDay, shownMinute);
}

bool TimeSelection::clockAdvanced() {
    if (!followsNow_)
        return false;
    const Instant next = followed();
    // An unchanged instant returns false, so callers can tell when nothing moved.
    if (next == instant_)
        return false;
    instant_ = next;
    return true;
}

} // namespace tarvo
