#pragma once
// One reminder type's stored settings.
#include "platform/system/PropertyList.h"

#include <optional>
#include <string>

namespace tarvo {

// The time of day of a days-before reminder.
struct TRTimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TRTimeOfDay&) const = default;
};

class TRNotificationPreference {
public:
    // Everything off, 0 or none.
    TRNotificationPreference() = default;
    // Read from the stored dictionary (missing keys take their defaults: minutes before 15).
    explicit TRNotificationPreference(const PropertyDictionary& dictionary);
    // The stored form; "nickname" only when there is one, the time of day as 0/0 when there is none.
    PropertyDictionary dictionaryRepresentation() const;

    bool enabled = false;
    std::optional<std::string> nickname;
    long minutesBefore = 0;
    long daysBefore = 0;
    bool sunday = false;
    bool monday = false;
    bool tuesday = false;
    bool wednesday = false;
    bool thursday = false;
    bool friday = false;
    bool saturday = false;
    std::optional<TRTimeOfDay> timeOfDay;

    // The flag of weekday 1 (Sunday) to 7 (Saturday); false for any other number.
    bool weekdayFlag(int weekday) const;
    void setWeekdayFlag(int weekday, bool on);
    bool anyWeekday() const;
    bool everyWeekday() const;

    bool operator==(const TRNotificationPreference&) const = default;
};

} // namespace tarvo
