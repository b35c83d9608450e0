#include "astronomy/RiseSetSearch.h"

#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/SkyObject.h"
#include "platform/core/TimeZoneLookup.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

double deltaTAtFraction(double jd0, double m) {
    return AstroUtilities::deltaTForTime(AstroUtilities::dateForJulianDate(jd0 + m));
}

} // namespace

double RiseSetSearch::zoneOffsetForLocation(const Location& location, Instant at) {
    if (!at.isValid() || !location.coordinate().isValid()) {
        return 0.0;
    }
    const auto lookup = TimeZoneLookup::shared();
    if (!lookup) {
        return 0.0;
    }
    const auto zone = lookup->timeZoneForCoordinate(location.latitude(), location.longitude());
    if (!zone) {
        return 0.0;
    }
    return static_cast<double>(zone->secondsFromGMT(at));
}

DayOffsets DayOffsets::forZone(const TimeZone& zone, Instant date) {
    const auto day = GmtCalendar::date(date);
    if (!day) {
        return {};
    }
    // The first instant whose local date is not before the date that starts at GMT midnight
    // `midnight`: one of the two instants midnight less an offset of the zone near it.
    const auto firstInstantOf = [&zone](Instant midnight) {
        const double o1 = zone.secondsFromGMT(midnight - static_cast<double>(zone.secondsFromGMT(midnight)));
        const double o2 = zone.secondsFromGMT(midnight - o1);
        const Instant a = midnight - std::max(o1, o2);
        const Instant b = midnight - std::min(o1, o2);
        return a + static_cast<double>(zone.secondsFromGMT(a)) >= midnight ? a : b;
    };
    const Instant midnight = GmtCalendar::dateFromComponents(day->year, day->month, day->day);
    const Instant next = GmtCalendar::dateFromComponents(day->year, day->month, day->day + 1);
    return {midnight - firstInstantOf(midnight), next - firstInstantOf(next)};
}

DayOffsets RiseSetSearch::zoneOffsetsForLocation(const Location& location, Instant date) {
    if (!date.isValid() || !location.coordinate().isValid()) {
        return {};
    }
    const auto lookup = TimeZoneLookup::shared();
    if (!lookup) {
        return {};
    }
    const auto zone = lookup->timeZoneForCoordinate(location.latitude(), location.longitude());
    return zone ? DayOffsets::forZone(*zone, date) : DayOffsets{};
}

RiseSetSearch::RiseSetSearch(const SkyObject& body, Instant date, const Location& location, double secondsFromGMT)
    : RiseSetSearch(body, date, location, DayOffsets::constant(secondsFromGMT)) {}

RiseSetSearch::RiseSetSearch(const SkyObject& body, Instant date, const Location& location, DayOffsets offsets)
    : latitude_(location.latitude()), longitude_(location.longitude()), start_(-offsets.atStart / 86400.0),
      end_(1.0 - offsets.atEnd / 86400.0) {
    const double deltaT0 = AstroUtilities::deltaTForTime(date);
    const auto day = GmtCalendar::date(date);
    // A place off the globe has no events rather than events of a made-up place.
    if (!day || !std::isfinite(deltaT0) || !std::isfinite(start_) || !std::isfinite(end_) || !(start_ < end_) ||
        !location.coordinate().isValid()) {
        return;
    }

    // Nodes at 0h GMT of the day before, the day and the day after, less the whole seconds of ΔT.
    const Instant t0 = GmtCalendar::dateFromComponents(day->year, day->month, day->day);
    dayStart_ = t0 - offsets.atStart;
    dayEnd_ = t0 + 86400.0 - offsets.atEnd;
    const double shift = -std::trunc(deltaT0);
    theta0_ = AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForTime(t0);
    jd0_ = AstroUtilities::julianDateForDate(t0);
    for (int i = 0; i < 3; ++i) {
        const Instant node = GmtCalendar::dateFromComponents(day->year, day->month, day->day - 1 + i, 0, 0, shift);
        const auto position = body.equatorialCoordinatesForJulianDate(AstroUtilities::julianDateForDate(node), location);
        if (!position) {
            return;
        }
        alpha_[i] = position->rightAscension() * kRadToDeg;
        delta_[i] = position->declination() * kRadToDeg;
    }
    if (alpha_[1] < alpha_[0]) {
        alpha_[1] += 360.0;
    }
    if (alpha_[2] < alpha_[1]) {
        alpha_[2] += 360.0;
    }

    // Transit: fold once into the local day, then correct until the step vanishes.
    double m = (alpha_[1] - longitude_ - theta0_) / 360.0;
    if (m < start_) {
        m += 1.0;
    }
    if (m > end_) {
        m -= 1.0;
    }
    double deltaT = deltaT0;
    double dm = 0.0;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        if (step > 0) {
            if (!(std::fabs(dm) > kTolerance)) {
                break;
            }
            deltaT = deltaTAtFraction(jd0_, m);
        }
        const double theta = normalizedAngle360(theta0_ + 360.985647 * m);
        const double n = m + deltaT / 86400.0;
        const double alpha = AstroUtilities::interpolatedValueFromYValues(alpha_, n);
        const double hourAngle = normalizedAngle180(longitude_ + theta - alpha);
        dm = -hourAngle / 360.0;
        m += dm;
    }
    transitFraction_ = m;
    deltaT_ = deltaT;
    if (inWindow(m)) {
        transit_ = AstroUtilities::dateForJulianDate(jd0_ + m);
    }

    // Between two neighbouring culminations the altitude rises or falls throughout, so the
    // altitudes at the culminations decide which crossings the day has. A body whose
    // declination changes fast (the moon near the poles) is judged by its altitude at each
    // culmination, not by one declination for the whole day.
    culminations_[0] = transitFraction_;
    culminationCount_ = 1;
    double hourAngle = 0.0;
    while (culminations_[0] > start_ && culminationCount_ < kMaxCulminations) {
        hourAngle = hourAngle == 0.0 ? 180.0 : 0.0;
        std::copy_backward(culminations_.begin(), culminations_.begin() + culminationCount_,
                           culminations_.begin() + culminationCount_ + 1);
        culminations_[0] = culminationNear(culminations_[1] - 0.5, hourAngle);
        ++culminationCount_;
    }
    hourAngle = 0.0; // the last one is the transit
    while (culminations_[static_cast<std::size_t>(culminationCount_ - 1)] < end_ &&
           culminationCount_ < kMaxCulminations) {
        hourAngle = hourAngle == 0.0 ? 180.0 : 0.0;
        culminations_[static_cast<std::size_t>(culminationCount_)] =
            culminationNear(culminations_[static_cast<std::size_t>(culminationCount_ - 1)] + 0.5, hourAngle);
        ++culminationCount_;
    }
    for (int i = 0; i < culminationCount_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        culminationAltitudes_[index] = sampleAt(culminations_[index]).altitude;
        if (!std::isfinite(culminationAltitudes_[index])) {
            return;
        }
    }
    valid_ = true;
}

