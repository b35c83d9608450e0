#pragma once
// The rise, transit and set search of one body, place and day, prepared once (three daily
// positions, sidereal time, the bounds of the local day and the culminations around the day) so
// that the crossings of several altitudes can be found without repeating the shared steps.
#include "astronomy/TRRiseSetTimes.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "platform/core/TimeZone.h"
#include <array>
#include <cmath>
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
    // The search of the GMT calendar date of `date`, read as a local date bounded by the zone's
    // offsets at its own start and end (DayOffsets::constant for one offset the whole day). The
    // search keeps a reference to `body`, which must outlive it.
    RiseSetSearch(const SkyObject& body, Instant date, const Location& location, DayOffsets offsets);

    // The first meridian transit in the local day.
    std::optional<Instant> transit() const;
    // Every transit in the local day (two only on a 25-hour day), in time order; the count.
    int transits(Instant* out, int capacity) const;
    // The local day's first instant and the first instant of the day after; invalid instants
    // when the search has no day (an instant or place that is not valid).
    Instant dayStart() const { return dayStart_; }
    Instant dayEnd() const { return dayEnd_; }

    // The first rise and the first set through `altitude` (degrees) in the local day, with the
    // transit; a fresh record every call.
    TRRiseSetTimes timesForAltitude(float altitude) const;
    // The same through the body's own rise and set altitude (its hValueForKindAtTime, read at
    // the search's date, and at the day's edge for an event decided there).
    TRRiseSetTimes bodyTimes() const;

    // Every rise and every set through an altitude in the local day, in time order. A day of 23
    // to 25 hours holds at most two of each for the sun and the moon.
    static constexpr int kMaxPerDay = 4;
    struct Crossings {
        float altitude = 0.0f;
        int riseCount = 0;
        int setCount = 0;
        std::array<Instant, kMaxPerDay> rises{};
        std::array<Instant, kMaxPerDay> sets{};
        std::optional<Instant> firstRise() const { return riseCount ? std::optional<Instant>(rises[0]) : std::nullopt; }
        std::optional<Instant> firstSet() const { return setCount ? std::optional<Instant>(sets[0]) : std::nullopt; }
    };
    Crossings crossings(float altitude) const;
    Crossings bodyCrossings() const;

    // A period that starts in the local day when the body passes one altitude (`from`, the
    // day's first such crossing in the period's direction) and ends when it next passes another
    // (`to`) moving on the same way: the end may fall on the next day. When the body turns back
    // before reaching `to`, the period has a start and no end and is open.
    struct Period {
        std::optional<Instant> start;
        std::optional<Instant> end;
        bool open = false;
    };
    Period period(const Crossings& from, const Crossings& to, bool rising) const;

    // Seconds of the local day in which the body is above the altitude of `crossings`.
    double secondsAbove(const Crossings& crossings) const;

    // The iteration limit of each correction loop after its first step.
    static constexpr int kMaxRepetitions = 50;
    static constexpr double kTolerance = 0.0000001;
    // An event within this many seconds of midnight is decided by one search centred on that
    // midnight, which the days on either side share: far more than two searches of neighbouring
    // days ever differ by, so an event belongs to exactly one day.
    static constexpr double kEdgeSeconds = 1200.0;

