/*
 * Converts one reminder type's settings between their fields and the property dictionary they are
 * stored in. It also maps weekday numbers 1 (Sunday) to 7 (Saturday) onto the seven day flags. The
 * constructor and dictionaryRepresentation use the same key names, and both go through weekdayFlag
 * and setWeekdayFlag for the days, as anyWeekday and everyWeekday do.
 */
#include "events/TRNotificationPreference.h"

#include <cmath>

namespace tarvo {

namespace {

// Indexed by weekday number minus 1, so the order must follow weekdayFlag's numbering, where 1 is
// Sunday.
constexpr const char* kWeekdayKeys[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

std::optional<PropertyValue> valueOf(const PropertyDictionary& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end())
        return std::nullopt;
    return it->second;
}

// A missing key, or a value that is not a boolean, reads as false.
bool readBool(const PropertyDictionary& d, const char* key) {
    const auto v = valueOf(d, key);
    return v && v->asBool().value_or(false);
}

// A missing key gives none, so the caller's default applies. A present value that is not a finite
// number within ±1e9 reads as 0 instead. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives
// -2.
std::optional<long> readInteger(const PropertyDictionary& d, const char* key) {
    const auto v = valueOf(d, key);
    if (!v)
        return std::nullopt;
    const std::optional<double> n = v->asNumber();
    if (!n || !std::isfinite(*n) || *n > 1e9 || *n < -1e9)
        return 0L;
    return static_cast<long>(*n);
}

} // namespace

TRNotificationPreference::TRNotificationPreference(const PropertyDictionary& d) {
    enabled = readBool(d, "enabled");
    // A nickname stored as any other value type is ignored and stays none.
    if (const auto v = valueOf(d, "nickname"); v && v->is<std::string>())
        nickname = *v->get<std::string>();
    minutesBefore = readInteger(d, "minutes_before").value_or(15);
    for (int day = 1; day <= 7; ++day)
        setWeekdayFlag(day, readBool(d, kWeekdayKeys[day - 1]));
    daysBefore = readInteger(d, "days_before").value_or(0);
    const auto hour = readInteger(d, "time_of_day_hour");
    const auto minute = readInteger(d, "time_of_day_minute");
    // The time of day is set only when both the hour and the minute keys are present; one alone
    // leaves it none.
    if (hour && minute)
        timeOfDay = TRTimeOfDay{static_cast<int>(*hour), static_cast<int>(*minute)};
}

PropertyDictionary TRNotificationPreference::dictionaryRepresentation() const {
    PropertyDictionary d;
    d["enabled"] = enabled;
    if (nickname)
        d["nickname"] = *nickname;
    d["minutes_before"] = minutesBefore;
    for (int day = 1; day <= 7; ++day)
        d[kWeekdayKeys[day - 1]] = weekdayFlag(day);
    d["days_before"] = daysBefore;
    d["time_of_day_hour"] = timeOfDay ? timeOfDay->hour : 0;
    d["time_of_day_minute"] = timeOfDay ? timeOfDay->minute : 0;
    return d;
}

bool TRNotificationPreference::weekdayFlag(int weekday) const {
    switch (weekday) {
    case 1:
        return sunday;
    case 2:
        return monday;
    case 3:
        return tuesday;
    case 4:
        return wednesday;
    case 5:
        return thursday;
    case 6:
        return friday;
    case 7:
        return saturday;
    default:
        return false;
    }
}

// A weekday outside 1 to 7 changes no flag.
void TRNotificationPreference::setWeekdayFlag(int weekday, bool on) {
    switch (weekday) {
    case 1:
        sunday = on;
        break;
    case 2:
        monday = on;
        break;
    case 3:
        tuesday = on;
        break;
    case 4:
        wednesday = on;
        break;
    case 5:
        thursday = on;
        break;
    case 6:
        friday = on;
        break;
    case 7:
        saturday = on;
        break;
    default:
        break;
    }
}

// Both scans run over days 1 to 7 and stop at the first day that settles the answer. With no day
// set, both return false.
bool TRNotificationPreference::anyWeekday() const {
    for (int day = 1; day <= 7; ++day)
        if (weekdayFlag(day))
            return true;
    return false;
}

bool TRNotificationPreference::everyWeekday() const {
    for (int day = 1; day <= 7; ++day)
        if (!weekdayFlag(day))
            return false;
    return true;
}

} // namespace tarvo
