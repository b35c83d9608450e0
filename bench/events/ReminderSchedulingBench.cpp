// One run of the reminder scheduler with every reminder type on for every weekday: 60 daily
// requests (the cap) and the 6 days-before ones, each event from a fresh day record, written to the
// notification store in a temporary folder. The target is under 20 ms a run.
#include "events/TRUserNotificationsManager.h"
#include "platform/notifications/NotificationPresenter.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/system/PreferenceStore.h"
#include "services/TRSettingsManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

using namespace tarvo;
namespace fs = std::filesystem;

class NoPresenter : public NotificationPresenter {
public:
    void show(const DeliveredNotification&, bool) override {}
};

void BM_ScheduleEveryReminderType(benchmark::State& state) {
    // The process id in the folder name keeps two runs at once from sharing one notification
    // store.
    const fs::path folder = fs::temp_directory_path() / ("tarvo-events-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The default zone is Paris, the same place that lastKnownLocation returns, so local times and
    // the place match.
    TimeZone::setDefaultZone(*TimeZone::named("Europe/Paris"));
    {
        PreferenceStore standard(folder / "prefs.plist");
        PreferenceStore group(folder / "group.plist");
        TRSettingsManager settings(standard, group);
        UserNotificationCenter center(folder, std::make_shared<NoPresenter>());
        TRReminderEnvironment environment;
        environment.preferences = &standard;
        environment.settings = &settings;
        environment.center = &center;
        environment.lastKnownLocation = [] { return std::optional<Location>(Location(48.8566, 2.3522)); };
        // A fixed now makes every run schedule from the same instant, so each run builds the same
        // requests.
        environment.now = [] { return Instant(1773133200.0); }; // 2026-03-10 09:00 UTC
        TRUserNotificationsManager engine(std::move(environment));
        // There are 22 types, 0 to 21. Types 0 to 15 get every weekday flag on, and types 16 to 21
        // get every flag off.
        for (long type = 0; type <= 21; ++type) {
            TRNotificationPreference p;
            p.enabled = true;
            p.minutesBefore = 15;
            p.daysBefore = 1;
            p.timeOfDay = TRTimeOfDay{20, 0};
            for (int day = 1; day <= 7; ++day)
                p.setWeekdayFlag(day, type <= 15);
            standard.setObject(TRUserNotificationsManager::persistenceKeyForNotificationType(type),
                               p.dictionaryRepresentation());
        }
        std::size_t requests = 0;
        for (auto _ : state) {
            engine.updateAllScheduledNotifications();
            // Waiting until the center is idle keeps its store writes inside the timed run instead
            // of in the next one.
            center.waitUntilIdle();
        }
        // The request count is read once, after the last run, and shown as a counter next to the
        // time.
        center.getPendingNotificationRequests([&](std::vector<NotificationRequest> r) { requests = r.size(); });
        center.waitUntilIdle();
        state.counters["requests"] = double(requests);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ScheduleEveryReminderType)->Unit(benchmark::kMillisecond);

} // namespace
