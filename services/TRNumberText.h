#pragma once
// Locale-independent number texts and strict number parsing for coordinates.
#include "platform/core/Location.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// Fixed notation with six decimals, "." as the decimal point, "-" for negatives,
// whatever the process locale is (the "%f" text of the C locale).
std::string formatFixed6(double value);
// formatFixed6 for a coordinate shown or compared: a value that rounds to zero is "0.000000", never
// "-0.000000" (there is no place on the negative side of zero).
std::string formatCoordinate6(double value);

// A whole decimal number ("12", "-0.5", "+3.25e1", surrounding blanks allowed); nullopt for
// anything else, for empty text and for values that are not finite. Never reads junk as 0.
std::optional<double> parseNumber(std::string_view text);

// The number at the start of a typed text, as a number field reads it: leading blanks and one "+"
// skipped, then the longest decimal number ("12.5m" gives 12.5); 0 when the text does not start
// with a number or the number is not finite. Locale-independent ("." is the decimal point).
float parseLeadingNumber(std::string_view text);

// True for a finite latitude within ±90° and a finite longitude within ±180°.
bool isValidCoordinate(double latitude, double longitude);

// Latitude and longitude typed as text; nullopt when either is not a number or out of range.
std::optional<Coordinate2D> parseCoordinate(std::string_view latitudeText, std::string_view longitudeText);

} // namespace tarvo
