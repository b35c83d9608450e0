/*
 * Converts between instants and local date fields in one time zone. Impl picks the path for each
 * call: a zone with one constant offset is worked out with plain day arithmetic through the civil
 * helpers, and any other zone goes through a single ICU GregorianCalendar held under a mutex.
 * Instants are clamped and fields bounded before any arithmetic, so no path can overflow.
 * setTimeZone rebuilds Impl under the same lock that readers take, and a copy gets its own Impl
 * rather than sharing the ICU calendar.
 */
#include "platform/core/Calendar.h"
#include "platform/core/CivilDays.h"
#include "platform/core/TimeZoneIcu.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace tarvo {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

using civil::civilFromDays;
using civil::daysFromCivil;
using civil::floorDiv;
using civil::floorMod;
using CivilDate = civil::Date;

// floorMod keeps negative astronomical years right: year 0 (1 BC) divides by 400 and is leap,
// while -100 is not.
bool isLeapYear(std::int64_t y) { return floorMod(y, 4) == 0 && (floorMod(y, 100) != 0 || floorMod(y, 400) == 0); }

// Instants are kept within about +-3.17 million years of 1970, well inside ICU's range.
constexpr double kMaxSeconds = 1.0e14;
double clampSeconds(double s) { return std::clamp(s, -kMaxSeconds, kMaxSeconds); }

// Whole seconds and the fraction in [0, 1) of a finite instant.
std::pair<std::int64_t, double> splitSeconds(double s) {
    s = clampSeconds(s);
    double whole = std::floor(s);
    double fraction = s - whole;
    // floor(-1e-20) is -1, and -1e-20 - (-1) rounds to exactly 1.0, so the second moves up and 0
    // with fraction 0 comes out.
    if (fraction >= 1.0) { // rounding of tiny negative values
        whole += 1.0;
        fraction = 0.0;
    }
    return {static_cast<std::int64_t>(whole), fraction};
}

// Components brought to a range where neither the arithmetic nor ICU can overflow; the month is
// folded into the year here (month 13 is January of the next year).
struct Fields {
    std::int64_t year;
    int month; // 1-12
    int day, hour, minute, second;
};

// The month is folded into the year: month 14 gives months 13, which is one year on and February,
// and month 0 gives -1, which is December of the year before. The bounds keep the year inside
// ICU's int32 and keep hour * 3600 and the sum of days in seconds well inside int64.
Fields normalisedFields(const DateComponents& c) {
    constexpr std::int64_t kMaxYear = 3000000;
    constexpr int kMaxDay = 100000000;
    constexpr int kMaxClock = 1000000000;
    // Widening before subtracting 1 keeps a month of INT_MIN from overflowing.
    const std::int64_t months = static_cast<std::int64_t>(c.month) - 1;
    Fields f;
    f.year = std::clamp<std::int64_t>(c.year + floorDiv(months, 12), -kMaxYear, kMaxYear);
    f.month = static_cast<int>(floorMod(months, 12)) + 1;
    f.day = std::clamp(c.day, -kMaxDay, kMaxDay);
    f.hour = std::clamp(c.hour, -kMaxClock, kMaxClock);
    f.minute = std::clamp(c.minute, -kMaxClock, kMaxClock);
    f.second = std::clamp(c.second, -kMaxClock, kMaxClock);
    return f;
}

DateComponents invalidComponents() {
    DateComponents c;
    // A NaN fraction is what marks the reading as invalid; the other fields keep their defaults.
    c.fraction = std::numeric_limits<double>::quiet_NaN();
    return c;
}

