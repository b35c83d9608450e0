#pragma once
// The engine's Gregorian calendar in GMT: pure arithmetic on days since 1970-01-01
// (proleptic Gregorian, astronomical year numbering with year 0 and negative years).
// It gives the same components as a platform calendar fixed to GMT, without ICU and
// without allocation, which the rise, transit and set search needs on its hot path.
#include "platform/core/Instant.h"
#include <cmath>
#include <cstdint>
#include <optional>

namespace tarvo {

struct GmtDateTime {
    int64_t year = 1970; // 0 is 1 BC, -1 is 2 BC
    int month = 1;       // 1-12
    int day = 1;         // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0.0; // of a second, in [0, 1)
};

class GmtCalendar {
public:
    GmtCalendar() = delete;

    // Instants further than this from 1970 (about 5.8 million years) are outside the calendar.
    static constexpr double kMaxDays = 2147483647.0;
    static constexpr double kSecondsPerDay = 86400.0;

    // Days since 1970-01-01 of a civil date (month and day must be in range).
    static constexpr int64_t daysFromCivil(int64_t year, int month, int day) {
        year -= month <= 2 ? 1 : 0;
        const int64_t era = (year >= 0 ? year : year - 399) / 400;
        const int64_t yoe = year - era * 400;                      // [0, 399]
        const int64_t mp = month > 2 ? month - 3 : month + 9;      // March = 0
        const int64_t doy = (153 * mp + 2) / 5 + day - 1;          // [0, 365]
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // [0, 146096]
        return era * 146097 + doe - 719468;
    }

    struct CivilDate {
        int64_t year;
        int month;
        int day;
    };

    // The civil date of a count of days since 1970-01-01.
    static constexpr CivilDate civilFromDays(int64_t days) {
        days += 719468;
        const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
        const int64_t doe = days - era * 146097;                                   // [0, 146096]
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               // [0, 365]
        const int64_t mp = (5 * doy + 2) / 153;                                    // [0, 11]
        const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
    }

    static constexpr bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

    // Whole days since 1970-01-01 and the seconds into that day ([0, 86400)); nullopt for
    // an instant that is not finite or lies outside the calendar's span.
    struct DaySplit {
        int64_t days;
        double secondsOfDay;
    };
    static std::optional<DaySplit> split(Instant at) {
        const double s = at.secondsSince1970();
        if (!std::isfinite(s)) {
            return std::nullopt;
        }
        double days = std::floor(s / kSecondsPerDay);
        if (!(std::fabs(days) <= kMaxDays)) {
            return std::nullopt;
        }
        double sod = s - days * kSecondsPerDay;
        if (sod >= kSecondsPerDay) { // rounding of tiny negative instants
            sod -= kSecondsPerDay;
            days += 1.0;
        } else if (sod < 0.0) {
            sod += kSecondsPerDay;
            days -= 1.0;
        }
        return DaySplit{static_cast<int64_t>(days), sod};
    }

    // Components of an instant in GMT; nullopt outside the calendar's span.
    static std::optional<GmtDateTime> components(Instant at);

    // The year of an instant in GMT, with the month; cheaper than full components.
    static std::optional<CivilDate> date(Instant at) {
        const auto sp = split(at);
        if (!sp) {
            return std::nullopt;
        }
        return civilFromDays(sp->days);
    }

    // An instant from components; every field may roll over (month 13, day 0, second -69 ...).
    static Instant dateFromComponents(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0,
                                      double second = 0.0);

    // Whole days from a to b; a started day does not count, negative when b is before a.
    static double wholeDaysBetween(Instant a, Instant b);
};

} // namespace tarvo
