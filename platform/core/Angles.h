#pragma once
// The angle constants every folder uses: pi and the factors between degrees and radians.

namespace tarvo {

inline constexpr double kPi = 3.14159265358979323846; // std::numbers::pi (a literal, so moc can read this header)
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

} // namespace tarvo
