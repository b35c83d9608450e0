#pragma once
// The texts the location screens show for a place, and the rules of the coordinate entry fields.
// Kept apart from the widgets so that every rule can be checked without a window.
#include "platform/core/Location.h"
#include "platform/core/TimeZone.h"

#include <QString>
#include <optional>

namespace tarvo {

class TRLocation;

// The two lines of the location header. nullopt for an address state the header does not know,
// which leaves the lines as they were.
struct LocationHeaderTexts {
    QString cityLine;
    QString addressLine;
};
// A simulated position's address line is kSimulatedPositionText, so it is never read as the user's own.
std::optional<LocationHeaderTexts> locationHeaderTexts(const TRLocation& place);
inline constexpr const char* kSimulatedPositionText = "Simulated position";
// Said in the location popup under a simulated position's address.
inline constexpr const char* kSimulatedPositionNote =
    "Simulated position: no position service was found on this computer. Search for your place or enter its "
    "coordinates.";
// Whether the selected place follows the device and the device's position is a real one (the GPS
// arrows are lit only then).
bool followsRealPosition(bool trackUserLocation, const TRLocation* selected);

// "48.856613, 2.352222": latitude and longitude with six decimals, whatever the locale.
QString coordinatePairText(const Location& fix);
// "48.856613°".
QString degreesText(double degrees);
// "100.0 m" (metric) or "328.0 ft" (imperial, metres x 3.28); "---" for a missing altitude.
QString elevationText(double metres, bool metric);
// The zone's generic long name in the current locale ("Central European Time"); the identifier
// when ICU has no name for it. Where the system's rules give the zone another offset than the one
// that name stands for (ICU's rules are older), its location name and offset instead ("Almaty Time
// (GMT+05:00)"). At `at` (now when left out).
QString timeZoneDisplayName(const TimeZone& zone);
QString timeZoneDisplayName(const TimeZone& zone, Instant at);

// The address and time-zone lines of the location popup; nullopt for an address state it does
// not know (the labels keep their texts).
struct LocationPopupAddressTexts {
    QString address;
    QString timeZone;
};
std::optional<LocationPopupAddressTexts> locationPopupAddressTexts(const TRLocation& place);

// The user's nickname when it is not empty.
std::optional<QString> nonEmptyNickname(const TRLocation& place);

// Whether typing may turn a coordinate field's text into `text`: only "-0123456789.,", at most one
// decimal mark ("." or "," alike) and a minus sign only at the start. Nothing else is checked while
// typing; a refused key is told.
bool coordinateFieldAccepts(const QString& text);
// Why typing may not turn a coordinate field's `oldText` into `newText`, naming what was typed
// ("“.” was not typed: a number has one decimal point."); nullopt when it may.
std::optional<QString> coordinateFieldRefusal(const QString& oldText, const QString& newText);
// The reason given for a character that is no part of a number.
inline constexpr const char* kCoordinateKeysMessage =
    "Only digits, a minus sign and one decimal point (. or ,) can be typed here.";

// A typed latitude or longitude read as a number within ±limit degrees, a comma read as the decimal
// point ("12,3" is 12.3) and -0 read as 0; nullopt for empty text, text that is not a number ("-", ".",
// "--5", "1,2.3") and values out of range.
std::optional<double> parseCoordinateField(const QString& text, double limit);

} // namespace tarvo
