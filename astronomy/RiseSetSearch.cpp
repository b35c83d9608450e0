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

RiseSetSearch::RiseSetSearch(const SkyObject& body, Instant date, const Location& location, double secondsFromGMT)
    : latitude_(location.latitude()), longitude_(location.longitude()), w_(secondsFromGMT / 86400.0) {
    const double deltaT0 = AstroUtilities::deltaTForTime(date);
    const auto day = GmtCalendar::date(date);
    // A place off the globe has no events rather than events of a made-up place.
    if (!day || !std::isfinite(deltaT0) || !std::isfinite(w_) || !location.coordinate().isValid()) {
        return;
    }

    // Nodes at 0h GMT of the day before, the day and the day after, less the whole seconds of ΔT.
    const Instant t0 = GmtCalendar::dateFromComponents(day->year, day->month, day->day);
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
    if (m + w_ < 0.0) {
        m += 1.0;
    }
    if (m + w_ > 1.0) {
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
    if (inWindow(m)) {
        transit_ = AstroUtilities::dateForJulianDate(jd0_ + m);
    }
    valid_ = true;
}

double RiseSetSearch::correctedEventFraction(double m, double h0) const {
    if (w_ + m < 0.0) {
        m += 1.0;
    }
    if (w_ + m > 1.0) {
        m -= 1.0;
    }
    const double sinPhi = std::sin(latitude_ * kDegToRad);
    const double cosPhi = std::cos(latitude_ * kDegToRad);
    double dm = 0.0;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        if (step > 0 && !(std::fabs(dm) > kTolerance)) {
            break;
        }
        const double theta = normalizedAngle360(theta0_ + 360.985647 * m);
        const double n = m + deltaTAtFraction(jd0_, m) / 86400.0;
        const double alpha = AstroUtilities::interpolatedValueFromYValues(alpha_, n);
        const double delta = AstroUtilities::interpolatedValueFromYValues(delta_, n);
        const double hourAngle = normalizedAngle180(longitude_ + theta - alpha);
        const double sinDelta = std::sin(delta * kDegToRad);
        const double cosDelta = std::cos(delta * kDegToRad);
        const double altitude =
            std::asin(std::clamp(sinPhi * sinDelta + cosPhi * cosDelta * std::cos(hourAngle * kDegToRad), -1.0, 1.0)) *
            kRadToDeg;
        dm = (altitude - h0) / (360.0 * cosDelta * cosPhi * std::sin(hourAngle * kDegToRad));
        m += dm;
    }
    return m;
}

TRRiseSetTimes RiseSetSearch::timesForAltitude(float altitude) const {
    TRRiseSetTimes times;
    if (!valid_) {
        return times;
    }
    times.setTransit(transit_);
    const double h0 = static_cast<double>(altitude);
    const double cosH0 = (std::sin(h0 * kDegToRad) - std::sin(latitude_ * kDegToRad) * std::sin(delta_[1] * kDegToRad)) /
                         (std::cos(latitude_ * kDegToRad) * std::cos(delta_[1] * kDegToRad));
    if (cosH0 < -1.0 || cosH0 > 1.0) {
        return times; // never reaches or never leaves the altitude
    }
    const double h = std::acos(cosH0) * kRadToDeg / 360.0;
    const double rise = correctedEventFraction(transitFraction_ - h, h0);
    if (inWindow(rise)) {
        times.setRiseTime(AstroUtilities::dateForJulianDate(jd0_ + rise));
    }
    const double set = correctedEventFraction(transitFraction_ + h, h0);
    if (inWindow(set)) {
        times.setSetTime(AstroUtilities::dateForJulianDate(jd0_ + set));
    }
    return times;
}

} // namespace tarvo
