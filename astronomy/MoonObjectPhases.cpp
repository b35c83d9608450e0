// The moon's phases, age and apsides.
#include "astronomy/AngleMultiples.h"
#include "astronomy/AstroUtilities.h"
#include "platform/core/Angles.h"
#include "astronomy/GmtCalendar.h"
#include "astronomy/LunarPhaseNames.h"
#include "astronomy/MeeusLunarTables.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace tarvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double reducedDegrees(double x) { return std::fmod(x, 360.0); }
double sinDeg(double x) { return std::sin(x * kRadiansPerDegree); }
double cosDeg(double x) { return std::cos(x * kRadiansPerDegree); }

// The decimal year the phases and apsides start from: year + ordinal day / days in the year in
// single precision, then the hour and minute of the GMT day added in double precision.
double decimalYearForDate(Instant date) {
    const auto split = GmtCalendar::split(date);
    if (!split)
        return kNaN;
    const GmtCalendar::CivilDate civil = GmtCalendar::civilFromDays(split->days);
    const auto ordinalDay = static_cast<int>(split->days - GmtCalendar::daysFromCivil(civil.year, 1, 1) + 1);
    const int daysInYear = GmtCalendar::isLeapYear(civil.year) ? 366 : 365;
    const int minuteOfDay = static_cast<int>(split->secondsOfDay) / 60;
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;

    const float yearFraction =
        static_cast<float>(civil.year) + static_cast<float>(ordinalDay) / static_cast<float>(daysInYear);
    return static_cast<double>(yearFraction) + hour / (daysInYear * 24.0) + minute / (daysInYear * 1440.0);
}

enum class Phase { New, FirstQuarter, Full, LastQuarter };

double phaseOffset(Phase phase) {
    switch (phase) {
    case Phase::New:
        return 0.0;
    case Phase::FirstQuarter:
        return 0.25;
    case Phase::Full:
        return 0.5;
    case Phase::LastQuarter:
        return 0.75;
    }
    return 0.0;
}

// The multiples of the phase series' arguments M, M', F and Omega.
struct PhaseArguments {
    AngleMultiples<3> m;
    AngleMultiples<4> mp;
    AngleMultiples<2> f;
    AngleMultiples<1> om;
};

template <std::size_t N> constexpr bool phaseTermsFit(const std::array<meeus::LunarPhaseTerm, N>& terms) {
    return multiplesWithin(terms, 3, [](const auto& t) { return t.m; }) &&
           multiplesWithin(terms, 4, [](const auto& t) { return t.mp; }) &&
           multiplesWithin(terms, 2, [](const auto& t) { return t.f; }) &&
           multiplesWithin(terms, 1, [](const auto& t) { return t.om; });
}
static_assert(phaseTermsFit(meeus::kNewMoonTerms) && phaseTermsFit(meeus::kFullMoonTerms) &&
              phaseTermsFit(meeus::kQuarterTerms) && phaseTermsFit(meeus::kQuarterWTerms));

template <std::size_t N>
double phaseTermSum(const std::array<meeus::LunarPhaseTerm, N>& terms, double E, const PhaseArguments& x, bool cosine) {
    double sum = 0.0;
    for (const meeus::LunarPhaseTerm& term : terms) {
        const UnitPair argument = x.m.at(term.m).plus(x.mp.at(term.mp)).plus(x.f.at(term.f)).plus(x.om.at(term.om));
        double coefficient = term.coefficient;
        for (int i = 0; i < term.ePower; ++i)
            coefficient *= E;
        sum += coefficient * (cosine ? argument.c : argument.s);
    }
    return sum;
}

