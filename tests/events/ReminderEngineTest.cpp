// The reminder engine: preferences, the scheduler's passes and cap, fire moments, texts, summaries
// and the clearing of old notifications, over a store in a temporary folder and a fixed clock.
#include "ReminderTestSupport.h"

#include "astronomy/EventDay.h"
#include "astronomy/MoonObject.h"
#include "platform/core/TimeZoneLookup.h"
#include "services/TRLocation.h"

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <map>
#include <set>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Drops everything from the last underscore, so "sunrise_A" gives "sunrise" and
// "lunar_full_moon_X" gives "lunar_full_moon". An identifier without an underscore is kept whole,
// because rfind returns npos.
std::string keyOf(const NotificationRequest& r) { return r.identifier.substr(0, r.identifier.rfind('_')); }

// Uses a multiset so that counts per key compare regardless of order.
std::multiset<std::string> keysOf(const std::vector<NotificationRequest>& requests) {
    std::multiset<std::string> keys;
    for (const auto& r : requests)
        keys.insert(keyOf(r));
    return keys;
}

// Returns n copies of key, for comparison with keysOf.
std::multiset<std::string> times(std::size_t n, const std::string& key) {
    std::multiset<std::string> keys;
    for (std::size_t i = 0; i < n; ++i)
        keys.insert(key);
    return keys;
}

} // namespace

using ReminderEngineTest = ReminderWorld;

TEST_F(ReminderEngineTest, PreferenceRoundTripsAndReadsMissingKeysAsTheirDefaults) {
    TRNotificationPreference p;
    p.enabled = true;
    p.nickname = "Morning walk";
    p.minutesBefore = 20;
    p.monday = p.friday = true;
    p.daysBefore = 3;
    p.timeOfDay = TRTimeOfDay{20, 30};
    // A preference written to a dictionary and read back compares equal field by field.
    EXPECT_EQ(TRNotificationPreference(p.dictionaryRepresentation()), p);

    // Missing keys read as defaults: disabled, 15 minutes before, no days before, no nickname and
    // no time of day.
    const TRNotificationPreference empty{PropertyDictionary{}};
    EXPECT_FALSE(empty.enabled);
    EXPECT_EQ(empty.minutesBefore, 15);
    EXPECT_EQ(empty.daysBefore, 0);
    EXPECT_FALSE(empty.nickname.has_value());
    EXPECT_FALSE(empty.timeOfDay.has_value());
    // No time of day is written as 0/0, and a nickname only when there is one.
    const PropertyDictionary written = TRNotificationPreference().dictionaryRepresentation();
    EXPECT_EQ(written.count("nickname"), 0u);
    // A missing time is still written, as hour 0 and minute 0, while the nickname key is left out.
    EXPECT_EQ(written.at("time_of_day_hour"), PropertyValue(0));
    // Only one of the two time keys: no time of day.
    EXPECT_FALSE(TRNotificationPreference(PropertyDictionary{{"time_of_day_hour", 5}}).timeOfDay.has_value());
}

// Types outside the known range take type 0's name and key, as 22 and -1 show. With nothing
// stored, type 4 has no preference and notifications read as disabled.
TEST_F(ReminderEngineTest, TypeNamesAndKeysFallBackToTypeZeroOutsideTheRange) {
    EXPECT_EQ(TRUserNotificationsManager::persistenceKeyForNotificationType(4), "sunrise");
    EXPECT_EQ(TRUserNotificationsManager::displayNameForNotificationType(13), "Moon Rise");
    EXPECT_EQ(TRUserNotificationsManager::persistenceKeyForNotificationType(21), "lunar_last_quarter");
    EXPECT_EQ(TRUserNotificationsManager::displayNameForNotificationType(22), "Dawn (Astronomical)");
    EXPECT_EQ(TRUserNotificationsManager::persistenceKeyForNotificationType(-1), "solar_dawn_astronomical");
    EXPECT_FALSE(engine->userPreferenceForNotificationType(4).has_value());
    EXPECT_FALSE(engine->notificationsAreEnabled());
}