RiseSetSearch::Sample RiseSetSearch::sampleAt(double m) const {
    const double theta = normalizedAngle360(theta0_ + 360.985647 * m);
    // ΔT changes by about a millisecond a day: the day's value serves the whole search.
    const double n = m + deltaT_ / 86400.0;
    const double alpha = AstroUtilities::interpolatedValueFromYValues(alpha_, n);
    Sample sample;
    sample.declination = AstroUtilities::interpolatedValueFromYValues(delta_, n);
    sample.hourAngle = normalizedAngle180(longitude_ + theta - alpha);
    const double sinAltitude = std::sin(latitude_ * kDegToRad) * std::sin(sample.declination * kDegToRad) +
                               std::cos(latitude_ * kDegToRad) * std::cos(sample.declination * kDegToRad) *
                                   std::cos(sample.hourAngle * kDegToRad);
    sample.altitude = std::asin(std::clamp(sinAltitude, -1.0, 1.0)) * kRadToDeg;
    return sample;
}

// The fraction near `guess` at which the hour angle is `hourAngle` (0 upper, 180 lower culmination).
double RiseSetSearch::culminationNear(double guess, double hourAngle) const {
    double m = guess;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        const double dm = -normalizedAngle180(sampleAt(m).hourAngle - hourAngle) / 360.0;
        m += dm;
        if (!(std::fabs(dm) > kTolerance)) {
            break;
        }
    }
    return m;
}

// The fraction in [a, b] at which the altitude passes h0, given that it lies on different sides
// of h0 at a and b: corrected from `guess` like the transit, or halved down where the correction
// leaves the interval (a grazing body).
double RiseSetSearch::crossingBetween(double a, double b, double guess, double h0) const {
    const double cosPhi = std::cos(latitude_ * kDegToRad);
    double m = guess;
    double dm = 0.0;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        if (step > 0 && !(std::fabs(dm) > kTolerance)) {
            break;
        }
        const Sample s = sampleAt(m);
        dm = (s.altitude - h0) / (360.0 * std::cos(s.declination * kDegToRad) * cosPhi * std::sin(s.hourAngle * kDegToRad));
        m += dm;
    }
    if (std::isfinite(m) && m >= a && m <= b && !(std::fabs(dm) > kTolerance)) {
        return m;
    }
    const bool aBelow = sampleAt(a).altitude < h0;
    for (int step = 0; step < 64 && b - a > kTolerance; ++step) {
        const double middle = a + (b - a) / 2.0;
        ((sampleAt(middle).altitude < h0) == aBelow ? a : b) = middle;
    }
    return a + (b - a) / 2.0;
}

TRRiseSetTimes RiseSetSearch::timesForAltitude(float altitude) const {
    TRRiseSetTimes times;
    if (!valid_) {
        return times;
    }
    times.setTransit(transit_);
    const double h0 = static_cast<double>(altitude);
    const double sinPhi = std::sin(latitude_ * kDegToRad);
    const double cosPhi = std::cos(latitude_ * kDegToRad);
    for (int i = 0; i + 1 < culminationCount_ && !(times.riseTime() && times.setTime()); ++i) {
        const auto index = static_cast<std::size_t>(i);
        const double a = culminations_[index];
        const double b = culminations_[index + 1];
        const bool belowAtA = culminationAltitudes_[index] < h0;
        const bool belowAtB = culminationAltitudes_[index + 1] < h0;
        if (belowAtA == belowAtB || b <= start_ || a >= end_) {
            continue;
        }
        const bool rising = belowAtA;
        if (rising ? times.riseTime().has_value() : times.setTime().has_value()) {
            continue;
        }
        // The first guess: the hour angle of the crossing for the declination at the upper
        // culmination of the pair.
        const double upper = rising ? b : a;
        const double delta = sampleAt(upper).declination;
        const double cosH0 = std::clamp((std::sin(h0 * kDegToRad) - sinPhi * std::sin(delta * kDegToRad)) /
                                            (cosPhi * std::cos(delta * kDegToRad)),
                                        -1.0, 1.0);
        const double h = std::acos(cosH0) * kRadToDeg / 360.0;
        const double guess = std::clamp(rising ? upper - h : upper + h, a, b);
        const double m = crossingBetween(a, b, guess, h0);
        if (!inWindow(m)) {
            continue;
        }
        const Instant event = AstroUtilities::dateForJulianDate(jd0_ + m);
        if (rising) {
            times.setRiseTime(event);
        } else {
            times.setSetTime(event);
        }
    }
    return times;
}

} // namespace tarvo
