#pragma once
// The time a time screen shows (camera, map, panorama, shadow tool): a local day and a time of it in
// the place's calendar, or the current time while the screen follows now. One model behind the
// shared time panel, so every screen steps days, picks days, follows the clock and changes zone alike.
//
// Following now: set at the start and by the now button; ended only by choosing a time of day (the
// slider) or an instant outright. Day steps and a picked day keep it: a screen following now that
// shows another day shows that day at the current clock time, and moves on with the clock. A change
// of place (zone) keeps the days stepped while following now, else the date and clock time.
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"

#include <functional>

namespace tarvo {

// The instant at `minuteOfDay` on the local date `day` in `calendar` (second 0); skipped and repeated
// hours as the calendar places them.
Instant instantAtMinuteOfDay(const DateComponents& day, int minuteOfDay, const Calendar& calendar);

class TimeSelection {
public:
    using Clock = std::function<Instant()>;

    // Follows now in `calendar`'s zone; the time is read from `clock` (empty: the system clock).
    explicit TimeSelection(Clock clock = {}, Calendar calendar = Calendar());

    Instant now() const;
    const Calendar& calendar() const { return calendar_; }
    // The instant shown and its local day and minute of the day (0 ... 1439) in the calendar.
    Instant instant() const { return instant_; }
    DateComponents day() const { return calendar_.components(instant_); }
    int minuteOfDay() const;
    bool followsNow() const { return followsNow_; }

    // The now button: the current instant, following now from here on.
    void showNow();
    // A time of day chosen (the slider): `minuteOfDay` (clamped into 0 ... 1439) on the local day
    // `day`, second 0. Following now ends.
    void setMinuteOfDay(const DateComponents& day, int minuteOfDay);
    void setMinuteOfDay(int minuteOfDay) { setMinuteOfDay(day(), minuteOfDay); }
    // An instant chosen outright (a screen handed a time). A non-finite instant is ignored.
    // Following now ends.
    void setInstant(Instant instant);
    // The same clock time `days` calendar days later (earlier when negative). Following now is kept.
    void stepDays(int days);
    // A picked day (any instant of it in the calendar): the shown hour and minute put on it, second 0.
    // Following now is kept.
    void pickDay(Instant day);
    // The place's zone changed; one rule for every time screen. Following now, the new place's now
    // is shown, as many calendar days from that place's today as the user stepped (or picked) from
    // the old one's. Otherwise (a time of day or an instant chosen) the calendar date and the clock
    // time stay, and the instant is built again in the new zone.
    void setTimeZone(const TimeZone& zone);
    // The clock passed a minute boundary (or the screen came back from the background): following
    // now, the instant moves on to the current one, as many days ahead of today as shown. True when
    // the instant changed.
    bool clockAdvanced();

private:
    Instant followed() const;
    int daysFromToday() const;
    Clock clock_;
    Calendar calendar_;
    Instant instant_;
    int daysAhead_ = 0; // following now: the shown day less today, in calendar days
    bool followsNow_ = true;
};

} // namespace tarvo