TEST_F(ReminderEngineTest, ThirtyDaysOfOneTypeStartWithThisMorningsPastEvent) {
    // Stores sunrise (type 4) every day, 15 minutes before. The fixture clock stands at 10:00
    // Paris time on 10 March 2026, so the 30 days run from 10 March to 8 April.
    store(4, daily(15));
    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    ASSERT_EQ(requests.size(), 30u);
    EXPECT_EQ(keysOf(requests), times(30, "sunrise"));
    // The first is this morning's sunrise, already past at 10:00, submitted all the same.
    const Calendar paris(*TimeZone::named("Europe/Paris"));
    const auto first = *requests.front().trigger.fireDate();
    EXPECT_LT(first, clock);
    EXPECT_EQ(paris.components(first).day, 10);
    EXPECT_EQ(paris.components(*requests.back().trigger.fireDate()).day, 8); // 29 days on: April 8th
    // Scheduling starts background updates exactly once.
    EXPECT_EQ(backgroundUpdatesStarted, 1);
}

// The three daily types share a cap of 60 requests, of which sunset gets 20 days, 10 to 29 March.
// The full moon reminder with one day before is counted apart and adds one more request.
TEST_F(ReminderEngineTest, DailyPassStopsAtSixtyAndLeavesTheDaysBeforePassOutOfTheCount) {
    store(4, daily(15));
    store(6, daily(15));
    store(8, daily(15));
    TRNotificationPreference fullMoon;
    fullMoon.enabled = true;
    fullMoon.daysBefore = 1;
    store(20, fullMoon);
    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    const auto keys = keysOf(requests);
    EXPECT_EQ(keys.count("sunrise") + keys.count("solar_noon") + keys.count("sunset"), 60u);
    EXPECT_EQ(keys.count("sunset"), 20u);
    EXPECT_EQ(keys.count("lunar_full_moon"), 1u);
    // The twentieth day (March 29th) is the last one.
    const Calendar paris(*TimeZone::named("Europe/Paris"));
    int lastDay = 0;
    for (const auto& r : requests)
        if (keyOf(r) == "sunset")
            lastDay = std::max(lastDay, paris.components(*r.trigger.fireDate()).day);
    EXPECT_EQ(lastDay, 29);
    // A second run replaces, not adds.
    engine->updateAllScheduledNotifications();
    // Running again replaces the pending set, so the count stays at 61.
    EXPECT_EQ(pending().size(), 61u);
}

TEST_F(ReminderEngineTest, WeekdaysAndTheDisabledAndDayLessTypesDecideWhatIsScheduled) {
    // daily(15, false) leaves every weekday off. Sunset gets Monday and Wednesday, sunrise gets no
    // days, and type 6 is switched off.
    TRNotificationPreference weekdays = daily(15, false);
    weekdays.monday = weekdays.wednesday = true;
    store(8, weekdays);
    TRNotificationPreference noDays = daily(15, false);
    store(4, noDays);
    TRNotificationPreference off = daily(15);
    off.enabled = false;
    store(6, off);
    // Weekday ordinals run from 1 for Sunday to 7 for Saturday, as the summary texts below show.
    // Ordinal 2 (Monday) yields only sunset, and 0 and 8 lie outside the range.
    EXPECT_EQ(engine->notificationTypesForWeekdayOrdinal(2), std::vector<long>{8});
    EXPECT_TRUE(engine->notificationTypesForWeekdayOrdinal(1).empty());
    EXPECT_TRUE(engine->notificationTypesForWeekdayOrdinal(0).empty());
    EXPECT_TRUE(engine->notificationTypesForWeekdayOrdinal(8).empty());

    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    const Calendar paris(*TimeZone::named("Europe/Paris"));
    // 10 March 2026 is a Tuesday. Wednesdays 11, 18 and 25 March and 1 and 8 April, plus Mondays
    // 16, 23 and 30 March and 6 April, make nine.
    ASSERT_EQ(requests.size(), 9u); // Mondays and Wednesdays from March 10th to April 8th
    for (const auto& r : requests) {
        EXPECT_EQ(keyOf(r), "sunset");
        const int weekday = paris.components(*r.trigger.fireDate()).weekday;
        // Calendar weekday 2 is Monday and 4 is Wednesday.
        EXPECT_TRUE(weekday == 2 || weekday == 4) << weekday;
    }
    EXPECT_EQ(engine->summaryStringForNotificationType(4), "No days selected");
}

