#include "astronomy/RiseSetSearch.h"

#include "astronomy/AstroUtilities.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/SkyObject.h"
#include "platform/core/Angles.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

DayOffsets DayOffsets::forZone(const TimeZone& zone, Instant date) {
    const auto day = GmtCalendar::date(date);
    if (!day) {
        return {};
    }
    // The first instant whose local time is not before the local midnight that GMT midnight
    // `midnight` names. That midnight falls at `midnight` less the offset in effect then, one of
    // the offsets the zone has between 14 hours before and 12 hours after `midnight`.
    const auto firstInstantOf = [&zone](Instant midnight) {
        const auto offsetAt = [&zone](Instant t) { return static_cast<double>(zone.secondsFromGMT(t)); };
        const double before = offsetAt(midnight - 14.0 * 3600.0);
        const double after = offsetAt(midnight + 12.0 * 3600.0);
        if (before == after && offsetAt(midnight - before) == before) {
            return midnight - before;
        }
        // The clocks change near midnight: of the candidates, the earliest at which the local
        // time has reached midnight and a second before had not (a repeated midnight's first
        // occurrence; a skipped one's end of the gap).
        const double candidates[3] = {before, after, offsetAt(midnight)};
        std::optional<Instant> first;
        for (const double offset : candidates) {
            const Instant t = midnight - offset;
            if (t + offsetAt(t) >= midnight && (t - 1.0) + offsetAt(t - 1.0) < midnight && (!first || t < *first)) {
                first = t;
            }
        }
        return first.value_or(midnight - offsetAt(midnight));
    };
    const Instant midnight = GmtCalendar::dateFromComponents(day->year, day->month, day->day);
    const Instant next = GmtCalendar::dateFromComponents(day->year, day->month, day->day + 1);
    return {midnight - firstInstantOf(midnight), next - firstInstantOf(next)};
}

RiseSetSearch::RiseSetSearch(const SkyObject& body, Instant date, const Location& location, DayOffsets offsets)
    : body_(&body), location_(location), date_(date) {
    const double start = -offsets.atStart / 86400.0;
    const double end = 1.0 - offsets.atEnd / 86400.0;
    // A place off the globe has no events rather than events of a made-up place.
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end) || !location.coordinate().isValid() ||
        !day_.prepare(*this, date, start, end)) {
        return;
    }
    dayStart_ = Instant(day_.t0) - offsets.atStart;
    dayEnd_ = Instant(day_.t0 + 86400.0) - offsets.atEnd;
}

bool RiseSetSearch::positionAt(double julianDate, double& alpha, double& delta) const {
    for (int i = 0; i < nodeCount_; ++i) {
        const Node& node = nodes_[static_cast<std::size_t>(i)];
        if (node.julianDate == julianDate) {
            alpha = node.alpha;
            delta = node.delta;
            return true;
        }
    }
    const auto position = body_->equatorialCoordinatesForJulianDate(julianDate, location_);
    if (!position) {
        return false;
    }
    alpha = position->rightAscension() * kDegreesPerRadian;
    delta = position->declination() * kDegreesPerRadian;
    if (nodeCount_ < static_cast<int>(nodes_.size())) {
        nodes_[static_cast<std::size_t>(nodeCount_++)] = {julianDate, alpha, delta};
    }
    return true;
}