// NaN becomes 0 and anything beyond int clamps to INT_MIN or INT_MAX.
int clampToInt(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

struct Calendar::Impl {
    // Zones with one constant offset are computed with plain arithmetic (the same results as ICU's
    // proleptic Gregorian calendar, much faster); every other zone goes through ICU.
    std::optional<int> fixedOffset;
    // Null whenever fixedOffset is set, either because the zone has one offset or because ICU
    // could not build a calendar.
    std::unique_ptr<icu::GregorianCalendar> icu;
    // ICU calendars keep their fields as state, so even reading is a write: one at a time.
    std::mutex mutex;

    explicit Impl(const TimeZone& zone) { reset(zone); }

    void reset(const TimeZone& zone) {
        fixedOffset = zone.impl().fixedOffsetSeconds;
        // Dropped first, so a zone that turns out fixed never keeps the previous zone's calendar.
        icu.reset();
        if (fixedOffset)
            return;
        UErrorCode status = U_ZERO_ERROR;
        auto cal = std::make_unique<icu::GregorianCalendar>(icuTimeZone(zone), icu::Locale::getRoot(), status);
        if (U_SUCCESS(status))
            cal->setGregorianChange(U_DATE_MIN, status); // proleptic: no Julian calendar before 1582
        if (U_FAILURE(status)) {
            // When ICU cannot build a calendar, the zone is read as fixed at its offset of 1970.
            fixedOffset = zone.secondsFromGMT(Instant(0));
            return;
        }
        // Lenient, so day 0, month 13 and similar fields roll over instead of failing.
        cal->setLenient(true);
        // A clock time that occurs twice (autumn) means the first occurrence; one that is skipped
        // (spring) is read with the offset before the change, so it lands after the gap.
        cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        cal->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
        icu = std::move(cal);
    }

    // Whole seconds only; callers keep the fraction apart and add it back where it matters.
    double icuMillis(std::int64_t wholeSeconds) const { return static_cast<double>(wholeSeconds) * 1000.0; }
};

Calendar::Calendar(TimeZone zone) : zone_(std::move(zone)), impl_(std::make_unique<Impl>(zone_)) {}

Calendar::~Calendar() = default;

// A copy builds its own Impl with its own ICU calendar and mutex, so copies never contend for one
// lock.
Calendar::Calendar(const Calendar& other) : zone_(other.zone_), impl_(std::make_unique<Impl>(zone_)) {}

Calendar& Calendar::operator=(const Calendar& other) {
    // Goes through setTimeZone, so this calendar's lock is taken before its state changes.
    if (this != &other)
        setTimeZone(other.zone_);
    return *this;
}

void Calendar::setTimeZone(const TimeZone& zone) {
    std::lock_guard lock(impl_->mutex);
    zone_ = zone;
    impl_->reset(zone_);
}

DateComponents Calendar::components(Instant at) const {
    if (!at.isValid())
        return invalidComponents();
    const auto [whole, fraction] = splitSeconds(at.secondsSince1970());
    DateComponents c;
    c.fraction = fraction;
    if (impl_->fixedOffset) {
        // Example with offset 0 and whole = -1: days is -1 and secondOfDay is 86399, which gives
        // 1969-12-31 23:59:59 and weekday floorMod(3, 7) + 1 = 4, a Wednesday.
        const std::int64_t local = whole + *impl_->fixedOffset;
        const std::int64_t days = floorDiv(local, kSecondsPerDay);
        const std::int64_t secondOfDay = local - days * kSecondsPerDay;
        const CivilDate date = civilFromDays(days);
        c.year = static_cast<int>(date.year);
        c.month = date.month;
        c.day = date.day;
        c.hour = static_cast<int>(secondOfDay / 3600);
        c.minute = static_cast<int>(secondOfDay / 60 % 60);
        c.second = static_cast<int>(secondOfDay % 60);
        c.weekday = static_cast<int>(floorMod(days + 4, 7)) + 1; // 1970-01-01 was a Thursday
        return c;
    }
    std::lock_guard lock(impl_->mutex);
    auto& cal = *impl_->icu;
    UErrorCode status = U_ZERO_ERROR;
    // status carries through every get, so the single check after them catches any failure.
    cal.setTime(impl_->icuMillis(whole), status);
    // The extended year is astronomical (0 is 1 BC), as DateComponents counts; UCAL_YEAR would
    // restart with the era.
    c.year = cal.get(UCAL_EXTENDED_YEAR, status);
    c.month = cal.get(UCAL_MONTH, status) + 1;
    c.day = cal.get(UCAL_DATE, status);
    c.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal.get(UCAL_MINUTE, status);
    c.second = cal.get(UCAL_SECOND, status);
    c.weekday = cal.get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return invalidComponents();
    return c;
}

Instant Calendar::dateFromComponents(const DateComponents& components) const {
    const Fields f = normalisedFields(components);
    if (impl_->fixedOffset) {
        // The day is added as an offset from the 1st, so day 0 of March lands on the last day of
        // February.
        const std::int64_t days = daysFromCivil(f.year, f.month, 1) + (f.day - 1);
        const std::int64_t seconds = days * kSecondsPerDay + std::int64_t(f.hour) * 3600 + std::int64_t(f.minute) * 60 +
                                     f.second - *impl_->fixedOffset;
        return Instant(clampSeconds(static_cast<double>(seconds)));
    }
    std::lock_guard lock(impl_->mutex);
    auto& cal = *impl_->icu;
    // Clearing keeps fields from an earlier read out of this resolution.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, static_cast<int32_t>(f.year));
    cal.set(UCAL_MONTH, f.month - 1);
    cal.set(UCAL_DATE, f.day);
    cal.set(UCAL_HOUR_OF_DAY, f.hour);
    cal.set(UCAL_MINUTE, f.minute);
    cal.set(UCAL_SECOND, f.second);
    cal.set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status))
        return Instant(std::numeric_limits<double>::quiet_NaN());
    return Instant(clampSeconds(ms / 1000.0));
}

