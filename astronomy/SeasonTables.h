#pragma once
// Coefficients of the mean equinox and solstice instants and of their periodic correction
// (Meeus, Astronomical Algorithms, 2nd ed., tables 27.A, 27.B and 27.C).
#include <array>

namespace tarvo::seasons {

// One row per event in the order March equinox, June solstice, September equinox,
// December solstice: JDE0 = c0 + c1*Y + c2*Y^2 + c3*Y^3 + c4*Y^4 (days, dynamical time).
using MeanInstantRow = std::array<double, 5>;

enum SeasonEvent { MarchEquinox = 0, JuneSolstice = 1, SeptemberEquinox = 2, DecemberSolstice = 3 };

// Years before 1000; Y = year/1000.
inline constexpr std::array<MeanInstantRow, 4> kMeanInstantsBefore1000 = {{
    {1721139.29189, 365242.13740, 0.06134, 0.00111, -0.00071}, // march_equinox
    {1721233.25401, 365241.72562, -0.05323, 0.00907, 0.00025}, // june_solstice
    {1721325.70455, 365242.49558, -0.11677, -0.00297, 0.00074}, // september_equinox
    {1721414.39987, 365242.88257, -0.00769, -0.00933, -0.00006}, // december_solstice
}};

// Years from 1000 on; Y = (year - 2000)/1000.
inline constexpr std::array<MeanInstantRow, 4> kMeanInstantsFrom1000 = {{
    {2451623.80984, 365242.37404, 0.05169, -0.00411, -0.00057}, // march_equinox
    {2451716.56767, 365241.62603, 0.00325, 0.00888, -0.00030}, // june_solstice
    {2451810.21715, 365242.01767, -0.11575, 0.00337, 0.00078}, // september_equinox
    {2451900.05952, 365242.74049, -0.06223, -0.00823, 0.00032}, // december_solstice
}};

// The 24 periodic terms A*cos(B + C*T): B in degrees, C in degrees per Julian century.
struct PeriodicTerm {
    double a;
    double b;
    double c;
};

inline constexpr std::array<PeriodicTerm, 24> kPeriodicTerms = {{
    {485, 324.96, 1934.136},
    {203, 337.23, 32964.467},
    {199, 342.08, 20.186},
    {182, 27.85, 445267.112},
    {156, 73.14, 45036.886},
    {136, 171.52, 22518.443},
    {77, 222.54, 65928.934},
    {74, 296.72, 3034.906},
    {70, 243.58, 9037.513},
    {58, 119.81, 33718.147},
    {52, 297.17, 150.678},
    {50, 21.02, 2281.226},
    {45, 247.54, 29929.562},
    {44, 325.15, 31555.956},
    {29, 60.93, 4443.417},
    {18, 155.12, 67555.328},
    {17, 288.79, 4562.452},
    {16, 198.04, 62894.029},
    {14, 199.76, 31436.921},
    {12, 95.39, 14577.848},
    {12, 287.11, 31931.756},
    {12, 320.81, 34777.259},
    {9, 227.73, 1222.114},
    {8, 15.45, 16859.074},
}};

} // namespace tarvo::seasons