// Julian Ephemeris Day of a principal phase of lunation k (k already carries the phase's
// quarter).
double phaseJDE(double k, Phase phase) {
    const double T = k / 1236.85;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;

    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;
    const double M = reducedDegrees(2.5534 + 29.1053567 * k - 0.0000014 * T2 - 0.00000011 * T3);
    const double Mp = reducedDegrees(201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4);
    const double F = reducedDegrees(160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4);
    const double Om = reducedDegrees(124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3);

    const PhaseArguments x{AngleMultiples<3>(M), AngleMultiples<4>(Mp), AngleMultiples<2>(F), AngleMultiples<1>(Om)};
    switch (phase) {
    case Phase::New:
        jde += phaseTermSum(meeus::kNewMoonTerms, E, x, false);
        break;
    case Phase::Full:
        jde += phaseTermSum(meeus::kFullMoonTerms, E, x, false);
        break;
    case Phase::FirstQuarter:
    case Phase::LastQuarter: {
        jde += phaseTermSum(meeus::kQuarterTerms, E, x, false);
        const double W = phaseTermSum(meeus::kQuarterWTerms, E, x, true);
        jde += phase == Phase::FirstQuarter ? W : -W;
        break;
    }
    }

    for (const meeus::LunarPlanetaryTerm& term : meeus::kPlanetaryTerms)
        jde += term.coefficient * sinDeg(reducedDegrees(term.c0 + term.kRate * k + term.t2 * T2));
    return jde;
}

double phaseForDate(Instant date, Phase phase) {
    const double y = decimalYearForDate(date);
    const double k = std::floor((y - 2000.0) * 12.3685) + phaseOffset(phase);
    return phaseJDE(k, phase);
}

// The series give dynamical time; the instant of the event is in universal time, ΔT earlier.
double universalJulianDate(double jde) {
    return jde - AstroUtilities::deltaTForTime(AstroUtilities::dateForJulianDate(jde)) / 86400.0;
}

Instant instantForJDE(double jde) { return AstroUtilities::dateForJulianDate(universalJulianDate(jde)); }

// The lunation the instant's decimal year points to lies within about one lunation of the
// instant near 2000, but the mean rate of 12.3685 lunations a year drifts from the calendar by
// more than a lunation over the centuries. The searches therefore move from that lunation, one
// lunation at a time, to the phase wanted; the bound ends them for instants hundreds of
// thousands of years away, where no answer is given.
constexpr int kMaxLunationSteps = 64;

// The phase nearest the instant on one side of it: the first not before it (`forward`) or the
// last not after it.
Instant phaseBesideDate(Instant date, Phase phase, bool forward) {
    const double b = AstroUtilities::julianDateForDate(date);
    double k = std::floor((decimalYearForDate(date) - 2000.0) * 12.3685) + phaseOffset(phase);
    double a = phaseJDE(k, phase);
    if (!std::isfinite(a) || !std::isfinite(b))
        return Instant(kNaN);
    const double step = forward ? 1.0 : -1.0;
    // Whether a phase lies on the wrong side of the instant.
    const auto wrongSide = [b, forward](double jde) {
        const double jd = universalJulianDate(jde);
        return forward ? jd < b : jd > b;
    };
    int steps = 0;
    for (; wrongSide(a) && steps < kMaxLunationSteps; ++steps) {
        k += step;
        a = phaseJDE(k, phase);
    }
    for (; steps < kMaxLunationSteps; ++steps) {
        const double nearer = phaseJDE(k - step, phase);
        if (wrongSide(nearer))
            break;
        k -= step;
        a = nearer;
    }
    if (steps >= kMaxLunationSteps)
        return Instant(kNaN);
    return instantForJDE(a);
}

Instant nextPhaseForDate(Instant date, Phase phase) { return phaseBesideDate(date, phase, true); }

Instant mostRecentPhaseForDate(Instant date, Phase phase) { return phaseBesideDate(date, phase, false); }

double meanApsisJDE(double k) {
    const double T = k / 1325.55;
    const double T2 = T * T;
    return 2451534.6698 + 27.55454989 * k - 0.0006691 * T2 - 0.000001098 * T2 * T + 0.0000000052 * T2 * T2;
}