Instant Calendar::addingDays(Instant at, int days) const {
    if (!at.isValid())
        return at;
    if (impl_->fixedOffset)
        return Instant(clampSeconds(clampSeconds(at.secondsSince1970()) + double(days) * kSecondsPerDay));
    const auto [whole, fraction] = splitSeconds(at.secondsSince1970());
    std::lock_guard lock(impl_->mutex);
    auto& cal = *impl_->icu;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(impl_->icuMillis(whole), status);
    cal.add(UCAL_DATE, days, status); // keeps the clock time across offset changes
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status))
        return Instant(clampSeconds(at.secondsSince1970() + double(days) * kSecondsPerDay));
    // The fraction dropped by icuMillis is added back here.
    return Instant(clampSeconds(ms / 1000.0 + fraction));
}

Instant Calendar::addingSeconds(Instant at, double seconds) const {
    if (!at.isValid())
        return at;
    return Instant(clampSeconds(clampSeconds(at.secondsSince1970()) + seconds));
}

Instant Calendar::startOfDay(Instant at) const {
    if (!at.isValid())
        return at;
    const auto [whole, fraction] = splitSeconds(at.secondsSince1970());
    (void)fraction;
    if (impl_->fixedOffset) {
        // Example with offset +3600 and whole = 82800: local time is 86400, so days is 1 and the
        // result is 86400 - 3600 = 82800, local midnight of January 2.
        const std::int64_t days = floorDiv(whole + *impl_->fixedOffset, kSecondsPerDay);
        return Instant(clampSeconds(static_cast<double>(days * kSecondsPerDay - *impl_->fixedOffset)));
    }
    std::lock_guard lock(impl_->mutex);
    auto& cal = *impl_->icu;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(impl_->icuMillis(whole), status);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status))
        return Instant(std::numeric_limits<double>::quiet_NaN());
    const Instant start(clampSeconds(ms / 1000.0));
    // A skipped midnight was read with the offset before the change, which lands past the gap;
    // the day starts at the change itself.
    const bool midnight = cal.get(UCAL_HOUR_OF_DAY, status) == 0 && cal.get(UCAL_MINUTE, status) == 0 &&
                          cal.get(UCAL_SECOND, status) == 0;
    // A start that is not at 00:00:00 means midnight was skipped; the zone's last change at or
    // before it is where the day begins.
    if (!midnight && U_SUCCESS(status))
        if (const auto change = zone_.lastChangeAtOrBefore(start))
            return *change;
    return start;
}

int Calendar::wholeDaysBetween(Instant a, Instant b) const {
    if (!a.isValid() || !b.isValid())
        return 0;
    const double from = clampSeconds(a.secondsSince1970());
    const double to = clampSeconds(b.secondsSince1970());
    // trunc rounds toward zero, so a partial day is dropped the same way whether b is before or
    // after a. This count serves fixed zones and the ICU failure path.
    const int plain = clampToInt(std::trunc((to - from) / kSecondsPerDay));
    if (impl_->fixedOffset)
        return plain;
    std::lock_guard lock(impl_->mutex);
    auto& cal = *impl_->icu;
    UErrorCode status = U_ZERO_ERROR;
    // Unlike the other paths, the fractional seconds go straight in here. fieldDifference moves
    // the calendar toward `to`, which is harmless because every path sets the time first.
    cal.setTime(from * 1000.0, status);
    const int32_t days = cal.fieldDifference(to * 1000.0, UCAL_DATE, status);
    return U_SUCCESS(status) ? days : plain;
}

int Calendar::ordinalDay(Instant at) const {
    if (!at.isValid())
        return 0;
    const DateComponents c = components(at);
    const std::int64_t days = daysFromCivil(c.year, c.month, c.day);
    // Example: 2024-03-01 is 31 + 29 days after January 1st, so it is day 61.
    return static_cast<int>(days - daysFromCivil(c.year, 1, 1)) + 1;
}

int Calendar::daysInYear(Instant at) const {
    if (!at.isValid())
        return 0;
    // The year comes from the local reading, so the zone decides which year an instant near New
    // Year belongs to.
    return isLeapYear(components(at).year) ? 366 : 365;
}

int firstDayOfWeek() {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar is built for the default locale only to read its first day of the week; the
    // unique_ptr owns it.
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !calendar)
        return 1;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    // ICU numbers the days from UCAL_SUNDAY = 1 to UCAL_SATURDAY = 7, the same as
    // DateComponents::weekday.
    return U_SUCCESS(status) && first >= UCAL_SUNDAY && first <= UCAL_SATURDAY ? static_cast<int>(first) : 1;
}

} // namespace tarvo
