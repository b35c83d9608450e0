#pragma once
// The rise, transit and set search of one body, place and day, prepared once (three daily
// positions, sidereal time, the bounds of the local day, the refined transit and the
// culminations around the day) so that the crossings of several altitudes can be found without
// repeating the shared steps.
#include "astronomy/TRRiseSetTimes.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "platform/core/TimeZone.h"
#include <array>
#include <limits>
#include <optional>

namespace tarvo {

class SkyObject;

// A zone's offsets from GMT in seconds at the start and at the end of one local day. They
// differ on the days the clocks change, when the day lasts 23 or 25 hours.
struct DayOffsets {
    double atStart = 0.0;
    double atEnd = 0.0;

    static DayOffsets constant(double secondsFromGMT) { return {secondsFromGMT, secondsFromGMT}; }
    // The offsets of `zone` at the first instant of the local date that is the GMT calendar
    // date of `date`, and at the first instant of the date after it. Where midnight is skipped
    // the day starts at the end of the gap; where it repeats, at its first occurrence.
    static DayOffsets forZone(const TimeZone& zone, Instant date);
};

class RiseSetSearch {
public:
    // The search of the GMT calendar date of `date`, read as a local date at the place's zone
    // offset `secondsFromGMT` (one offset for the whole day).
    RiseSetSearch(const SkyObject& body, Instant date, const Location& location, double secondsFromGMT);
    // The same, the local day bounded by the zone's offsets at its own start and end.
    RiseSetSearch(const SkyObject& body, Instant date, const Location& location, DayOffsets offsets);

    // The offset from GMT in seconds of the zone the shared coordinate-to-zone lookup gives for
    // the place at `at`; 0 when no lookup is installed, it knows no zone, or the input is invalid.
    static double zoneOffsetForLocation(const Location& location, Instant at);
    // That zone's offsets at the start and end of the local day of `date` (see DayOffsets);
    // both 0 in the same cases.
    static DayOffsets zoneOffsetsForLocation(const Location& location, Instant date);

    // The meridian transit, when it falls in the local day.
    std::optional<Instant> transit() const { return transit_; }
    // The local day's first instant and the first instant of the day after; invalid instants
    // when the search has no day (an instant or place that is not valid).
    Instant dayStart() const { return dayStart_; }
    Instant dayEnd() const { return dayEnd_; }

    // The first rise and the first set through `altitude` (degrees) in the local day, with the
    // transit; a fresh record every call.
    TRRiseSetTimes timesForAltitude(float altitude) const;

    // The iteration limit of each correction loop after its first step.
    static constexpr int kMaxRepetitions = 50;
    static constexpr double kTolerance = 0.0000001;

private:
    struct Sample {
        double altitude = 0.0;  // degrees, geocentric, no refraction
        double hourAngle = 0.0; // degrees, -180 to 180
        double declination = 0.0;
    };
    Sample sampleAt(double m) const;
    double culminationNear(double guess, double hourAngle) const;
    double crossingBetween(double a, double b, double guess, double h0) const;
    bool inWindow(double m) const { return m >= start_ && m < end_; }

    bool valid_ = false;
    double latitude_ = 0.0;  // degrees
    double longitude_ = 0.0; // degrees, east positive
    double start_ = 0.0;     // the local day in fractions of the GMT day from jd0_
    double end_ = 1.0;
    double jd0_ = 0.0;
    double theta0_ = 0.0;
    double alpha_[3] = {0.0, 0.0, 0.0}; // degrees, made continuous
    double delta_[3] = {0.0, 0.0, 0.0}; // degrees
    double transitFraction_ = 0.0;      // refined, not folded
    double deltaT_ = 0.0;               // seconds, at the transit
    std::optional<Instant> transit_;
    Instant dayStart_{std::numeric_limits<double>::quiet_NaN()};
    Instant dayEnd_{std::numeric_limits<double>::quiet_NaN()};

    // Upper and lower culminations in time order, from the last before the day to the first
    // after it, with the altitude at each.
    static constexpr int kMaxCulminations = 12;
    std::array<double, kMaxCulminations> culminations_{};
    std::array<double, kMaxCulminations> culminationAltitudes_{};
    int culminationCount_ = 0;
};

} // namespace tarvo
