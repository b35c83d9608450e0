#pragma once
// The records of the notification centre: what a reminder shows, when it fires, and what was
// delivered.
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"

#include <optional>
#include <string>

namespace tarvo {

// The sound name that stands for the desktop's default notification sound.
inline constexpr const char* kDefaultNotificationSound = "default";

struct NotificationContent {
    std::string title;
    std::string body;
    std::string sound; // empty: silent; kDefaultNotificationSound: the desktop's default
    // Notifications of one kind (a reminder type): of several missed while the machine slept or
    // was off, only the latest is told. Empty: a kind of its own.
    std::string threadIdentifier{};
    // The moment `body` tells of, and what is said instead once it has passed (a reminder shown
    // after its event: "Sunset was at 4:12pm in Helsinki"). Empty: `body` is said whenever shown.
    std::optional<Instant> eventDate{};
    std::string pastBody{};
    // What is said when the notification is shown at `at`.
    const std::string& bodyAt(Instant at) const {
        return !pastBody.empty() && eventDate && *eventDate <= at ? pastBody : body;
    }
    bool operator==(const NotificationContent&) const = default;
};

// A one-shot trigger at a calendar date and clock time. The components are read in the zone they
// were made in (`timeZoneIdentifier`), so the request fires at the same instant whatever zone the
// machine is in when it fires. Where the instant is known it is kept as well and decides: a clock
// time in the hour repeated when the clocks go back names two instants.
struct CalendarNotificationTrigger {
    DateComponents dateComponents;  // year, month, day, hour, minute, second (weekday, fraction unused)
    std::string timeZoneIdentifier; // "Europe/Paris", "GMT", "GMT+05:30"
    bool repeats = false;
    std::optional<Instant> fireInstant; // the instant itself; the store always gives it back

    // `fireInstant` when given, else the instant the components name in their zone; nullopt when
    // that zone is unknown or the instant is not valid.
    std::optional<Instant> fireDate() const;
    // Triggers are equal when they show the same components in the same zone and fire at the
    // same instant (whether that instant was given or follows from the components).
    bool operator==(const CalendarNotificationTrigger& other) const {
        return dateComponents == other.dateComponents && timeZoneIdentifier == other.timeZoneIdentifier &&
               repeats == other.repeats && fireDate() == other.fireDate();
    }
};

struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    CalendarNotificationTrigger trigger;
    bool operator==(const NotificationRequest&) const = default;
};

struct DeliveredNotification {
    NotificationRequest request;
    Instant date; // when it was delivered
};

enum class NotificationAuthorizationStatus { NotDetermined = 0, Denied = 1, Authorized = 2 };

// Authorisation options (a bit set).
enum NotificationAuthorizationOption : int {
    NotificationAuthorizationOptionBadge = 1,
    NotificationAuthorizationOptionSound = 2,
    NotificationAuthorizationOptionAlert = 4,
};

// How a notification arriving while the application is in front is shown (a bit set).
enum NotificationPresentationOption : int {
    NotificationPresentationOptionNone = 0,
    NotificationPresentationOptionBadge = 1,
    NotificationPresentationOptionSound = 2,
    NotificationPresentationOptionAlert = 4,
};

} // namespace tarvo
