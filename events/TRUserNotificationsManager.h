#pragma once
// The reminder engine: one stored preference per reminder type, the coming events of the device's
// last known place turned into one-shot notification requests, the texts of those notifications
// and of the overview, and the clearing of old delivered notifications. GUI thread, except the
// centre's completions.
#include "events/TRNotificationEvent.h"
#include "events/TRNotificationPreference.h"
#include "events/TRNotificationType.h"
#include "platform/core/Calendar.h"
#include "platform/core/Location.h"
#include "platform/notifications/NotificationTypes.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "services/ReminderScheduling.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class DateFormatter;
class PreferenceStore;
class TRSettingsManager;

// At most this many daily requests are pending after a run.
inline constexpr int TRMaximumDailyNotificationRequests = 60;
// Days the daily pass looks ahead.
inline constexpr int TRDailyNotificationDays = 30;
// Delivered notifications older than this are cleared.
inline constexpr double TROldNotificationAgeSeconds = 86400.0;

// Where the engine reads and writes; the shared engine uses the application's own services.
struct TRReminderEnvironment {
    PreferenceStore* preferences = nullptr; // the standard store
    TRSettingsManager* settings = nullptr;  // time format and units
    UserNotificationCenter* center = nullptr;
    // The device's last known fix; none before the first fix.
    std::function<std::optional<Location>()> lastKnownLocation;
    // The name of the place of that fix, named in the reminders' texts; empty or none: unnamed.
    std::function<std::optional<std::string>()> lastKnownPlaceName;
    // Significant-change monitoring, started after a run while some reminder is enabled.
    std::function<void()> startBackgroundLocationUpdates;
    std::function<Instant()> now; // empty: the system clock
};

class TRUserNotificationsManager : public ReminderScheduling, public UserNotificationCenterDelegate {
public:
    // The application's engine, on the application's stores, location service and centre.
    static TRUserNotificationsManager& sharedInstance();
    // Puts another engine in its place (tests); nullptr goes back to the application's.
    static void setSharedInstance(TRUserNotificationsManager* engine);

    explicit TRUserNotificationsManager(TRReminderEnvironment environment);
    // Where a program without the location service (the background mode) finds the device's last
    // place: the one the window stored in `group`, read afresh at every run.
    static TRReminderEnvironment storedPlaceEnvironment(PreferenceStore& group);
    ~TRUserNotificationsManager() override;
    TRUserNotificationsManager(const TRUserNotificationsManager&) = delete;
    TRUserNotificationsManager& operator=(const TRUserNotificationsManager&) = delete;

    // Reminders arriving while the application is in front are shown with their sound.
    int willPresentNotification(const DeliveredNotification& notification) override;

    // A Gregorian calendar in the process default zone (it follows that zone when it moves).
    Calendar cachedCalendar() const;

    std::optional<TRNotificationPreference> userPreferenceForNotificationType(long type) const;
    // Stores the preference under the type's key, then reschedules everything.
    void setUserPreference(const TRNotificationPreference& preference, long type);

    // Replaces every pending request by the coming reminders of the last known place. Without a
    // known place the pending requests stay, except that reminders which are all switched off
    // have theirs removed.
    void updateAllScheduledNotifications() override;

    // The types 0 to 17 (the daily ones, perigee and apogee) enabled on weekday 1 (Sunday) to 7, in
    // ascending order; empty for another number.
    std::vector<long> notificationTypesForWeekdayOrdinal(int weekday) const;

    // Removes delivered notifications delivered more than a day ago.
    void clearOldNotifications();

    NotificationContent notificationContentForType(long type, const TRNotificationEvent& event,
                                                   const std::optional<std::string>& nickname) const;
    // The text of a reminder computed for `fix`: every time in the zone of the fix's place (the
    // coordinate-to-zone lookup's, else the process default zone) and the place named.
    NotificationContent notificationContentForType(long type, const TRNotificationEvent& event,
                                                   const std::optional<std::string>& nickname,
                                                   const Location& fix) const;
    // The zone reminders for `fix` are computed and stated in.
    static TimeZone timeZoneForFix(const Location& fix);
    // "Disabled", "15 minutes before (every day)", "2 days before at 8:30pm", "No days selected".
    std::string summaryStringForNotificationType(long type) const;

    TRNotificationEvent eventForNotificationType(long type, Instant day, const Location& location) const;

    bool notificationsAreEnabled() override;
    // Whether the engine has a place to compute reminders for.
    bool hasKnownLocation() const;

    // A place without a name as reminders give it: "1.87°N 157.40°W".
    static std::string readableCoordinate(const Location& location);

    static std::string displayNameForNotificationType(long type);
    static std::string persistenceKeyForNotificationType(long type);

private:
    Instant now() const;
    std::shared_ptr<DateFormatter> timeFormatterInEngineZone() const;
    PreferenceStore& preferences() const;
    TRSettingsManager& settings() const;
    UserNotificationCenter& center() const;
    // The formatters of the texts, made once per run.
    struct TextFormatters;
    TextFormatters textFormatters() const;
    // The formatters of a run for the fix: times in the fix's zone, and the fix's place named.
    TextFormatters textFormattersForFix(const TimeZone& zone) const;
    static NotificationContent contentForType(long type, const TRNotificationEvent& event,
                                              const std::optional<std::string>& nickname,
                                              const TextFormatters& formatters);
    static NotificationRequest makeRequest(long type, const TRNotificationEvent& event,
                                           const TRNotificationPreference& preference, Instant fire,
                                           const Calendar& calendar, const TextFormatters& formatters);

    TRReminderEnvironment environment_;
};

// Shown with an enabled reminder while no device position is known yet (nothing is scheduled).
inline constexpr const char* TRNoLocationNotice = "Waiting for your location to schedule";

} // namespace tarvo