TEST_F(ReminderEngineTest, FireMomentIsTheEventMinusTheMinutesAcrossMidnight) {
    // Ten hours before a sunrise near 07:00 is the evening before.
    store(4, daily(600));
    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    ASSERT_FALSE(requests.empty());
    const Calendar paris(*TimeZone::named("Europe/Paris"));
    for (const auto& r : requests) {
        const Instant fire = *r.trigger.fireDate();
        const DateComponents c = paris.components(fire);
        EXPECT_GE(c.hour, 19) << "fires the evening before";
        // The next day's sunrise (computed for that local date) lies 600 minutes on, to the second.
        const DateComponents next = paris.components(fire + 86400.0 / 2);
        const Instant sunrise =
            *engine->eventForNotificationType(4, eventDayInstant(next.year, next.month, next.day), *position)
                 .startTime();
        EXPECT_NEAR(fire - sunrise, -600 * 60.0, 1.0);
    }
}

TEST_F(ReminderEngineTest, RemindersFireAtTheEventsInstantWhateverTheMachinesZoneLater) {
    store(8, daily(30));
    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    ASSERT_FALSE(requests.empty());
    const NotificationRequest first = requests.front();
    // The trigger keeps the place's zone, so its fire date does not move when the default zone
    // changes.
    EXPECT_EQ(first.trigger.timeZoneIdentifier, "Europe/Paris");
    const Instant sunset = *engine->eventForNotificationType(8, eventDayInstant(2026, 3, 10), *position).startTime();
    // The machine moves to New York before the reminder is due: it still fires 30 minutes before sunset.
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    // After the default zone moves to New York, the fire date is still 1800 s before sunset, and
    // delivering at exactly that instant shows this request.
    TimeZone::setDefaultZone(*TimeZone::named("America/New_York"));
    EXPECT_NEAR(*first.trigger.fireDate() - sunset, -1800.0, 1.0);
    clock = *first.trigger.fireDate();
    EXPECT_EQ(center->deliverDueNotifications(), 1);
    ASSERT_EQ(presenter->snapshot().size(), 1u);
    EXPECT_EQ(presenter->snapshot().front().request.identifier, first.identifier);
}

namespace {

// Every place in one named zone, installed for the length of a scope.
class ScopedPlaceZone {
public:
    // Saves the shared lookup and installs one that answers the named zone for any coordinate. The
    // destructor puts the saved lookup back, so the change ends with the scope.
    explicit ScopedPlaceZone(const char* identifier) : previous_(TimeZoneLookup::shared()) {
        TimeZoneLookup::setShared(std::make_shared<Lookup>(*TimeZone::named(identifier)));
    }
    ~ScopedPlaceZone() { TimeZoneLookup::setShared(previous_); }

private:
    struct Lookup : TimeZoneLookup {
        explicit Lookup(TimeZone z) : zone(std::move(z)) {}
        // The coordinates are ignored.
        std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return zone; }
        TimeZone zone;
    };
    std::shared_ptr<const TimeZoneLookup> previous_;
};

} // namespace

TEST_F(ReminderEngineTest, AReminderInTheRepeatedHourOfAFallBackNightFiresAtItsInstant) {
    // New York, 2 November 2025: 300 minutes before sunrise is 01:2x EST, the second time the
    // clocks show that hour. Read back from the clock time it would fire an hour early.
    const ScopedPlaceZone newYork("America/New_York");
    TimeZone::setDefaultZone(*TimeZone::named("America/New_York"));
    // The place, the default zone and the lookup all use New York. The clock is 10:00 on 1
    // November 2025, the day before the clocks fall back.
    position = Location(40.7128, -74.0060);
    clock = instantIn("America/New_York", 2025, 11, 1, 10, 0);
    store(4, daily(300));
    engine->updateAllScheduledNotifications();
    const Instant sunrise = *engine->eventForNotificationType(4, eventDayInstant(2025, 11, 2), *position).startTime();
    std::optional<NotificationRequest> found;
    // The reminder for 2 November is found by its fire date: sunrise minus 18000 s (300 minutes),
    // within a second.
    for (const auto& r : pending())
        if (std::fabs(*r.trigger.fireDate() - (sunrise - 18000.0)) < 1.0)
            found = r;
    ASSERT_TRUE(found.has_value());
    // Its components say 01 o'clock, an hour the clocks show twice that night, yet its fire date
    // is the later instant checked above.
    EXPECT_EQ(found->trigger.dateComponents.hour, 1);

    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    const Instant fire = *found->trigger.fireDate();
    const auto shownNow = [&] {
        for (const auto& n : presenter->snapshot())
            if (n.request.identifier == found->identifier)
                return true;
        return false;
    };
    // A minute before the instant the request is not shown; at the instant it is.
    clock = fire - 60.0;
    center->deliverDueNotifications();
    EXPECT_FALSE(shownNow()) << "fired before its instant";
    clock = fire;
    center->deliverDueNotifications();
    EXPECT_TRUE(shownNow());
}