bool RiseSetSearch::Span::prepare(const RiseSetSearch& search, Instant gmtDay, double windowStart, double windowEnd) {
    const Location& location = search.location_;
    const auto day = GmtCalendar::date(gmtDay);
    if (!day) {
        return false;
    }
    const double deltaT0 = AstroUtilities::deltaTForMonth(day->year, day->month);
    if (!std::isfinite(deltaT0)) {
        return false;
    }
    owner = &search;
    latitude = location.latitude();
    longitude = location.longitude();
    sinPhi = std::sin(latitude * kRadiansPerDegree);
    cosPhi = std::cos(latitude * kRadiansPerDegree);
    start = windowStart;
    end = windowEnd;

    // Nodes at 0h GMT of the day before, the day and the day after, less the whole seconds of ΔT.
    const Instant midnight = GmtCalendar::dateFromComponents(day->year, day->month, day->day);
    t0 = midnight.secondsSince1970();
    const double shift = -std::trunc(deltaT0);
    jd0 = AstroUtilities::julianDateForDate(midnight);
    theta0 = AstroUtilities::greenwichSiderealTimeInDegreesAtMidnightForJulianDate(jd0);
    for (int i = 0; i < 3; ++i) {
        const double julianDate = AstroUtilities::julianDateForDate(Instant(t0 + (i - 1) * 86400.0 + shift));
        if (!search.positionAt(julianDate, alpha[i], delta[i])) {
            return false;
        }
        if (i == 1) {
            middleNode = julianDate;
        }
    }
    if (alpha[1] < alpha[0]) {
        alpha[1] += 360.0;
    }
    if (alpha[2] < alpha[1]) {
        alpha[2] += 360.0;
    }

    // A first transit near the window, corrected until the step vanishes. Where it lands does
    // not matter: the culminations are followed from it to both sides of the window, and the
    // window's own transits are taken from them. ΔT changes by about a millisecond a day: the
    // day's value serves the whole search.
    double m = (alpha[1] - longitude - theta0) / 360.0;
    const double middle = (start + end) / 2.0;
    m += std::round(middle - m);
    deltaT = deltaT0;
    m = culminationNear(m, 0.0);
    if (!std::isfinite(m)) {
        return false;
    }

    // Between two neighbouring culminations the altitude rises or falls throughout, so the
    // altitudes at the culminations decide which crossings the window has. A body whose
    // declination changes fast (the moon near the poles) is judged by its altitude at each
    // culmination, not by one declination for the whole day.
    culminations[0] = m;
    count = 1;
    int anchor = 0;
    double hourAngle = 0.0;
    while (culminations[0] > start && count < kMaxCulminations) {
        hourAngle = hourAngle == 0.0 ? 180.0 : 0.0;
        std::copy_backward(culminations.begin(), culminations.begin() + count, culminations.begin() + count + 1);
        culminations[0] = culminationNear(culminations[1] - 0.5, hourAngle);
        ++count;
        ++anchor;
    }
    hourAngle = 0.0; // the last one is the first transit
    while (culminations[static_cast<std::size_t>(count - 1)] < end && count < kMaxCulminations) {
        hourAngle = hourAngle == 0.0 ? 180.0 : 0.0;
        culminations[static_cast<std::size_t>(count)] =
            culminationNear(culminations[static_cast<std::size_t>(count - 1)] + 0.5, hourAngle);
        ++count;
    }
    upperParity = anchor % 2;
    // On the meridian the altitude needs no trigonometry: 90 - |phi - delta| at an upper
    // culmination, |phi + delta| - 90 at a lower one.
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const double declination = declinationAt(culminations[index]);
        altitudes[index] =
            i % 2 == upperParity ? 90.0 - std::fabs(latitude - declination) : std::fabs(latitude + declination) - 90.0;
        if (!std::isfinite(altitudes[index])) {
            return false;
        }
    }
    grazingDegrees = std::min(kGrazingDegrees, kGrazingDegrees / 4.0 * std::fabs(delta[2] - delta[0]));
    ownKnown = 0;
    valid = true;
    return true;
}

double RiseSetSearch::Span::ownSinAltitudeAt(double m) const {
    // The interpolation reads the nodes at m + ΔT from the middle one.
    const auto position =
        owner->body_->equatorialCoordinatesForJulianDate(middleNode + m + deltaT / 86400.0, owner->location_);
    if (!position) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double hourAngle = (longitude + theta0 + 360.985647 * m) * kRadiansPerDegree - position->rightAscension();
    return sinPhi * std::sin(position->declination()) +
           cosPhi * std::cos(position->declination()) * std::cos(hourAngle);
}

