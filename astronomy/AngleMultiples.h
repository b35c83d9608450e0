#pragma once
// The cosines and sines of the whole multiples of an angle, by angle addition. A series whose
// arguments are whole combinations of a few angles (the moon's distance, phase and apsis series)
// then needs one sine and cosine per angle instead of one per term; the values agree with the
// direct ones to a few units in the last place.
#include "platform/core/Angles.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tarvo {

// The cosine and sine of one angle.
struct UnitPair {
    double c = 1.0;
    double s = 0.0;

    // The pair of the sum of the two angles.
    UnitPair plus(UnitPair o) const { return {c * o.c - s * o.s, s * o.c + c * o.s}; }
};

// The pairs of -N to N times an angle given in degrees.
template <int N> class AngleMultiples {
public:
    explicit AngleMultiples(double degrees) {
        const double x = degrees * kRadiansPerDegree;
        const UnitPair once{std::cos(x), std::sin(x)};
        for (int k = 1; k <= N; ++k) {
            pairs_[index(k)] = pairs_[index(k - 1)].plus(once);
            pairs_[index(-k)] = {pairs_[index(k)].c, -pairs_[index(k)].s};
        }
    }

    // k from -N to N.
    UnitPair at(int k) const { return pairs_[index(k)]; }

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(N + k); }
    std::array<UnitPair, 2 * N + 1> pairs_{};
};

// Whether every term of a table has |multiple(term)| <= n: for static_assert beside a series.
template <typename Table, typename Multiple>
constexpr bool multiplesWithin(const Table& table, int n, Multiple multiple) {
    for (const auto& term : table) {
        if (multiple(term) > n || multiple(term) < -n) {
            return false;
        }
    }
    return true;
}

} // namespace tarvo
