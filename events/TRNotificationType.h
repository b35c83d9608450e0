#pragma once
// The 22 kinds of reminder: their stored keys, display names and groups.
#include <string>

namespace tarvo {

enum TRNotificationType : long {
    TRNotificationTypeSolarDawnAstronomical = 0,
    TRNotificationTypeSolarDawnNautical = 1,
    TRNotificationTypeSolarDawnCivil = 2,
    TRNotificationTypeBlueHourAM = 3,
    TRNotificationTypeSunrise = 4,
    TRNotificationTypeGoldenHourAM = 5,
    TRNotificationTypeSolarNoon = 6,
    TRNotificationTypeGoldenHourPM = 7,
    TRNotificationTypeSunset = 8,
    TRNotificationTypeBlueHourPM = 9,
    TRNotificationTypeSolarDuskCivil = 10,
    TRNotificationTypeSolarDuskNautical = 11,
    TRNotificationTypeSolarDuskAstronomical = 12,
    TRNotificationTypeLunarRise = 13,
    TRNotificationTypeLunarTransit = 14,
    TRNotificationTypeLunarSet = 15,
    TRNotificationTypeLunarPerigee = 16,
    TRNotificationTypeLunarApogee = 17,
    TRNotificationTypeLunarNewMoon = 18,
    TRNotificationTypeLunarFirstQuarter = 19,
    TRNotificationTypeLunarFullMoon = 20,
    TRNotificationTypeLunarLastQuarter = 21,
};

inline constexpr long TRNotificationTypeFirst = 0;
inline constexpr long TRNotificationTypeLast = 21;
inline constexpr long TRNotificationTypeCount = 22;

// The key of the stored preference and the start of every request identifier ("sunrise");
// a type outside 0 to 21 gets type 0's.
std::string notificationTypePersistenceKey(long type);
// The default title and the first words of the text ("Sunrise"); outside 0 to 21, type 0's.
std::string notificationTypeDisplayName(long type);

inline bool isValidNotificationType(long type) {
    return type >= TRNotificationTypeFirst && type <= TRNotificationTypeLast;
}
// Types 0 to 12 come from the sun's day record, 13 to 21 from the moon's.
inline bool isSolarNotificationType(long type) {
    return type >= TRNotificationTypeSolarDawnAstronomical && type <= TRNotificationTypeSolarDuskAstronomical;
}
// Types 16 to 21 remind some days before the event at a time of day; 0 to 15 every chosen weekday.
inline bool isDaysBeforeNotificationType(long type) {
    return type >= TRNotificationTypeLunarPerigee && type <= TRNotificationTypeLunarLastQuarter;
}
inline bool isDailyNotificationType(long type) {
    return type >= TRNotificationTypeSolarDawnAstronomical && type <= TRNotificationTypeLunarSet;
}
// Blue and golden hours: an event with a start and an end.
inline bool isIntervalNotificationType(long type) {
    return type == TRNotificationTypeBlueHourAM || type == TRNotificationTypeGoldenHourAM ||
           type == TRNotificationTypeGoldenHourPM || type == TRNotificationTypeBlueHourPM;
}

} // namespace tarvo