double RiseSetSearch::Span::culminationAltitude(int i, double h0) const {
    const auto index = static_cast<std::size_t>(i);
    if (!grazing(i, h0)) {
        return altitudes[index];
    }
    if (!(ownKnown & (1u << index))) {
        ownKnown |= 1u << index;
        // The body's own highest (or lowest) altitude within the reach of the meridian, by
        // golden sections.
        const double sign = i % 2 == upperParity ? 1.0 : -1.0;
        const auto height = [this, sign](double m) { return sign * ownSinAltitudeAt(m); };
        constexpr double kGolden = 0.6180339887498949;
        double a = culminations[index] - kTurnReach;
        double b = culminations[index] + kTurnReach;
        double c = b - kGolden * (b - a);
        double d = a + kGolden * (b - a);
        double hc = height(c);
        double hd = height(d);
        while (b - a > 1e-5 && std::isfinite(hc) && std::isfinite(hd)) {
            if (hc > hd) {
                b = d;
                d = c;
                hd = hc;
                c = b - kGolden * (b - a);
                hc = height(c);
            } else {
                a = c;
                c = d;
                hc = hd;
                d = a + kGolden * (b - a);
                hd = height(d);
            }
        }
        const double turn = a + (b - a) / 2.0;
        const double sinAltitude = ownSinAltitudeAt(turn);
        if (std::isfinite(sinAltitude) && std::isfinite(hc) && std::isfinite(hd)) {
            ownTurns[index] = turn;
            ownAltitudes[index] = std::asin(std::clamp(sinAltitude, -1.0, 1.0)) * kDegreesPerRadian;
        } else {
            ownTurns[index] = culminations[index];
            ownAltitudes[index] = altitudes[index];
        }
    }
    return ownAltitudes[index];
}

double RiseSetSearch::Span::turnAt(int i, double h0) const {
    if (!grazing(i, h0)) {
        return culminations[static_cast<std::size_t>(i)];
    }
    culminationAltitude(i, h0);
    return ownTurns[static_cast<std::size_t>(i)];
}

double RiseSetSearch::Span::crossing(int i, double h0, double from) const {
    if (!grazing(i, h0) && !grazing(i + 1, h0)) {
        return crossingInBracket(i, h0, from);
    }
    // Halved down on the body's own altitude, which only rises or falls between the two
    // culminations: a grazing pair is rare, and a few dozen positions cost little.
    const double turn = turnAt(i, h0);
    double a = std::max(turn, from);
    double b = turnAt(i + 1, h0);
    const double sinH0 = std::sin(h0 * kRadiansPerDegree);
    const bool rising = culminationAltitude(i, h0) < culminationAltitude(i + 1, h0);
    const double atA = a == turn ? culminationAltitude(i, h0) - h0 : ownSinAltitudeAt(a) - sinH0;
    if (!std::isfinite(atA) || (atA < 0.0) != rising) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    for (int step = 0; step < 64 && b - a > kTolerance; ++step) {
        const double middle = a + (b - a) / 2.0;
        const double sinAltitude = ownSinAltitudeAt(middle);
        if (!std::isfinite(sinAltitude)) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        ((sinAltitude < sinH0) == rising ? a : b) = middle;
    }
    return a + (b - a) / 2.0;
}

RiseSetSearch::Span::Sample RiseSetSearch::Span::sampleAt(double m) const {
    Sample sample;
    sample.declination = declinationAt(m);
    sample.hourAngle = hourAngleAt(m);
    sample.cosDeclination = std::cos(sample.declination * kRadiansPerDegree);
    sample.sinHourAngle = std::sin(sample.hourAngle * kRadiansPerDegree);
    const double sinAltitude = sinPhi * std::sin(sample.declination * kRadiansPerDegree) +
                               cosPhi * sample.cosDeclination * std::cos(sample.hourAngle * kRadiansPerDegree);
    sample.altitude = std::asin(std::clamp(sinAltitude, -1.0, 1.0)) * kDegreesPerRadian;
    return sample;
}

double RiseSetSearch::Span::sinAltitudeAt(double m) const {
    const double declination = declinationAt(m) * kRadiansPerDegree;
    return sinPhi * std::sin(declination) +
           cosPhi * std::cos(declination) * std::cos(hourAngleAt(m) * kRadiansPerDegree);
}

double RiseSetSearch::Span::hourAngleAt(double m) const {
    const double theta = theta0 + 360.985647 * m;
    return normalizedAngle180(longitude + theta -
                              AstroUtilities::interpolatedValueFromYValues(alpha, m + deltaT / 86400.0));
}

double RiseSetSearch::Span::declinationAt(double m) const {
    return AstroUtilities::interpolatedValueFromYValues(delta, m + deltaT / 86400.0);
}

