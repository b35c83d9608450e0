#pragma once
// A proleptic Gregorian calendar in one time zone, backed by ICU (no Julian cut-over).
#include "platform/core/Instant.h"
#include "platform/core/TimeZone.h"
#include <memory>

namespace tarvo {

struct DateComponents {
    int year = 1;   // astronomical numbering: 0 is 1 BC, -1 is 2 BC
    int month = 1;  // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0.0; // fraction of a second in [0, 1) when read from an instant; ignored when building
    int weekday = 0;       // 1 = Sunday .. 7 = Saturday when read; ignored when building
    bool operator==(const DateComponents&) const = default;
};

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
    Instant addingDays(Instant at, int days) const;      // same clock time, calendar days
    Instant addingSeconds(Instant at, double seconds) const;
    Instant startOfDay(Instant at) const;
    // Whole days from a to b (a started day does not count; negative when b < a).
    int wholeDaysBetween(Instant a, Instant b) const;
    int ordinalDay(Instant at) const;   // 1 = January 1st
    int daysInYear(Instant at) const;

private:
    struct Impl;
    TimeZone zone_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
