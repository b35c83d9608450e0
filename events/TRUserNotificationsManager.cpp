/*
 * Builds and schedules reminders for the 22 event types at the last known place. Each pass reads
 * every type's stored preference and computes the sun's and moon's events with SunObject and
 * MoonObject. It then replaces the notification center's pending requests with the new set. The
 * clock, preference store, settings and notification center come from a TRReminderEnvironment, and
 * each unset one falls back to its shared default; the place comes from its callbacks.
 * sharedInstance builds an engine over the location manager, storedPlaceEnvironment gives one that
 * reads a place archived in a group store, and setSharedInstance can put another engine in their
 * place.
 */
#include "events/TRUserNotificationsManager.h"

#include "astronomy/EventDay.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "platform/core/TimeZoneLookup.h"
#include "platform/system/KeyedArchive.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRNumberText.h"
#include "services/TRSettingsManager.h"

#include <QDebug>
#include <QString>
#include <QUuid>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <set>

namespace tarvo {

namespace {

// An invalid instant becomes none, so a moon event without a date yields an event with no start,
// which the scheduling pass skips.
std::optional<Instant> validInstant(Instant t) {
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The name a reminder gives its place: the nickname, else the town, else the address text, else
// the coordinate as a person reads it.
std::string reminderPlaceName(const TRLocation& place) {
    // A place read back without a nickname is given "(lat, lon)" as one: that is no name.
    const Location& fix = place.clLocation();
    // Built with the same six-decimal text so that a nickname equal to it is matched exactly and
    // passed over.
    const std::string coordinateName =
        "(" + formatCoordinate6(fix.latitude()) + ", " + formatCoordinate6(fix.longitude()) + ")";
    if (place.nickname() && !place.nickname()->empty() && *place.nickname() != coordinateName)
        return *place.nickname();
    const auto& placemark = place.placemark();
    if (placemark && placemark->locality && !placemark->locality->empty())
        return *placemark->locality;
    // Any address part at all, even without a locality, lets the formatted address name the place.
    if (placemark && (!placemark->formattedAddressLines.empty() || placemark->name || placemark->thoroughfare ||
                      placemark->subLocality))
        return place.formattedAddress();
    // The last fallback: latitude 60.1699 and longitude 24.9384 give "60.17°N 24.94°E".
    return TRUserNotificationsManager::readableCoordinate(place.clLocation());
}

// Formats a single double with the given format; snprintf truncates output beyond 63 characters.
std::string printf0f(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The persistence key that starts a request identifier ("<key>_<uuid>"; uuids hold no "_").
std::string keyOfIdentifier(const std::string& identifier) {
    // The last underscore is used because keys contain underscores themselves:
    // "solar_dawn_civil_<UUID>" gives "solar_dawn_civil". An identifier without any underscore
    // gives an empty string, which matches no key.
    const auto at = identifier.rfind('_');
    return at == std::string::npos ? std::string() : identifier.substr(0, at);
}

// The location service and start-up ask the engine through ReminderScheduling; this stand-in
// reaches the shared engine only when asked, so nothing is made before main().
class SharedEngineForwarder : public ReminderScheduling {
public:
    bool notificationsAreEnabled() override {
        return TRUserNotificationsManager::sharedInstance().notificationsAreEnabled();
    }
    void updateAllScheduledNotifications() override {
        TRUserNotificationsManager::sharedInstance().updateAllScheduledNotifications();
    }
};

// Runs once during static initialisation; the bool exists only to hold the result of that call.
[[maybe_unused]] const bool installedAsReminderEngine = [] {
    ReminderScheduling::setShared(std::make_shared<SharedEngineForwarder>());
    return true;
}();

} // namespace

namespace {
// Null means sharedInstance returns the engine it builds itself.
std::atomic<TRUserNotificationsManager*> replacementEngine{nullptr};
} // namespace

void TRUserNotificationsManager::setSharedInstance(TRUserNotificationsManager* engine) { replacementEngine = engine; }

// The replacement is checked on every call, so setting it, or clearing it with nullptr, takes
// effect at the next call. The built-in engine is made once, through a function-local static, and
// is never deleted. Its environment sets only the place callbacks and background updates, so the
// clock, preferences, settings and center take the shared defaults.
TRUserNotificationsManager& TRUserNotificationsManager::sharedInstance() {
    if (TRUserNotificationsManager* replacement = replacementEngine.load())
        return *replacement;
    static TRUserNotificationsManager* shared = [] {
        TRReminderEnvironment environment;
        environment.lastKnownLocation = []() -> std::optional<Location> {
            const auto& place = TRLocationManager::sharedInstance().lastKnownUserLocation();
            if (!place)
                return std::nullopt;
            return place->clLocation();
        };
        environment.lastKnownPlaceName = []() -> std::optional<std::string> {
            const auto& place = TRLocationManager::sharedInstance().lastKnownUserLocation();
            if (!place)
                return std::nullopt;
            return reminderPlaceName(*place);
        };
        environment.startBackgroundLocationUpdates = [] {
            TRLocationManager::sharedInstance().startBackgroundLocationUpdates();
        };
        return new TRUserNotificationsManager(std::move(environment));
    }();
    return *shared;
}

// No startBackgroundLocationUpdates callback is set, so passes with this environment never start
// location updates. When the key is missing or the archive does not decode, both callbacks return
// none and a pass takes its no-place path.
TRReminderEnvironment TRUserNotificationsManager::storedPlaceEnvironment(PreferenceStore& group) {
    // The window keeps the device's last place as an archive in the group store; it may change
    // while the background mode runs, so it is read at every run.
    auto storedPlace = [&group]() -> std::shared_ptr<TRLocation> {
        const std::optional<PropertyData> data = group.dataForKey(TRLastKnownLocationPreferenceString);
        return data ? KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(*data, true) : nullptr;
    };
    TRReminderEnvironment environment;
    environment.lastKnownLocation = [storedPlace]() -> std::optional<Location> {
        if (const auto place = storedPlace())
            return place->clLocation();
        return std::nullopt;
    };
    environment.lastKnownPlaceName = [storedPlace]() -> std::optional<std::string> {
        if (const auto place = storedPlace())
            return reminderPlaceName(*place);
        return std::nullopt;
    };
    return environment;
}

TRUserNotificationsManager::TRUserNotificationsManager(TRReminderEnvironment environment)
    : environment_(std::move(environment)) {}

TRUserNotificationsManager::~TRUserNotificationsManager() = default;

// Each accessor uses the environment's object when one is set, and otherwise the shared default.
Instant TRUserNotificationsManager::now() const { return environment_.now ? environment_.now() : Instant::now(); }
PreferenceStore& TRUserNotificationsManager::preferences() const {
    return environment_.preferences ? *environment_.preferences : PreferenceStore::standard();
}
TRSettingsManager& TRUserNotificationsManager::settings() const {
    return environment_.settings ? *environment_.settings : TRSettingsManager::sharedInstance();
}
UserNotificationCenter& TRUserNotificationsManager::center() const {
    return environment_.center ? *environment_.center : UserNotificationCenter::current();
}

// Every reminder is presented with sound and an alert, whatever its content.
int TRUserNotificationsManager::willPresentNotification(const DeliveredNotification&) {
    return NotificationPresentationOptionSound | NotificationPresentationOptionAlert;
}

// Made afresh on every call, in the default zone; the scheduling pass uses the place's own zone
// instead.
Calendar TRUserNotificationsManager::cachedCalendar() const { return Calendar(TimeZone::defaultZone()); }

std::shared_ptr<DateFormatter> TRUserNotificationsManager::timeFormatterInEngineZone() const {
    // A copy: the shared formatter's zone belongs to the screens.
    auto formatter = std::make_shared<DateFormatter>(*TRDateFormatterProvider::preferredTimeFormatter(settings()));
    formatter->setTimeZone(cachedCalendar().timeZone());
    return formatter;
}

// A type whose key was never written gives none, which every reader in this file treats as
// disabled.
std::optional<TRNotificationPreference> TRUserNotificationsManager::userPreferenceForNotificationType(long type) const {
    const std::optional<PropertyDictionary> stored =
        preferences().dictionaryForKey(persistenceKeyForNotificationType(type));
    if (!stored)
        return std::nullopt;
    return TRNotificationPreference(*stored);
}

void TRUserNotificationsManager::setUserPreference(const TRNotificationPreference& preference, long type) {
    preferences().setObject(persistenceKeyForNotificationType(type), preference.dictionaryRepresentation());
    // Each saved change reschedules every reminder at once.
    updateAllScheduledNotifications();
}

bool TRUserNotificationsManager::hasKnownLocation() const {
    // False both when no callback is set and when the callback knows no place.
    return environment_.lastKnownLocation && environment_.lastKnownLocation().has_value();
}

struct TRUserNotificationsManager::TextFormatters {
    std::shared_ptr<DateFormatter> time;
    DateFormatter date = DateFormatter::shortDateStyle();
    bool metric = true;
    std::string place; // empty: the texts name no place
};

// These formatters carry the default zone and no place name; textFormattersForFix sets both for a
// place.
TRUserNotificationsManager::TextFormatters TRUserNotificationsManager::textFormatters() const {
    TextFormatters formatters;
    formatters.time = timeFormatterInEngineZone();
    formatters.metric = settings().usesMetricUnits();
    return formatters;
}

// Falls back to the default zone when the coordinate is invalid, no lookup is available, or the
// lookup finds no zone.
TimeZone TRUserNotificationsManager::timeZoneForFix(const Location& fix) {
    if (fix.coordinate().isValid()) {
        if (const auto lookup = TimeZoneLookup::shared()) {
            if (auto zone = lookup->timeZoneForCoordinate(fix.latitude(), fix.longitude()))
                return *zone;
        }
    }
    return TimeZone::defaultZone();
}

TRUserNotificationsManager::TextFormatters
TRUserNotificationsManager::textFormattersForFix(const TimeZone& zone) const {
    // The time formatter is a fresh copy made by textFormatters, so setting its zone leaves the
    // shared formatter alone. A callback that returns none leaves the place empty, and the texts
    // then name no place.
    TextFormatters formatters = textFormatters();
    formatters.time->setTimeZone(zone);
    formatters.date.setTimeZone(zone);
    if (environment_.lastKnownPlaceName)
        formatters.place = environment_.lastKnownPlaceName().value_or(std::string());
    return formatters;
}

NotificationRequest TRUserNotificationsManager::makeRequest(long type, const TRNotificationEvent& event,
                                                            const TRNotificationPreference& preference, Instant fire,
                                                            const Calendar& calendar,
                                                            const TextFormatters& formatters) {
    NotificationRequest request;
    // The UUID text contains hyphens but no underscore, which keyOfIdentifier relies on to split
    // the key back off.
    request.identifier = persistenceKeyForNotificationType(type) + "_" +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    request.content = contentForType(type, event, preference.nickname, formatters);
    DateComponents components = calendar.components(fire);
    // Weekday and fraction are cleared so the components name one calendar date and time rather
    // than a weekly match.
    components.weekday = 0;
    components.fraction = 0.0;
    request.trigger.dateComponents = components;
    // The zone the components were made in travels with them, and the instant itself decides when
    // the reminder fires: a clock time in the hour repeated when the clocks go back names two.
    request.trigger.timeZoneIdentifier = calendar.timeZone().identifier();
    request.trigger.fireInstant = fire;
    // Each request fires once; every day and type gets its own request.
    request.trigger.repeats = false;
    return request;
}

void TRUserNotificationsManager::updateAllScheduledNotifications() {
    const std::optional<Location> fix =
        environment_.lastKnownLocation ? environment_.lastKnownLocation() : std::nullopt;
    if (!fix) {
        // Nothing can be computed without a place, but reminders that were switched off must not
        // keep firing: their requests go.
        std::set<std::string> off;
        for (long type = TRNotificationTypeFirst; type <= TRNotificationTypeLast; ++type) {
            const auto preference = userPreferenceForNotificationType(type);
            // A type with no stored preference counts as off too.
            if (!preference || !preference->enabled)
                off.insert(persistenceKeyForNotificationType(type));
        }
        // With every type off, all pending requests are removed in one call, without looking them
        // up.
        if (off.size() == std::size_t(TRNotificationTypeCount)) {
            center().removeAllPendingNotificationRequests();
            return;
        }
        UserNotificationCenter* c = &center();
        // The callback runs later, so the center is held by pointer and must still exist then,
        // while the set of off keys is copied in. Pending requests of enabled types are left as
        // they are.
        c->getPendingNotificationRequests([c, off](std::vector<NotificationRequest> pending) {
            std::vector<std::string> identifiers;
            for (const NotificationRequest& r : pending)
                if (off.count(keyOfIdentifier(r.identifier)))
                    identifiers.push_back(r.identifier);
            if (!identifiers.empty())
                c->removePendingNotificationRequestsWithIdentifiers(std::move(identifiers));
        });
        return;
    }

    // The new set replaces the pending one in one step: another instance running this pass at the
    // same time then leaves its own set, never both.
    std::vector<NotificationRequest> requests;

    // Each preference is read once per pass, and the loops below use these copies.
    std::array<std::optional<TRNotificationPreference>, TRNotificationTypeCount> preferencesByType;
    for (long type = TRNotificationTypeFirst; type <= TRNotificationTypeLast; ++type)
        preferencesByType[std::size_t(type)] = userPreferenceForNotificationType(type);
    // For each weekday 1 to 7, this holds the enabled types whose flag for that day is set.
    std::array<std::vector<long>, 7> weekdayLists;
    for (int weekday = 1; weekday <= 7; ++weekday)
        weekdayLists[std::size_t(weekday - 1)] = notificationTypesForWeekdayOrdinal(weekday);

    // Days, fire moments and texts are all of the fix's place, whatever place is on screen.
    const Calendar calendar(timeZoneForFix(*fix));
    const TextFormatters formatters = textFormattersForFix(calendar.timeZone());
    const Instant start = now();
    // Noon rather than midnight keeps the date right when days are added and normalised through
    // dateFromComponents, even where a clock change removes or repeats the early hours. Day 32 of
    // January, for example, normalises to 1 February.
    DateComponents base = calendar.components(start);
    base.hour = 12;
    base.minute = 0;
    base.second = 0;
    base.fraction = 0;

    int count = 0;
    // The loop stops after TRDailyNotificationDays days or TRMaximumDailyNotificationRequests
    // requests, whichever comes first. The inner break and this condition together end both loops
    // at the cap.
    for (int offset = 0; offset < TRDailyNotificationDays && count < TRMaximumDailyNotificationRequests; ++offset) {
        DateComponents day = base;
        day.day += offset;
        const DateComponents local = calendar.components(calendar.dateFromComponents(day));
        // 12:00 GMT of the local date names that date to the day queries in every zone.
        const Instant dayInstant = eventDayInstant(local.year, local.month, local.day);
        // local.weekday is used as 1 to 7, matching the list index plus one.
        for (long type : weekdayLists[std::size_t(local.weekday - 1)]) {
            const TRNotificationEvent event = eventForNotificationType(type, dayInstant, *fix);
            // A day for which the ephemeris gives no time for the event gets no request.
            if (!event.startTime())
                continue;
            // This preference is always present, because a type is in a weekday list only when its
            // preference is stored and enabled.
            const TRNotificationPreference& preference = *preferencesByType[std::size_t(type)];
            // Minutes of real time: counting them on the clock face would be an hour out when the
            // clocks change between the reminder and the event.
            const Instant fire = *event.startTime() - 60.0 * double(preference.minutesBefore);
            // Example: an event at 18:30:45.7 with 15 minutes before fires at 18:15:45.7, which is
            // floored to 18:15:45.
            requests.push_back(makeRequest(type, event, preference, Instant(std::floor(fire.secondsSince1970())),
                                           calendar, formatters));
            if (++count == TRMaximumDailyNotificationRequests)
                break;
        }
    }

    // Types 16 to 21 get one request each, for the next event found from now rather than one per
    // day.
    for (long type = TRNotificationTypeLunarPerigee; type <= TRNotificationTypeLunarLastQuarter; ++type) {
        const auto& preference = preferencesByType[std::size_t(type)];
        if (!preference || !preference->enabled)
            continue;
        const TRNotificationEvent event = eventForNotificationType(type, start, *fix);
        if (!event.startTime())
            continue;
        DateComponents fire = calendar.components(*event.startTime());
        fire.fraction = 0;
        // Example: a full moon on 14 March with 2 days before gives 12 March. dateFromComponents
        // normalises a day of 0 or less into the month before. The hour and minute then become the
        // time of day, or 12:00 when none is set.
        fire.day -= static_cast<int>(preference->daysBefore);
        fire = calendar.components(calendar.dateFromComponents(fire));
        fire.hour = preference->timeOfDay ? preference->timeOfDay->hour : 12;
        fire.minute = preference->timeOfDay ? preference->timeOfDay->minute : 0;
        requests.push_back(
            makeRequest(type, event, *preference, calendar.dateFromComponents(fire), calendar, formatters));
    }
    // The whole pending set is replaced in one call; an error is only logged, and the pass does
    // not retry.
    center().replacePendingNotificationRequests(std::move(requests), [](const std::optional<std::string>& error) {
        if (error)
            qWarning().noquote()
                << QStringLiteral("Error scheduling notification: %1").arg(QString::fromStdString(*error));
    });

    // Location updates start only when some reminder is on and the environment supplies the
    // callback.
    if (notificationsAreEnabled() && environment_.startBackgroundLocationUpdates)
        environment_.startBackgroundLocationUpdates();
}

// A weekday outside 1 to 7 gives an empty list. Types 0 to 17 are checked, each with its own read
// from the store.
std::vector<long> TRUserNotificationsManager::notificationTypesForWeekdayOrdinal(int weekday) const {
    std::vector<long> types;
    if (weekday < 1 || weekday > 7)
        return types;
    for (long type = TRNotificationTypeFirst; type <= TRNotificationTypeLunarApogee; ++type) {
        const auto preference = userPreferenceForNotificationType(type);
        if (preference && preference->enabled && preference->weekdayFlag(weekday))
            types.push_back(type);
    }
    return types;
}

void TRUserNotificationsManager::clearOldNotifications() {
    UserNotificationCenter* c = &center();
    // This works asynchronously: when the center answers, delivered notifications dated before now
    // minus TROldNotificationAgeSeconds are removed. The center is held by pointer and must still
    // exist then.
    const Instant cutoff = now() - TROldNotificationAgeSeconds;
    c->getDeliveredNotifications([c, cutoff](std::vector<DeliveredNotification> delivered) {
        std::vector<std::string> old;
        for (const DeliveredNotification& n : delivered)
            if (n.date < cutoff)
                old.push_back(n.request.identifier);
        if (!old.empty())
            c->removeDeliveredNotificationsWithIdentifiers(std::move(old));
    });
}

NotificationContent
TRUserNotificationsManager::notificationContentForType(long type, const TRNotificationEvent& event,
                                                       const std::optional<std::string>& nickname) const {
    // These texts use the default zone and name no place.
    return contentForType(type, event, nickname, textFormatters());
}

NotificationContent TRUserNotificationsManager::notificationContentForType(long type, const TRNotificationEvent& event,
                                                                           const std::optional<std::string>& nickname,
                                                                           const Location& fix) const {
    // These texts use the place's zone and the environment's place name, as the scheduling pass
    // does.
    return contentForType(type, event, nickname, textFormattersForFix(timeZoneForFix(fix)));
}

NotificationContent TRUserNotificationsManager::contentForType(long type, const TRNotificationEvent& event,
                                                               const std::optional<std::string>& nickname,
                                                               const TextFormatters& formatters) {
    NotificationContent content;
    const std::string name = displayNameForNotificationType(type);
    // An empty nickname counts as none, and the display name becomes the title.
    content.title = nickname && !nickname->empty() ? *nickname : name;
    content.sound = kDefaultNotificationSound;
    // An invalid type keeps type 0's display name as its title and has a sound but no body.
    if (!isValidNotificationType(type))
        return content;

    auto time = [&](std::optional<Instant> t) { return t ? formatters.time->stringFromDate(*t) : std::string(); };
    auto date = [&](std::optional<Instant> t) { return t ? formatters.date.stringFromDate(*t) : std::string(); };
    // The place the times are of, when the run names one.
    const std::string in = formatters.place.empty() ? std::string() : " in " + formatters.place;

    // Said once the event has passed, when the reminder could only be shown late (the machine
    // slept or was off): "Sunset was at 4:12pm in Helsinki".
    content.threadIdentifier = persistenceKeyForNotificationType(type);
    // The event's start travels with the content, and the thread identifier set above groups each
    // type's reminders under its key.
    content.eventDate = event.startTime();
    if (isIntervalNotificationType(type)) {
        content.body = name + " will begin at " + time(event.startTime());
        content.pastBody = name + " began at " + time(event.startTime());
        // Without an end (the period runs past the day) the text ends with its start.
        if (event.endTime()) {
            content.body += " and last until " + time(event.endTime());
            content.pastBody += " and lasted until " + time(event.endTime());
        }
        content.body += in;
        content.pastBody += in;
    } else if (type == TRNotificationTypeLunarPerigee || type == TRNotificationTypeLunarApogee) {
        // Miles use 0.62137119 per kilometre, so 384400 km gives "238855 miles"; "%.0f" rounds to
        // whole units.
        const std::string distance = formatters.metric ? printf0f("%.0f km", event.distance())
                                                       : printf0f("%.0f miles", event.distance() * 0.62137119);
        const std::string when = time(event.startTime()) + " on " + date(event.startTime()) + in;
        content.body = name + " will occur at " + when + ". The moon will be " + distance + " from earth.";
        content.pastBody = name + " was at " + when + ". The moon was " + distance + " from earth.";
    } else if (type >= TRNotificationTypeLunarNewMoon) {
        const std::string when = time(event.startTime()) + " on " + date(event.startTime()) + in;
        content.body = name + " will occur at " + when + ".";
        content.pastBody = name + " was at " + when;
    } else {
        // Types 0 to 15 without an interval get the time alone, with no date.
        content.body = name + " will occur at " + time(event.startTime()) + in + ".";
        content.pastBody = name + " was at " + time(event.startTime()) + in;
    }
    return content;
}

std::string TRUserNotificationsManager::summaryStringForNotificationType(long type) const {
    const auto preference = userPreferenceForNotificationType(type);
    if (!preference || !preference->enabled)
        return "Disabled";
    // The time is formatted on today's date in the default zone with the preferred time format.
    // Example: 2 days before at 20:00 gives "2 days before at " followed by that formatted time.
    if (isDaysBeforeNotificationType(type)) {
        const Calendar calendar = cachedCalendar();
        DateComponents at = calendar.components(now());
        at.hour = preference->timeOfDay ? preference->timeOfDay->hour : 12;
        at.minute = preference->timeOfDay ? preference->timeOfDay->minute : 0;
        at.second = 0;
        at.fraction = 0;
        const std::string time = timeFormatterInEngineZone()->stringFromDate(calendar.dateFromComponents(at));
        return std::to_string(preference->daysBefore) + (preference->daysBefore == 1 ? " day" : " days") +
               " before at " + time;
    }
    if (!preference->anyWeekday())
        return "No days selected";
    std::string days;
    if (preference->everyWeekday()) {
        days = "(every day)";
    } else {
        static constexpr const char* kAbbreviations[7] = {"Sun", "Mon", "Tue", "Wed", "Thur", "Fri", "Sat"};
        days = "on ";
        bool first = true;
        for (int day = 1; day <= 7; ++day) {
            if (!preference->weekdayFlag(day))
                continue;
            if (!first)
                days += ", ";
            days += kAbbreviations[day - 1];
            first = false;
        }
    }
    const long minutes = preference->minutesBefore;
    // Example: 1 minute with Monday and Wednesday set gives "1 minute before on Mon, Wed"; 15
    // minutes with all seven days set gives "15 minutes before (every day)".
    return std::to_string(minutes) + (minutes == 1 ? " minute before " : " minutes before ") + days;
}

TRNotificationEvent TRUserNotificationsManager::eventForNotificationType(long type, Instant day,
                                                                         const Location& location) const {
    TRNotificationEvent event;
    if (isSolarNotificationType(type)) {
        // A whole day's ephemeris is computed for each call, even though only one of its times is
        // used.
        const TRSolarEphemeris e = SunObject().fullEphemerisForDate(day, location);
        switch (type) {
        case TRNotificationTypeSolarDawnAstronomical:
            event.setStartTime(e.astronomicalDawn());
            break;
        case TRNotificationTypeSolarDawnNautical:
            event.setStartTime(e.nauticalDawn());
            break;
        case TRNotificationTypeSolarDawnCivil:
            event.setStartTime(e.civilDawn());
            break;
        case TRNotificationTypeBlueHourAM:
            event.setStartTime(e.morningBlueHourStart());
            event.setEndTime(e.morningBlueHourEnd());
            break;
        case TRNotificationTypeSunrise:
            event.setStartTime(e.sunrise());
            break;
        case TRNotificationTypeGoldenHourAM:
            event.setStartTime(e.morningGoldenHourStart());
            event.setEndTime(e.morningGoldenHourEnd());
            break;
        case TRNotificationTypeSolarNoon:
            event.setStartTime(e.solarNoon());
            break;
        case TRNotificationTypeGoldenHourPM:
            event.setStartTime(e.eveningGoldenHourStart());
            event.setEndTime(e.eveningGoldenHourEnd());
            break;
        case TRNotificationTypeSunset:
            event.setStartTime(e.sunset());
            break;
        case TRNotificationTypeBlueHourPM:
            event.setStartTime(e.eveningBlueHourStart());
            event.setEndTime(e.eveningBlueHourEnd());
            break;
        case TRNotificationTypeSolarDuskCivil:
            event.setStartTime(e.civilDusk());
            break;
        case TRNotificationTypeSolarDuskNautical:
            event.setStartTime(e.nauticalDusk());
            break;
        case TRNotificationTypeSolarDuskAstronomical:
            event.setStartTime(e.astronomicalDusk());
            break;
        default:
            break;
        }
    } else if (isValidNotificationType(type)) {
        // Rise, transit and set are taken as given. Phases, perigee and apogee pass through
        // validInstant, so an invalid date becomes none. An invalid type gives an event with no
        // start.
        const TRLunarEphemeris e = MoonObject().fullEphemerisForDate(day, location);
        switch (type) {
        case TRNotificationTypeLunarRise:
            event.setStartTime(e.rise());
            break;
        case TRNotificationTypeLunarTransit:
            event.setStartTime(e.transit());
            break;
        case TRNotificationTypeLunarSet:
            event.setStartTime(e.set());
            break;
        case TRNotificationTypeLunarPerigee:
            event.setStartTime(validInstant(e.perigeeDate()));
            event.setDistance(e.perigeeDistance());
            break;
        case TRNotificationTypeLunarApogee:
            event.setStartTime(validInstant(e.apogeeDate()));
            event.setDistance(e.apogeeDistance());
            break;
        case TRNotificationTypeLunarNewMoon:
            event.setStartTime(validInstant(e.nextNewMoon()));
            break;
        case TRNotificationTypeLunarFirstQuarter:
            event.setStartTime(validInstant(e.nextFirstQuarter()));
            break;
        case TRNotificationTypeLunarFullMoon:
            event.setStartTime(validInstant(e.nextFullMoon()));
            break;
        case TRNotificationTypeLunarLastQuarter:
            event.setStartTime(validInstant(e.nextLastQuarter()));
            break;
        default:
            break;
        }
    }
    return event;
}

// Returns true as soon as any type is stored and enabled; at most all 22 preferences are read.
bool TRUserNotificationsManager::notificationsAreEnabled() {
    for (long type = TRNotificationTypeFirst; type <= TRNotificationTypeLast; ++type) {
        const auto preference = userPreferenceForNotificationType(type);
        if (preference && preference->enabled)
            return true;
    }
    return false;
}

std::string TRUserNotificationsManager::readableCoordinate(const Location& location) {
    // Writes two decimals of the absolute value plus a hemisphere letter: -33.8688 gives
    // "33.87°S", while -0.004 rounds to "0.00" and takes "N".
    auto part = [](double value, const char* positive, const char* negative) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", std::fabs(value));
        // A value that rounds to 0.00 is on the equator or the prime meridian: no hemisphere of the sign.
        const bool zero = std::string(text) == "0.00";
        return std::string(text) + "\u00B0" + (value < 0 && !zero ? negative : positive);
    };
    return part(location.latitude(), "N", "S") + " " + part(location.longitude(), "E", "W");
}

// These wrappers forward to the type table's lookups, so an invalid type gets type 0's names.
std::string TRUserNotificationsManager::displayNameForNotificationType(long type) {
    return notificationTypeDisplayName(type);
}

std::string TRUserNotificationsManager::persistenceKeyForNotificationType(long type) {
    return notificationTypePersistenceKey(type);
}

} // namespace tarvo
