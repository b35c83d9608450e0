#pragma once
// The phase's name and picture from the illuminated fraction and the age of the moon.
#include <string>

namespace tarvo::lunar_phase {

// The moon waxes while its age is below 15 days.
constexpr double kWaxingAgeLimitSeconds = 15.0 * 86400.0;

// One of "New Moon", "Waxing Crescent", "First Quarter", "Waxing Gibbous", "Full Moon",
// "Waning Gibbous", "Last Quarter", "Waning Crescent"; empty when either input is not a number.
std::string phaseName(double illuminatedFraction, double ageSeconds);
// The asset name of the phase picture ("moon_new", "moon_waxing_crescent_1" ... "moon_full" ...);
// empty when either input is not a number.
std::string phaseImage(double illuminatedFraction, double ageSeconds);

} // namespace tarvo::lunar_phase
