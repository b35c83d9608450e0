#pragma once
// A proleptic Gregorian calendar in one time zone, backed by ICU (no Julian cut-over).
#include "platform/core/Instant.h"
#include "platform/core/TimeZone.h"
#include <memory>

namespace tarvo {

struct DateComponents {
    int year = 1;  // astronomical numbering: 0 is 1 BC, -1 is 2 BC
    int month = 1; // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0.0; // fraction of a second in [0, 1) when read from an instant; ignored when building
    int weekday = 0;       // 1 = Sunday .. 7 = Saturday when read; ignored when building
    bool operator==(const DateComponents&) const = default;
};

// Whether two readings name the same calendar date (year, month and day).
inline bool sameDate(const DateComponents& a, const DateComponents& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The first day of the week in the user's formats (ICU's default locale: en_DE gives Monday, en_US
// Sunday), 1 = Sunday .. 7 = Saturday as DateComponents::weekday; Sunday when ICU cannot say.
int firstDayOfWeek();

// Instants are held within about +-3.17 million years of 1970. A non-finite instant gives components
// whose fraction is NaN, is returned unchanged by the adding and start-of-day steps, and counts as 0
// in wholeDaysBetween, ordinalDay and daysInYear. A clock time skipped by a change of offset is read
// with the offset before the change (02:30 on a spring-forward night is 03:30); one that occurs
// twice means the first occurrence. All members may be called from several threads at once.
class Calendar {
public:
    explicit Calendar(TimeZone zone = TimeZone::defaultZone());
    ~Calendar();
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);

    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(const TimeZone& zone);

    DateComponents components(Instant at) const;
    // Out-of-range fields roll over (month 13, day 0, second -69 ...).
    Instant dateFromComponents(const DateComponents& c) const;
    Instant addingDays(Instant at, int days) const; // same clock time, calendar days
    Instant addingSeconds(Instant at, double seconds) const;
    Instant startOfDay(Instant at) const;
    // Whole days from a to b (a started day does not count; negative when b < a).
    int wholeDaysBetween(Instant a, Instant b) const;
    int ordinalDay(Instant at) const; // 1 = January 1st
    int daysInYear(Instant at) const;

private:
    struct Impl;
    TimeZone zone_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