TEST_F(ReminderEngineTest, TextsStateTimesInTheZoneOfThePlaceTheyWereComputedFor) {
    // The device is in London while a place in Brazil is on screen (the process default zone).
    const ScopedPlaceZone london("Europe/London");
    // The process default zone is São Paulo while the lookup puts every place in London, so the
    // text must give London's hour and minute.
    TimeZone::setDefaultZone(*TimeZone::named("America/Sao_Paulo"));
    position = Location(51.5074, -0.1278);
    placeName = "London";
    store(8, daily(30));
    engine->updateAllScheduledNotifications();
    const auto requests = pending();
    ASSERT_FALSE(requests.empty());
    const NotificationRequest& first = requests.front();
    EXPECT_EQ(first.trigger.timeZoneIdentifier, "Europe/London");
    const Instant sunset = *engine->eventForNotificationType(8, eventDayInstant(2026, 3, 10), *position).startTime();
    const DateComponents inLondon = Calendar(*TimeZone::named("Europe/London")).components(sunset);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Sunset will occur at %02d:%02d in London.", inLondon.hour,
                  inLondon.minute);
    EXPECT_EQ(first.content.body, expected);

    TRNotificationEvent event;
    event.setStartTime(sunset);
    // Building the content directly from the position yields the same London time text.
    EXPECT_EQ(engine->notificationContentForType(8, event, std::nullopt, *position).body, expected);
}

TEST_F(ReminderEngineTest, DaysBeforeRemindersTakeTheTimeOfDayAndKeepTheEventsSecond) {
    const Calendar paris(*TimeZone::named("Europe/Paris"));
    // This is the next full moon after the clock, in Paris components; every case below must keep
    // its second.
    const Instant fullMoon = MoonObject().fullEphemerisForDate(clock, *position).nextFullMoon();
    const DateComponents moon = paris.components(fullMoon);
    struct Case {
        std::optional<TRTimeOfDay> time;
        long daysBefore;
        int hour, minute;
    };
    // Each case gives the time of day, the days before, and the expected hour and minute: 20:30
    // two days before; no time two days before, which falls back to 12:00; and 07:05 on the day
    // itself.
    for (const Case& c :
         {Case{TRTimeOfDay{20, 30}, 2, 20, 30}, Case{std::nullopt, 2, 12, 0}, Case{TRTimeOfDay{7, 5}, 0, 7, 5}}) {
        TRNotificationPreference p;
        p.enabled = true;
        p.daysBefore = c.daysBefore;
        p.timeOfDay = c.time;
        PropertyDictionary stored = p.dictionaryRepresentation();
        // Removing only the minute leaves a lone hour key, which reads as no time of day.
        if (!c.time)
            stored.erase("time_of_day_minute"); // no time of day stored
        standard->setObject("lunar_full_moon", stored);
        engine->updateAllScheduledNotifications();
        const auto requests = pending();
        ASSERT_EQ(requests.size(), 1u);
        const DateComponents fire = requests.front().trigger.dateComponents;
        // The expected date is the moon's day minus daysBefore, sent through dateFromComponents
        // and back so that the day and month come from the calendar.
        DateComponents expectedDay = moon;
        expectedDay.day -= int(c.daysBefore);
        const DateComponents day = paris.components(paris.dateFromComponents(expectedDay));
        EXPECT_EQ(fire.day, day.day);
        EXPECT_EQ(fire.month, day.month);
        EXPECT_EQ(fire.hour, c.hour);
        EXPECT_EQ(fire.minute, c.minute);
        EXPECT_EQ(fire.second, moon.second);
    }
}

