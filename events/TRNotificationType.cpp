/*
 * Looks up each reminder type's stored key and display name in one table indexed by the type's
 * number.
 */
#include "events/TRNotificationType.h"

#include <array>

namespace tarvo {
namespace {

struct TypeNames {
    const char* key;
    const char* displayName;
};

// Row order must follow the enum's values 0 to 21. Row 4 is type 4, so its key is "sunrise" and
// its display name is "Sunrise".
constexpr std::array<TypeNames, TRNotificationTypeCount> kTypeNames = {{
    {"solar_dawn_astronomical", "Dawn (Astronomical)"},
    {"solar_dawn_nautical", "Dawn (Nautical)"},
    {"solar_dawn_civil", "Dawn (Civil)"},
    {"blue_hour_am", "Blue Hour (AM)"},
    {"sunrise", "Sunrise"},
    {"golden_hour_am", "Golden Hour (AM)"},
    {"solar_noon", "Solar Noon"},
    {"golden_hour_pm", "Golden Hour (PM)"},
    {"sunset", "Sunset"},
    {"blue_hour_pm", "Blue Hour (PM)"},
    {"solar_dusk_civil", "Dusk (Civil)"},
    {"solar_dusk_nautical", "Dusk (Nautical)"},
    {"solar_dusk_astronomical", "Dusk (Astronomical)"},
    {"lunar_rise", "Moon Rise"},
    {"lunar_transit", "Lunar Transit"},
    {"lunar_set", "Moon Set"},
    {"lunar_perigee", "Lunar Perigee"},
    {"lunar_apogee", "Lunar Apogee"},
    {"lunar_new_moon", "New Moon"},
    {"lunar_first_quarter", "First Quarter Moon"},
    {"lunar_full_moon", "Full Moon"},
    {"lunar_last_quarter", "Last Quarter Moon"},
}};

const TypeNames& namesOf(long type) {
    // An out-of-range type, such as -1 or 22, reads row 0 instead of indexing outside the table.
    return kTypeNames[static_cast<std::size_t>(isValidNotificationType(type) ? type : 0)];
}

} // namespace

std::string notificationTypePersistenceKey(long type) { return namesOf(type).key; }
std::string notificationTypeDisplayName(long type) { return namesOf(type).displayName; }

} // namespace tarvo