// Julian Ephemeris Day of the true apsis of anomalistic month k (integer for a perigee,
// half-integer for an apogee).
double apsisJDE(double k, bool perigee) {
    const double T = k / 1325.55;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    const double D = reducedDegrees(171.9179 + 335.9106046 * k - 0.0100383 * T2 - 0.00001156 * T3 + 0.000000055 * T4);
    const double M = reducedDegrees(347.3477 + 27.1577721 * k - 0.0008130 * T2 - 0.0000010 * T3);
    const double F = reducedDegrees(316.6109 + 364.5287911 * k - 0.0125053 * T2 - 0.0000148 * T3);

    static_assert(multiplesWithin(meeus::kPerigeeTerms, 24, [](const auto& t) { return t.d; }) &&
                  multiplesWithin(meeus::kApogeeTerms, 24, [](const auto& t) { return t.d; }) &&
                  multiplesWithin(meeus::kPerigeeTerms, 2, [](const auto& t) { return t.m; }) &&
                  multiplesWithin(meeus::kApogeeTerms, 2, [](const auto& t) { return t.m; }) &&
                  multiplesWithin(meeus::kPerigeeTerms, 4, [](const auto& t) { return t.f; }) &&
                  multiplesWithin(meeus::kApogeeTerms, 4, [](const auto& t) { return t.f; }));
    const AngleMultiples<24> d(D);
    const AngleMultiples<2> m(M);
    const AngleMultiples<4> f(F);
    auto sum = [&](const auto& terms) {
        double s = 0.0;
        for (const meeus::LunarApsisTerm& term : terms)
            s += (term.coefficient + term.coefficientT * T) * d.at(term.d).plus(m.at(term.m)).plus(f.at(term.f)).s;
        return s;
    };
    return meanApsisJDE(k) + (perigee ? sum(meeus::kPerigeeTerms) : sum(meeus::kApogeeTerms));
}

// The first true apsis at or after the instant. The decimal year's anomalistic month is only a
// starting point: the true apsis departs from the mean one by up to a few days, so the month
// before may still hold the apsis wanted, and over the centuries the mean rate of 13.2555 months
// a year drifts from the calendar by weeks. The search moves one month at a time until the
// month's apsis is at or after the instant and the one before it is not.
Instant apsisForDate(Instant date, bool perigee) {
    const double y = decimalYearForDate(date);
    if (!std::isfinite(y))
        return Instant(kNaN);
    const double x = (y - 1999.97) * 13.2555;
    double k = perigee ? std::ceil(x) : std::round(x) + 0.5;
    // Compared as instants, so that the answer is never a fraction of a second before the instant.
    const auto before = [date](double jde) { return instantForJDE(jde) < date; };
    double jde = apsisJDE(k, perigee);
    int steps = 0;
    for (; before(jde) && steps < kMaxLunationSteps; ++steps) {
        k += 1.0;
        jde = apsisJDE(k, perigee);
    }
    for (; steps < kMaxLunationSteps; ++steps) {
        const double earlier = apsisJDE(k - 1.0, perigee);
        if (before(earlier))
            break;
        k -= 1.0;
        jde = earlier;
    }
    if (steps >= kMaxLunationSteps)
        return Instant(kNaN);
    return instantForJDE(jde);
}

// Bounds of the numbered pictures; each bound belongs to the next picture.
constexpr double kWaxingCrescentBounds[] = {0.09166666666666666, 0.16833333333333333, 0.245, 0.32166666666666666,
                                            0.3983333333333333};
constexpr double kWaningCrescentBounds[] = {0.13, 0.245, 0.36};
constexpr double kGibbousBounds[] = {0.616, 0.7070000000000001, 0.798, 0.889};
// The second gibbous bound is the double just above 0.707, so k = 0.707 still shows picture 2.
static_assert(kGibbousBounds[1] > 0.707);

template <std::size_t N> int pictureNumber(double k, const double (&bounds)[N]) {
    int number = 1;
    for (double bound : bounds) {
        if (k < bound)
            break;
        ++number;
    }
    return number;
}

} // namespace