TEST_F(ReminderEngineTest, DaysBeforeFireMomentInThePastIsSubmittedUnchangedAndNeverShown) {
    const Instant fullMoon = MoonObject().fullEphemerisForDate(clock, *position).nextFullMoon();
    TRNotificationPreference p;
    p.enabled = true;
    p.daysBefore = 40; // more than a lunation: the moment lies in the past
    p.timeOfDay = TRTimeOfDay{9, 0};
    // Saving through setUserPreference stores the preference for type 20 and schedules it at once.
    engine->setUserPreference(p, 20);
    const auto requests = pending();
    ASSERT_EQ(requests.size(), 1u);
    const Instant fire = *requests.front().trigger.fireDate();
    EXPECT_LT(fire, clock);
    // The fire moment lies before the clock, yet less than 41 days before the full moon.
    EXPECT_LT(fullMoon - fire, 41 * 86400.0);
    clock = clock + 3600;
    // An hour later nothing is delivered and the request stays pending, because a moment already
    // past when submitted is never shown.
    EXPECT_EQ(center->deliverDueNotifications(), 0);
    EXPECT_EQ(pending().size(), 1u);
}

TEST_F(ReminderEngineTest, WithoutAPositionSavingKeepsRequestsButSwitchingOffRemovesThem) {
    store(4, daily(15));
    store(8, daily(15));
    engine->updateAllScheduledNotifications();
    // Sunrise and sunset get 30 days each.
    ASSERT_EQ(pending().size(), 60u);
    position.reset();
    // An enabled reminder saved again: the store changes, the requests stay.
    engine->setUserPreference(daily(5), 4);
    EXPECT_EQ(engine->userPreferenceForNotificationType(4)->minutesBefore, 5);
    EXPECT_EQ(pending().size(), 60u);
    // Switching one off removes its requests even without a position...
    TRNotificationPreference off = daily(15);
    off.enabled = false;
    // Disabling sunset removes its 30 requests and leaves the 30 for sunrise.
    engine->setUserPreference(off, 8);
    EXPECT_EQ(keysOf(pending()), times(30, "sunrise"));
    // ... and switching the last one off removes them all.
    engine->setUserPreference(off, 4);
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(engine->hasKnownLocation());
}

TEST_F(ReminderEngineTest, NotificationTexts) {
    struct Case {
        long type;
        bool metric;
        bool twentyFour;
        std::optional<std::string> nickname;
        std::string title;
        std::string body;
    };
    // Events start at 06:12 on 12 March 2026 in Paris, and interval types also end at 07:02.
    const Instant at = instantIn("Europe/Paris", 2026, 3, 12, 6, 12);
    const Instant until = instantIn("Europe/Paris", 2026, 3, 12, 7, 2);
    // An empty nickname falls back to the type's name. Type 30 lies outside the range and gets
    // type 0's title with an empty body.
    const std::vector<Case> cases = {
        {4, true, false, std::nullopt, "Sunrise", "Sunrise will occur at 6:12am."},
        {4, true, true, std::string("Wake up"), "Wake up", "Sunrise will occur at 06:12."},
        {4, true, true, std::string(""), "Sunrise", "Sunrise will occur at 06:12."},
        {5, true, true, std::nullopt, "Golden Hour (AM)", "Golden Hour (AM) will begin at 06:12 and last until 07:02"},
        {16, false, false, std::nullopt, "Lunar Perigee",
         "Lunar Perigee will occur at 6:12am on 12/03/2026. The moon will be 222528 miles from earth."},
        {17, true, true, std::nullopt, "Lunar Apogee",
         "Lunar Apogee will occur at 06:12 on 12/03/2026. The moon will be 358123 km from earth."},
        {20, true, true, std::nullopt, "Full Moon", "Full Moon will occur at 06:12 on 12/03/2026."},
        {30, true, true, std::nullopt, "Dawn (Astronomical)", ""},
    };
    for (const Case& c : cases) {
        // Units and time format are stored as integers: 1 means metric and 24-hour, 0 means
        // imperial and 12-hour.
        standard->setInteger(TRUnitsPreferenceKey, c.metric ? 1 : 0);
        standard->setInteger(TRTimeFormatPreferenceKey, c.twentyFour ? 1 : 0);
        TRNotificationEvent event;
        event.setStartTime(at);
        if (isIntervalNotificationType(c.type))
            event.setEndTime(until);
        // 358123.4 km reads as 358123 km in metric and as 222528 miles in imperial (358123.4 /
        // 1.609344 ≈ 222527.6, rounded).
        event.setDistance(358123.4);
        const NotificationContent content = engine->notificationContentForType(c.type, event, c.nickname);
        EXPECT_EQ(content.title, c.title) << c.type;
        // The short date follows the locale; compare the rest around it.
        std::string body = content.body;
        // The text from after " on " up to the next period is replaced with a fixed date, so the
        // check holds in any locale.
        if (const auto p = body.find(" on "); p != std::string::npos) {
            const auto end = body.find('.', p);
            body.replace(p + 4, end - p - 4, "12/03/2026");
        }
        EXPECT_EQ(body, c.body) << c.type;
        EXPECT_EQ(content.sound, kDefaultNotificationSound);
    }
}

