#pragma once
// The moon's geocentric position from low-precision orbital elements with the main
// perturbations. Allocation-free; every quantity is computed on the stack.

namespace tarvo {

struct LunarPosition {
    double eclipticLongitude = 0.0; // degrees, geocentric, not reduced (about -182.5 .. +182.5)
    double eclipticLatitude = 0.0;  // degrees, geocentric
    double distance = 0.0;          // Earth radii, from the unperturbed orbit
    double meanAnomaly = 0.0;       // M, degrees, reduced to [0, 360)
    double elongation = 0.0;        // D = Lm - (ws + Ms), degrees, not reduced
    // Distance used for the parallax: r - 0.58 cos(M - 2D) - 0.46 cos 2D (Earth radii).
    double parallaxDistance = 0.0;
};

// The position for a Julian date taken as universal time.
LunarPosition lunarPositionForJulianDate(double julianDate);

} // namespace tarvo
