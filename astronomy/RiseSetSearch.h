#pragma once
// The rise, transit and set search of one body, place and day, prepared once (three daily
// positions, sidereal time, the zone offset and the refined transit) so that the crossings of
// several altitudes can be found without repeating the shared steps.
#include "astronomy/TRRiseSetTimes.h"
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include <optional>

namespace tarvo {

class SkyObject;

class RiseSetSearch {
public:
    // The search of the GMT calendar date of `date`, read as a local date at the place's zone
    // offset `secondsFromGMT` (the offset at `date` serves for the whole day).
    RiseSetSearch(const SkyObject& body, Instant date, const Location& location, double secondsFromGMT);

    // The offset from GMT in seconds of the zone the shared coordinate-to-zone lookup gives for
    // the place at `at`; 0 when no lookup is installed, it knows no zone, or the input is invalid.
    static double zoneOffsetForLocation(const Location& location, Instant at);

    // The meridian transit, when it falls in the local day.
    std::optional<Instant> transit() const { return transit_; }

    // Rise and set through `altitude` (degrees) with the transit; a fresh record every call.
    TRRiseSetTimes timesForAltitude(float altitude) const;

    // The iteration limit of each correction loop after its first step.
    static constexpr int kMaxRepetitions = 50;
    static constexpr double kTolerance = 0.0000001;

private:
    double correctedEventFraction(double m, double h0) const;
    bool inWindow(double m) const { return w_ + m >= 0.0 && w_ + m < 1.0; }

    bool valid_ = false;
    double latitude_ = 0.0;  // degrees
    double longitude_ = 0.0; // degrees, east positive
    double w_ = 0.0;         // zone offset in days
    double jd0_ = 0.0;
    double theta0_ = 0.0;
    double alpha_[3] = {0.0, 0.0, 0.0}; // degrees, made continuous
    double delta_[3] = {0.0, 0.0, 0.0}; // degrees
    double transitFraction_ = 0.0;      // refined, not folded
    std::optional<Instant> transit_;
};

} // namespace tarvo