TEST_F(ReminderEngineTest, SummaryTexts) {
    // Builds a preference with every weekday off, then turns on the listed days, where 1 is Sunday
    // and 7 is Saturday.
    auto withDays = [](long minutes, std::initializer_list<int> days) {
        TRNotificationPreference p = daily(minutes, false);
        for (int d : days)
            p.setWeekdayFlag(d, true);
        return p;
    };
    TRNotificationPreference off = daily(15);
    off.enabled = false;
    TRNotificationPreference nonDaily;
    nonDaily.enabled = true;
    nonDaily.daysBefore = 2;
    nonDaily.timeOfDay = TRTimeOfDay{20, 30};
    TRNotificationPreference noTime = nonDaily;
    noTime.timeOfDay.reset();
    store(0, daily(15));
    store(1, withDays(1, {2, 4}));
    store(2, withDays(30, {1, 7}));
    store(3, withDays(45, {5}));
    store(4, off);
    store(20, nonDaily);
    // Without the hour key, the stored last-quarter preference has no time of day, and its summary
    // shows 12:00.
    PropertyDictionary noTimeStored = noTime.dictionaryRepresentation();
    noTimeStored.erase("time_of_day_hour");
    standard->setObject("lunar_last_quarter", noTimeStored);
    // Type 5 has nothing stored and reads as Disabled. A preference for every day reads "(every
    // day)", and a single minute uses the singular.
    const std::map<long, std::string> expected = {
        {0, "15 minutes before (every day)"},
        {1, "1 minute before on Mon, Wed"},
        {2, "30 minutes before on Sun, Sat"},
        {3, "45 minutes before on Thur"},
        {4, "Disabled"},
        {5, "Disabled"},
        {20, "2 days before at 20:30"},
        {21, "2 days before at 12:00"},
    };
    for (const auto& [type, text] : expected)
        EXPECT_EQ(engine->summaryStringForNotificationType(type), text) << type;
    standard->setInteger(TRTimeFormatPreferenceKey, TRTimeFormat12Hour);
    // In the 12-hour format, 20:30 reads as 8:30pm.
    EXPECT_EQ(engine->summaryStringForNotificationType(20), "2 days before at 8:30pm");
}

TEST_F(ReminderEngineTest, DeliveredNotificationsOlderThanADayAreCleared) {
    for (const char* id : {"first", "second"}) {
        NotificationRequest r;
        r.identifier = id;
        r.content = {"Sunset", "Sunset will occur at 18:00.", kDefaultNotificationSound};
        r.trigger.timeZoneIdentifier = "GMT";
        // Both requests fire a minute after the clock, in GMT.
        r.trigger.dateComponents = Calendar(TimeZone::gmt()).components(clock + 60);
        center->addNotificationRequest(r);
    }
    center->waitUntilIdle();
    clock = clock + 60;
    ASSERT_EQ(center->deliverDueNotifications(), 2);
    center->waitUntilIdle();
    ASSERT_EQ(delivered().size(), 2u);
    const Instant deliveredAt = clock;
    // Clearing removes only delivered notifications older than a day: at exactly 86400 s they
    // stay, and at 86401 s they go.
    clock = deliveredAt + 86400.0;
    engine->clearOldNotifications();
    EXPECT_EQ(delivered().size(), 2u) << "exactly a day old stays";
    clock = deliveredAt + 86401.0;
    engine->clearOldNotifications();
    EXPECT_TRUE(delivered().empty());
}

