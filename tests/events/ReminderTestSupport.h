/*
 * A gtest fixture builds the reminder engine over two preference stores and a notification centre
 * that keeps its files in the temporary folder. The centre and the engine read the fixture's clock
 * field through lambdas, so a test moves time by assigning to clock. The engine reads position,
 * placeName and the background-update counter the same way. SetUp installs the centre, engine and
 * alert presenter as process-wide instances and makes Paris the default zone. TearDown drains the
 * centre's queue before clearing them and restoring the saved zone.
 */
#pragma once
// The reminder tests' world: preferences and the notification store in a temporary folder, a
// clock the test sets, a device position the test gives or withholds, and a presenter that
// records what would have been shown. Installs its engine and centre as the application's.
#include "events/TRUserNotificationsManager.h"
#include "platform/core/Calendar.h"
#include "platform/core/TimeZone.h"
#include "platform/notifications/NotificationPresenter.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/system/AlertPresenter.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRSettingsManager.h"
#include "tests/support/LocalTime.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::test {

// shown and sounds stay index-aligned: sounds[i] records whether shown[i] was presented with
// sound, and both are appended under the same lock.
class RecordingNotificationPresenter : public NotificationPresenter {
public:
    void show(const DeliveredNotification& notification, bool withSound) override {
        std::lock_guard lock(mutex);
        shown.push_back(notification);
        sounds.push_back(withSound);
    }
    // Returns a copy taken under the lock, so the caller never reads the vector while show is
    // appending to it.
    std::vector<DeliveredNotification> snapshot() {
        std::lock_guard lock(mutex);
        return shown;
    }
    std::mutex mutex;
    std::vector<DeliveredNotification> shown;
    std::vector<bool> sounds;
};

// A one-off request named `id` that falls due at `at`, on the Paris clock.
inline NotificationRequest requestDueAt(const std::string& id, Instant at) {
    NotificationRequest r;
    r.identifier = id;
    r.content = {"Title " + id, "Body " + id, kDefaultNotificationSound};
    r.trigger.timeZoneIdentifier = "Europe/Paris";
    r.trigger.dateComponents = Calendar(*TimeZone::named("Europe/Paris")).components(at);
    // Only the calendar fields of the instant are kept: any fractional second and weekday that
    // components() filled in are cleared, so the trigger names one date and time.
    r.trigger.dateComponents.fraction = 0;
    r.trigger.dateComponents.weekday = 0;
    return r;
}

class ReminderWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        savedZone = TimeZone::defaultZone();
        // The zone is switched before the stores, centre and engine are built, so anything they
        // derive from the default zone sees Paris; the previous zone was saved just above for
        // TearDown.
        TimeZone::setDefaultZone(*TimeZone::named("Europe/Paris"));
        standard =
            std::make_unique<PreferenceStore>(std::filesystem::path(folder.path().toStdString()) / "prefs.plist");
        group = std::make_unique<PreferenceStore>(std::filesystem::path(folder.path().toStdString()) / "group.plist");
        settings = std::make_unique<TRSettingsManager>(*standard, *group);
        // The 24-hour format is stored before the engine exists, so the engine sees it from its
        // first use.
        standard->setInteger(TRTimeFormatPreferenceKey, TRTimeFormat24Hour);
        presenter = std::make_shared<RecordingNotificationPresenter>();
        center = std::make_shared<UserNotificationCenter>(std::filesystem::path(folder.path().toStdString()), presenter,
                                                          [this] { return clock; });
        UserNotificationCenter::setCurrent(center);
        TRReminderEnvironment environment;
        environment.preferences = standard.get();
        environment.settings = settings.get();
        environment.center = center.get();
        environment.lastKnownLocation = [this] { return position; };
        environment.lastKnownPlaceName = [this] { return placeName; };
        environment.startBackgroundLocationUpdates = [this] { ++backgroundUpdatesStarted; };
        environment.now = [this] { return clock; };
        engine = std::make_unique<TRUserNotificationsManager>(std::move(environment));
        // The shared instance is a raw pointer into engine, which is owned here; TearDown resets
        // it to null before the fixture's members are destroyed.
        TRUserNotificationsManager::setSharedInstance(engine.get());
        alerts = std::make_shared<RecordingAlertPresenter>();
        AlertPresenter::setShared(alerts);
    }

    void TearDown() override {
        // Queued centre work runs before the shared instances are cleared, so it still finds the
        // engine and centre installed.
        center->waitUntilIdle();
        TRUserNotificationsManager::setSharedInstance(nullptr);
        UserNotificationCenter::setCurrent(nullptr);
        AlertPresenter::setShared(nullptr);
        TimeZone::setDefaultZone(savedZone);
    }

    // The centre's pending requests once every queued change has run.
    std::vector<NotificationRequest> pending() {
        // The first wait lets earlier scheduling settle so the query sees it; the second makes
        // sure the callback has filled out, which is captured by reference, before it is returned.
        center->waitUntilIdle();
        std::vector<NotificationRequest> out;
        center->getPendingNotificationRequests([&](std::vector<NotificationRequest> r) { out = std::move(r); });
        center->waitUntilIdle();
        return out;
    }
    std::vector<DeliveredNotification> delivered() {
        center->waitUntilIdle();
        std::vector<DeliveredNotification> out;
        center->getDeliveredNotifications([&](std::vector<DeliveredNotification> r) { out = std::move(r); });
        center->waitUntilIdle();
        return out;
    }

    // Stores a preference without rescheduling.
    void store(long type, const TRNotificationPreference& preference) {
        // Writes straight into the standard store under the engine's key, so the engine
        // reschedules nothing until the test asks it to.
        standard->setObject(TRUserNotificationsManager::persistenceKeyForNotificationType(type),
                            preference.dictionaryRepresentation());
    }
    static TRNotificationPreference daily(long minutesBefore, bool everyDay = true) {
        TRNotificationPreference p;
        p.enabled = true;
        p.minutesBefore = minutesBefore;
        // Days 1 to 7 are all set to everyDay; passing false gives an enabled preference with no
        // day chosen.
        for (int day = 1; day <= 7; ++day)
            p.setWeekdayFlag(day, everyDay);
        return p;
    }

    QTemporaryDir folder;
    TimeZone savedZone;
    std::unique_ptr<PreferenceStore> standard;
    std::unique_ptr<PreferenceStore> group;
    std::unique_ptr<TRSettingsManager> settings;
    std::shared_ptr<RecordingNotificationPresenter> presenter;
    std::shared_ptr<UserNotificationCenter> center;
    std::unique_ptr<TRUserNotificationsManager> engine;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    // Paris, 10:00 local time on 2026-03-10 (a Tuesday).
    Instant clock = instantIn("Europe/Paris", 2026, 3, 10, 10, 0);
    // The default position is central Paris; a test assigns std::nullopt to withhold it.
    std::optional<Location> position = Location(48.8566, 2.3522);
    std::optional<std::string> placeName; // none: the texts name no place
    // Counts calls to the environment's startBackgroundLocationUpdates hook.
    int backgroundUpdatesStarted = 0;
};

} // namespace tarvo::test