namespace lunar_phase {

std::string phaseName(double k, double ageSeconds) {
    if (std::isnan(k) || std::isnan(ageSeconds))
        return {};
    const bool waxing = ageSeconds < kWaxingAgeLimitSeconds;
    if (k < 0.015)
        return "New Moon";
    if (k < 0.475)
        return waxing ? "Waxing Crescent" : "Waning Crescent";
    if (k <= 0.525)
        return waxing ? "First Quarter" : "Last Quarter";
    if (k < 0.98)
        return waxing ? "Waxing Gibbous" : "Waning Gibbous";
    return "Full Moon";
}

std::string phaseImage(double k, double ageSeconds) {
    if (std::isnan(k) || std::isnan(ageSeconds))
        return {};
    const bool waxing = ageSeconds < kWaxingAgeLimitSeconds;
    if (k < 0.015)
        return "moon_new";
    if (k < 0.475) {
        return waxing ? "moon_waxing_crescent_" + std::to_string(pictureNumber(k, kWaxingCrescentBounds))
                      : "moon_waning_crescent_" + std::to_string(pictureNumber(k, kWaningCrescentBounds));
    }
    if (k <= 0.525)
        return waxing ? "moon_first_quarter" : "moon_last_quarter";
    if (k < 0.98) {
        return (waxing ? "moon_waxing_gibbous_" : "moon_waning_gibbous_") +
               std::to_string(pictureNumber(k, kGibbousBounds));
    }
    return "moon_full";
}

} // namespace lunar_phase

double MoonObject::illuminatedFractionForDate(Instant date) {
    const SunObject sun;
    const MoonObject moon;
    const std::optional<EclipticCoordinate> s = sun.eclipticCoordinatesForTime(date);
    const std::optional<EclipticCoordinate> m = moon.eclipticCoordinatesForTime(date);
    if (!s || !m)
        return kNaN;
    return (1.0 - cosDeg(m->eclipticLatitude()) * cosDeg(m->eclipticLongitude() - s->eclipticLongitude())) / 2.0;
}

std::string MoonObject::phaseNameForDate(Instant date) {
    return lunar_phase::phaseName(illuminatedFractionForDate(date), ageOfMoonForDate(date));
}

std::string MoonObject::phaseImageForDate(Instant date) {
    return lunar_phase::phaseImage(illuminatedFractionForDate(date), ageOfMoonForDate(date));
}

double MoonObject::newMoonForDate(Instant date) { return phaseForDate(date, Phase::New); }
double MoonObject::fullMoonForDate(Instant date) { return phaseForDate(date, Phase::Full); }
double MoonObject::firstQuarterForDate(Instant date) { return phaseForDate(date, Phase::FirstQuarter); }
double MoonObject::lastQuarterForDate(Instant date) { return phaseForDate(date, Phase::LastQuarter); }

Instant MoonObject::mostRecentNewMoonForDate(Instant date) { return mostRecentPhaseForDate(date, Phase::New); }

Instant MoonObject::nextNewMoonForDate(Instant date) { return nextPhaseForDate(date, Phase::New); }
Instant MoonObject::nextFirstQuarterForDate(Instant date) { return nextPhaseForDate(date, Phase::FirstQuarter); }
Instant MoonObject::nextLastQuarterForDate(Instant date) { return nextPhaseForDate(date, Phase::LastQuarter); }
Instant MoonObject::nextFullMoonForDate(Instant date) { return nextPhaseForDate(date, Phase::Full); }

double MoonObject::ageOfMoonForDate(Instant date) { return date - mostRecentNewMoonForDate(date); }

Instant MoonObject::timeOfNextApogeeFromDate(Instant date) { return apsisForDate(date, false); }
Instant MoonObject::timeOfNextPerigeeFromDate(Instant date) { return apsisForDate(date, true); }

} // namespace tarvo