// The fraction near `guess` at which the hour angle is `hourAngle` (0 upper, 180 lower culmination).
double RiseSetSearch::Span::culminationNear(double guess, double hourAngle) const {
    double m = guess;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        const double dm = -normalizedAngle180(hourAngleAt(m) - hourAngle) / 360.0;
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
double RiseSetSearch::Span::crossingBetween(double a, double b, double guess, double h0) const {
    double m = guess;
    double dm = 0.0;
    for (int step = 0; step <= kMaxRepetitions; ++step) {
        if (step > 0 && !(std::fabs(dm) > kTolerance)) {
            break;
        }
        const Sample s = sampleAt(m);
        dm = (s.altitude - h0) / (360.0 * s.cosDeclination * cosPhi * s.sinHourAngle);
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

double RiseSetSearch::Span::crossingInBracket(int i, double h0, double from) const {
    const auto index = static_cast<std::size_t>(i);
    const double a = std::max(culminations[index], from);
    const double b = culminations[index + 1];
    const bool rising = altitudes[index] < altitudes[index + 1];
    // The first guess: the hour angle of the crossing for the declination at the upper
    // culmination of the pair.
    const double upper = rising ? b : culminations[index];
    const double declination = declinationAt(upper);
    const double cosH0 =
        std::clamp((std::sin(h0 * kRadiansPerDegree) - sinPhi * std::sin(declination * kRadiansPerDegree)) /
                       (cosPhi * std::cos(declination * kRadiansPerDegree)),
                   -1.0, 1.0);
    const double h = std::acos(cosH0) * kDegreesPerRadian / 360.0;
    return crossingBetween(a, b, std::clamp(rising ? upper - h : upper + h, a, b), h0);
}

int RiseSetSearch::Span::bracketOf(double m) const {
    int i = 0;
    while (i + 2 < count && culminations[static_cast<std::size_t>(i + 1)] < m) {
        ++i;
    }
    return i;
}

Instant RiseSetSearch::Span::instantAt(double m) const { return AstroUtilities::dateForJulianDate(jd0 + m); }

int RiseSetSearch::Span::events(Kind kind, double h0, double lo, double hi, Instant* out, int capacity) const {
    int n = 0;
    double sinH0 = std::numeric_limits<double>::quiet_NaN(); // worked out when first needed
    for (int i = 0; i < count && n < capacity; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (kind == Kind::Transit) {
            const double m = culminations[index];
            if (i % 2 == upperParity && m >= lo && m < hi) {
                out[n++] = instantAt(m);
            }
            continue;
        }
        if (i + 1 >= count) {
            continue;
        }
        // A grazing body turns up to kTurnReach off the meridian: its bracket reaches that much further.
        const bool grazes = grazing(i, h0) || grazing(i + 1, h0);
        const double reach = grazes ? kTurnReach : 0.0;
        if (culminations[index + 1] + reach < lo || culminations[index] - reach > hi) {
            continue;
        }
        const bool belowAtA = (grazes ? culminationAltitude(i, h0) : altitudes[index]) < h0;
        const bool belowAtB = (grazes ? culminationAltitude(i + 1, h0) : altitudes[index + 1]) < h0;
        if (belowAtA == belowAtB || belowAtA != (kind == Kind::Rise)) {
            continue;
        }
        if (grazes) {
            const double m = crossing(i, h0, -std::numeric_limits<double>::infinity());
            if (m >= lo && m <= hi) {
                out[n++] = instantAt(m);
            }
            continue;
        }
        // A bracket that reaches beyond [lo, hi] holds its crossing there only if the body has
        // not yet passed h0 at lo, and has at hi: the sine of the altitude tells, the search
        // for the crossing is spared.
        const bool rising = belowAtA;
        if (culminations[index] < lo || culminations[index + 1] > hi) {
            if (std::isnan(sinH0)) {
                sinH0 = std::sin(h0 * kRadiansPerDegree);
            }
            if (culminations[index] < lo && (sinAltitudeAt(lo) >= sinH0) == rising) {
                continue;
            }
            if (culminations[index + 1] > hi && (sinAltitudeAt(hi) >= sinH0) != rising) {
                continue;
            }
        }
        out[n++] = instantAt(crossingInBracket(i, h0, culminations[index]));
    }
    return n;
}

double RiseSetSearch::altitudeFor(std::optional<float> altitude, Instant at) const {
    if (altitude) {
        return static_cast<double>(*altitude);
    }
    // The moon's own altitude costs a distance series: each instant asked for (the search's
    // date and the day's two midnights) is worked out once.
    for (int i = 0; i < bodyAltitudeCount_; ++i) {
        if (bodyAltitudes_[static_cast<std::size_t>(i)].at == at) {
            return bodyAltitudes_[static_cast<std::size_t>(i)].value;
        }
    }
    const double value = static_cast<double>(static_cast<float>(body_->hValueForKindAtTime(at)));
    if (bodyAltitudeCount_ < static_cast<int>(bodyAltitudes_.size())) {
        bodyAltitudes_[static_cast<std::size_t>(bodyAltitudeCount_++)] = {at, value};
    }
    return value;
}

const RiseSetSearch::Span* RiseSetSearch::edgeSpan(int side) const {
    const auto index = static_cast<std::size_t>(side);
    if (!edgePrepared_[index]) {
        edgePrepared_[index] = true;
        // Centred on the midnight alone, so that the day before and the day after make the same search.
        const Instant midnight = side == 0 ? dayStart_ : dayEnd_;
        const double gmtMidnight = std::floor(midnight.secondsSince1970() / 86400.0) * 86400.0;
        const double m = (midnight.secondsSince1970() - gmtMidnight) / 86400.0;
        // Twice as wide as the reach of the decision, so that it holds every event a day's own
        // search puts near the midnight.
        const double w = 2.0 * kEdgeSeconds / 86400.0;
        edges_[index].prepare(*this, Instant(gmtMidnight + 43200.0), m - w, m + w);
    }
    return edges_[index].valid ? &edges_[index] : nullptr;
}

int RiseSetSearch::decide(Kind kind, std::optional<float> altitude, Instant* out, int capacity) const {
    if (!day_.valid) {
        return 0;
    }
    constexpr int kRoom = 2 * kMaxPerDay + 4;
    Instant found[kRoom];
    const double w = kEdgeSeconds / 86400.0;
    int n = day_.events(kind, altitudeFor(altitude, date_), day_.start - w, day_.end + w, found, kRoom);
    for (int side = 0; side < 2; ++side) {
        const Instant midnight = side == 0 ? dayStart_ : dayEnd_;
        // The day's own answer near midnight gives way to the one of the search the
        // neighbouring day shares; where that search has none (a grazing body), it stays.
        const Span* edge = nullptr;
        Instant shared[kMaxPerDay];
        int sharedCount = 0;
        for (int i = 0; i < n; ++i) {
            if (!(std::fabs(found[i] - midnight) < kEdgeSeconds)) {
                continue;
            }
            if (!edge) {
                edge = edgeSpan(side);
                if (!edge) {
                    break;
                }
                sharedCount =
                    edge->events(kind, altitudeFor(altitude, midnight), edge->start, edge->end, shared, kMaxPerDay);
            }
            for (int k = 0; k < sharedCount; ++k) {
                if (std::fabs(shared[k] - found[i]) < kEdgeSeconds) {
                    found[i] = shared[k];
                }
            }
        }
    }
    // A handful of instants: sorted in place by insertion.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && found[j] < found[j - 1]; --j) {
            std::swap(found[j], found[j - 1]);
        }
    }
    int count = 0;
    for (int i = 0; i < n && count < capacity; ++i) {
        if (found[i] >= dayStart_ && found[i] < dayEnd_) {
            out[count++] = found[i];
        }
    }
    return count;
}

int RiseSetSearch::transits(Instant* out, int capacity) const { return decide(Kind::Transit, 0.0f, out, capacity); }

std::optional<Instant> RiseSetSearch::transit() const {
    Instant transits[kMaxPerDay];
    return decide(Kind::Transit, 0.0f, transits, kMaxPerDay) > 0 ? std::optional<Instant>(transits[0]) : std::nullopt;
}

RiseSetSearch::Crossings RiseSetSearch::crossingsFor(std::optional<float> altitude) const {
    Crossings c;
    c.altitude = static_cast<float>(altitudeFor(altitude, date_));
    c.riseCount = decide(Kind::Rise, altitude, c.rises.data(), kMaxPerDay);
    c.setCount = decide(Kind::Set, altitude, c.sets.data(), kMaxPerDay);
    return c;
}

RiseSetSearch::Crossings RiseSetSearch::crossings(float altitude) const { return crossingsFor(altitude); }

RiseSetSearch::Crossings RiseSetSearch::bodyCrossings() const {
    return day_.valid ? crossingsFor(std::nullopt) : Crossings{};
}

TRRiseSetTimes RiseSetSearch::timesFor(std::optional<float> altitude) const {
    TRRiseSetTimes times;
    if (!day_.valid) {
        return times;
    }
    const Crossings c = crossingsFor(altitude);
    times.setRiseTime(c.firstRise());
    times.setTransit(transit());
    times.setSetTime(c.firstSet());
    return times;
}

TRRiseSetTimes RiseSetSearch::timesForAltitude(float altitude) const { return timesFor(altitude); }

TRRiseSetTimes RiseSetSearch::bodyTimes() const { return timesFor(std::nullopt); }

RiseSetSearch::Period RiseSetSearch::period(const Crossings& from, const Crossings& to, bool rising) const {
    Period p;
    p.start = rising ? from.firstRise() : from.firstSet();
    if (!p.start || !day_.valid) {
        return p;
    }
    // Between two culminations the altitude only rises or only falls: the end is in the start's
    // bracket or the body turns back first.
    const int i = day_.bracketOf(day_.fractionOf(*p.start));
    const auto next = static_cast<std::size_t>(i + 1);
    const double h0 = static_cast<double>(to.altitude);
    const double reach = day_.culminationAltitude(i + 1, h0);
    if (rising ? !(reach >= h0) : !(reach < h0)) {
        p.open = true;
        return p;
    }
    const Instant bracketEnd = day_.instantAt(day_.culminations[next]);
    const auto& ends = rising ? to.rises : to.sets;
    const int endCount = rising ? to.riseCount : to.setCount;
    for (int k = 0; k < endCount; ++k) {
        // The day's own crossing, as the day shows it, when the end falls within the day.
        if (ends[static_cast<std::size_t>(k)] > *p.start && ends[static_cast<std::size_t>(k)] <= bracketEnd) {
            p.end = ends[static_cast<std::size_t>(k)];
            return p;
        }
    }
    // On the next day: near its midnight the shared search decides, as for the next day's own events.
    const double m = day_.crossing(i, h0, day_.fractionOf(*p.start));
    if (!std::isfinite(m)) {
        p.open = true;
        return p;
    }
    const Instant end = day_.instantAt(m);
    p.end = end;
    if (std::fabs(end - dayEnd_) < kEdgeSeconds) {
        if (const Span* edge = edgeSpan(1)) {
            Instant shared[kMaxPerDay];
            const int m = edge->events(rising ? Kind::Rise : Kind::Set, h0, edge->start, edge->end, shared, kMaxPerDay);
            for (int k = 0; k < m; ++k) {
                if (std::fabs(shared[k] - end) < kEdgeSeconds) {
                    p.end = shared[k];
                }
            }
        }
    }
    return p;
}

double RiseSetSearch::secondsAbove(const Crossings& c) const {
    if (!day_.valid) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    bool above;
    if (c.riseCount == 0 && c.setCount == 0) {
        above = day_.sampleAt(day_.start).altitude >= static_cast<double>(c.altitude);
        return above ? dayEnd_ - dayStart_ : 0.0;
    }
    above = c.setCount > 0 && (c.riseCount == 0 || c.sets[0] < c.rises[0]);
    double seconds = 0.0;
    Instant since = dayStart_;
    int r = 0;
    int s = 0;
    while (r < c.riseCount || s < c.setCount) {
        const bool riseNext = s >= c.setCount || (r < c.riseCount && c.rises[static_cast<std::size_t>(r)] <
                                                                         c.sets[static_cast<std::size_t>(s)]);
        const Instant t = riseNext ? c.rises[static_cast<std::size_t>(r++)] : c.sets[static_cast<std::size_t>(s++)];
        if (above) {
            seconds += t - since;
        }
        above = riseNext;
        since = t;
    }
    if (above) {
        seconds += dayEnd_ - since;
    }
    return seconds;
}

} // namespace tarvo
