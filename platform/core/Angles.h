#pragma once
// The angle constants every folder uses: pi and the factors between degrees and radians.

#include <numbers>

namespace tarvo {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

}  // namespace tarvo