TEST_F(ReminderEngineTest, InFrontTheDelegateDecidesAndTheEnginePresentsWithSound) {
    // The engine, acting as delegate, answers 6 for an empty notification, while the silent
    // delegate below answers 0.
    EXPECT_EQ(engine->willPresentNotification({}), 6);
    NotificationRequest r;
    r.identifier = "sunrise_A";
    r.content = {"Sunrise", "Sunrise will occur at 07:00.", kDefaultNotificationSound};
    r.trigger.timeZoneIdentifier = "Europe/Paris";
    // sunrise_A fires at 10:05 Paris time on 10 March 2026, and sunrise_B fires at 10:06.
    r.trigger.dateComponents = {2026, 3, 10, 10, 5, 0};
    center->addNotificationRequest(r);
    r.identifier = "sunrise_B";
    r.trigger.dateComponents.minute = 6;
    center->addNotificationRequest(r);
    center->waitUntilIdle();

    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    center->waitUntilIdle();
    struct Silent : UserNotificationCenterDelegate {
        int willPresentNotification(const DeliveredNotification&) override { return 0; }
    } silent;
    // With the application active, the delegate decides. Its answer of 0 delivers sunrise_A
    // without presenting it, while the engine's answer presents sunrise_B with sound.
    center->setApplicationIsActiveProvider([] { return true; });
    center->setDelegate(&silent);
    clock = instantIn("Europe/Paris", 2026, 3, 10, 10, 5);
    EXPECT_EQ(center->deliverDueNotifications(), 1);
    EXPECT_TRUE(presenter->snapshot().empty());
    center->setDelegate(engine.get());
    clock = clock + 60;
    EXPECT_EQ(center->deliverDueNotifications(), 1);
    ASSERT_EQ(presenter->snapshot().size(), 1u);
    EXPECT_TRUE(presenter->sounds.back());
    center->setDelegate(nullptr);

    // Once the user turns notifications off, due reminders are not shown.
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Denied);
    center->waitUntilIdle();
    r.identifier = "sunrise_C";
    r.trigger.dateComponents.minute = 7;
    center->addNotificationRequest(r);
    center->waitUntilIdle();
    clock = clock + 60;
    // After Denied, sunrise_C still counts as delivered and leaves the pending list, but the
    // presenter shows nothing new.
    EXPECT_EQ(center->deliverDueNotifications(), 1);
    EXPECT_EQ(presenter->snapshot().size(), 1u);
    EXPECT_TRUE(pending().empty());
}

// A place without a town (the middle of the Pacific) stored by the window as the device's last
// place: the reminders scheduled from it give the coordinate as a person reads it, in their
// present and past texts.
TEST_F(ReminderEngineTest, APlaceWithoutATownIsGivenByItsReadableCoordinate) {
    // Latitude and longitude appear to two decimals with hemisphere letters. -0.001 and -0.004
    // round to 0.00 and read as N and E.
    const struct {
        double latitude, longitude;
        const char* text;
    } cases[] = {{1.87, -157.40, "1.87\u00B0N 157.40\u00B0W"},
                 {-33.8688, 151.2093, "33.87\u00B0S 151.21\u00B0E"},
                 {-0.001, -0.004, "0.00\u00B0N 0.00\u00B0E"}};
    for (const auto& c : cases)
        EXPECT_EQ(TRUserNotificationsManager::readableCoordinate(Location(c.latitude, c.longitude)), c.text);

    ASSERT_TRUE(settings->setLastKnownUserLocation(TRLocation::initWithCLLocation(Location(1.87, -157.40))));
    // The environment starts from the stored last place, then takes the fixture's preferences,
    // settings, centre and clock.
    TRReminderEnvironment environment = TRUserNotificationsManager::storedPlaceEnvironment(*group);
    environment.preferences = standard.get();
    environment.settings = settings.get();
    environment.center = center.get();
    environment.now = [this] { return clock; };
    TRUserNotificationsManager fromStoredPlace(std::move(environment));
    store(TRNotificationTypeSunset, daily(15));
    fromStoredPlace.updateAllScheduledNotifications();
    const auto requests = pending();
    ASSERT_FALSE(requests.empty());
    const NotificationContent& content = requests.front().content;
    // The present text ends with " in " and the coordinate followed by a period. The past text
    // starts "Sunset was at " and ends with the coordinate, with no period.
    EXPECT_TRUE(content.body.ends_with(" in 1.87\u00B0N 157.40\u00B0W.")) << content.body;
    EXPECT_TRUE(content.pastBody.starts_with("Sunset was at ")) << content.pastBody;
    EXPECT_TRUE(content.pastBody.ends_with(" in 1.87\u00B0N 157.40\u00B0W")) << content.pastBody;
}
