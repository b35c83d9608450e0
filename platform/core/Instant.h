/*
 * Instant holds one double, seconds since the Unix epoch, so arithmetic with plain seconds shifts
 * it and subtracting two Instants gives the seconds between them. The 2001 reference date is
 * handled only by adding or subtracting kReferenceOffset. NaN or infinite values can be stored;
 * isValid() detects them.
 */
#pragma once
// An absolute point in time: seconds since 1970-01-01 00:00:00 UTC.
#include <cmath>
#include <compare>

namespace tarvo {

class Instant {
public:
    constexpr Instant() = default;
    constexpr explicit Instant(double secondsSince1970) : seconds_(secondsSince1970) {}

    static constexpr Instant fromSecondsSince1970(double s) { return Instant(s); }
    // Seconds since 2001-01-01 00:00:00 UTC (the reference date of many stored formats).
    static constexpr Instant fromReferenceDate(double s) { return Instant(s + kReferenceOffset); }
    static Instant now();

    constexpr double secondsSince1970() const { return seconds_; }
    constexpr double secondsSinceReferenceDate() const { return seconds_ - kReferenceOffset; }
    bool isValid() const { return std::isfinite(seconds_); }

    constexpr Instant operator+(double s) const { return Instant(seconds_ + s); }
    constexpr Instant operator-(double s) const { return Instant(seconds_ - s); }
    constexpr double operator-(Instant o) const { return seconds_ - o.seconds_; }
    constexpr Instant& operator+=(double s) {
        seconds_ += s;
        return *this;
    }
    constexpr Instant& operator-=(double s) {
        seconds_ -= s;
        return *this;
    }
    // On a double, the defaulted comparison is a partial ordering, so a NaN Instant is neither
    // less than, equal to nor greater than any other.
    constexpr auto operator<=>(const Instant&) const = default;

    // 11323 days (1970 through 2000, 8 of them leap years) times 86400 seconds;
    // fromReferenceDate(0).secondsSince1970() is 978307200.
    static constexpr double kReferenceOffset = 978307200.0;

private:
    double seconds_ = 0.0;
};

} // namespace tarvo