private:
    enum class Kind { Rise, Set, Transit };

    // The positions, sidereal time and culminations over a window of fractions of a GMT day.
    struct Span {
        bool valid = false;
        double latitude = 0.0;  // degrees
        double longitude = 0.0; // degrees, east positive
        double sinPhi = 0.0;
        double cosPhi = 1.0;
        double start = 0.0; // the window, in fractions of the GMT day from jd0
        double end = 1.0;
        double t0 = 0.0; // seconds since 1970 of jd0
        double jd0 = 0.0;
        double theta0 = 0.0;
        double alpha[3] = {0.0, 0.0, 0.0}; // degrees, made continuous
        double delta[3] = {0.0, 0.0, 0.0}; // degrees
        double deltaT = 0.0;               // seconds, at the first transit

        // Upper and lower culminations in time order, from the last before the window to the
        // first after it, with the altitude at each; `upperParity` is the index parity of the
        // upper ones.
        static constexpr int kMaxCulminations = 12;
        std::array<double, kMaxCulminations> culminations{};
        std::array<double, kMaxCulminations> altitudes{};
        int count = 0;
        int upperParity = 0;

        struct Sample {
            double altitude = 0.0;  // degrees, geocentric, no refraction
            double hourAngle = 0.0; // degrees, -180 to 180
            double declination = 0.0;
            // The factors of the altitude's rate of change, kept for the correction step.
            double cosDeclination = 1.0;
            double sinHourAngle = 0.0;
        };
        // The search the span belongs to (for the body's own positions), and the Julian date
        // the middle node was worked out for.
        const RiseSetSearch* owner = nullptr;
        double middleNode = 0.0;
        // A culmination within `grazingDegrees` of an altitude decides its crossings from the
        // body's own position rather than the interpolated one: the moon's interpolated
        // declination can be a few hundredths of a degree off, enough to lose (or invent) a
        // pair of crossings minutes apart. The reach is kGrazingDegrees for a body whose
        // declination moves 4 degrees or more in the span's two days, less in proportion for a
        // slower one (the sun's is interpolated far more closely, and turns on the meridian).
        static constexpr double kGrazingDegrees = 0.25;
        double grazingDegrees = kGrazingDegrees;
        // Where the body's own altitude is highest (or lowest) near a grazing culmination i, and
        // that altitude, worked out when first asked for (bit i of `ownKnown`). A body whose
        // declination changes fast turns there, up to half an hour off the meridian, and up to a
        // few hundredths of a degree beyond it.
        mutable std::array<double, kMaxCulminations> ownTurns;
        mutable std::array<double, kMaxCulminations> ownAltitudes;
        mutable unsigned ownKnown = 0;
        static constexpr double kTurnReach = 1.0 / 24.0; // of a day, either side of the meridian

        bool prepare(const RiseSetSearch& search, Instant gmtDay, double windowStart, double windowEnd);
        Sample sampleAt(double m) const;
        double hourAngleAt(double m) const;
        double sinAltitudeAt(double m) const;
        double declinationAt(double m) const;
        double culminationNear(double guess, double hourAngle) const;
        double crossingBetween(double a, double b, double guess, double h0) const;
        // The crossing of h0 in the bracket from culmination i to i + 1, not before `from`.
        double crossingInBracket(int i, double h0, double from) const;
        bool grazing(int i, double h0) const {
            return std::fabs(altitudes[static_cast<std::size_t>(i)] - h0) < grazingDegrees;
        }
        // The altitude at culmination i, the body's own turning one where it grazes h0; the
        // fraction at which the body turns there.
        double culminationAltitude(int i, double h0) const;
        double turnAt(int i, double h0) const;
        // The sine of the altitude at fraction m from the body's own position; NaN without one.
        double ownSinAltitudeAt(double m) const;
        // The crossing of h0 in bracket i not before `from`, found from the body's own
        // positions where a culmination grazes h0; NaN where there is none.
        double crossing(int i, double h0, double from) const;
        int bracketOf(double m) const;
        Instant instantAt(double m) const;
        double fractionOf(Instant t) const { return (t.secondsSince1970() - t0) / 86400.0; }
        // The events of a kind whose brackets reach into [lo, hi], in time order.
        int events(Kind kind, double h0, double lo, double hi, Instant* out, int capacity) const;
    };

    RiseSetSearch() = default;
    // The body's right ascension and declination (degrees) at a Julian date, each date worked
    // out once: the searches at the day's midnights share most of their dates with the day's.
    bool positionAt(double julianDate, double& alpha, double& delta) const;
    // The events of a kind in the local day, in time order, each decided once near midnight.
    int decide(Kind kind, std::optional<float> altitude, Instant* out, int capacity) const;
    double altitudeFor(std::optional<float> altitude, Instant at) const;
    const Span* edgeSpan(int side) const;
    Crossings crossingsFor(std::optional<float> altitude) const;
    TRRiseSetTimes timesFor(std::optional<float> altitude) const;

    const SkyObject* body_ = nullptr;
    Location location_;
    Instant date_{std::numeric_limits<double>::quiet_NaN()};
    Span day_;
    Instant dayStart_{std::numeric_limits<double>::quiet_NaN()};
    Instant dayEnd_{std::numeric_limits<double>::quiet_NaN()};
    // The searches centred on the day's first instant (0) and on the next day's (1), made when
    // an event comes near them.
    mutable std::array<Span, 2> edges_{};
    mutable std::array<bool, 2> edgePrepared_{false, false};
    // The body's own rise and set altitude at the instants it was read at.
    struct BodyAltitude {
        Instant at;
        double value = 0.0;
    };
    mutable std::array<BodyAltitude, 3> bodyAltitudes_{};
    mutable int bodyAltitudeCount_ = 0;
    struct Node {
        double julianDate = 0.0;
        double alpha = 0.0;
        double delta = 0.0;
    };
    mutable std::array<Node, 9> nodes_{};
    mutable int nodeCount_ = 0;
};

} // namespace tarvo
