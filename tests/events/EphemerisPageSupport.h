/*
 * Test bench for the solar and lunar ephemeris pages, built on the location screens' fixture.
 * SetUp swaps in a coordinate-to-zone lookup that knows only the test places, then builds a
 * notification center and reminder engine on the services' own store, both with a fixed clock and
 * no device position. The engine and center are made the shared instances, and pages are then
 * opened over the root screen just as a module screen would open them. TearDown undoes this in
 * reverse order and puts the previous lookup back.
 */
#pragma once
// The ephemeris pages' bench: services over a private folder, places with a known address and
// zone, and a phone window with a plain screen to open the pages from.
#include "ReminderTestSupport.h"
#include "events/LunarEphemerisViewController.h"
#include "events/TRUserNotificationsManager.h"
#include "events/SolarEphemerisViewController.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/core/Calendar.h"
#include "platform/core/TimeZone.h"
#include "platform/core/TimeZoneLookup.h"
#include "platform/ui/Button.h"
#include "shell/EphemerisPageOpening.h"
#include "tests/shell/LocationTestSupport.h"

#include <QLabel>

#include <cmath>
#include <string>

namespace tarvo::ephemeristest {

// A place with its address found, in `zone`.
inline std::shared_ptr<TRLocation> placeIn(const std::string& zone, double latitude, double longitude,
                                           const std::string& town) {
    // Builds the location from a placemark carrying `zone`, so the place's zone is fixed by the
    // test rather than looked up.
    return TRLocation::initWithPlacemark(locationtest::placemark(latitude, longitude, town, zone));
}

// hh:mm:ss of a civil date in a zone.
inline Instant at(const std::string& zone, int year, int month, int day, int hour, int minute = 0, int second = 0) {
    // Thin wrapper so every test gives zones as std::string.
    return test::instantIn(zone.c_str(), year, month, day, hour, minute, second);
}

// A null label yields a readable placeholder instead of a crash inside an EXPECT.
inline std::string text(const QLabel* label) { return label ? label->text().toStdString() : "<no label>"; }

// The engine's zone of a coordinate: the zone of the nearest of the places the tests use.
class TestPlaceZones : public TimeZoneLookup {
public:
    // Picks the listed place nearest by plain Euclidean distance in degrees. Longitude wrap-around
    // is not considered, so points near ±180° are compared naively.
    std::optional<TimeZone> timeZoneForCoordinate(double latitude, double longitude) const override {
        static const struct {
            double latitude, longitude;
            const char* zone;
        } places[] = {
            {51.5074, -0.1278, "Europe/London"},        {69.6492, 18.9553, "Europe/Oslo"},
            {-21.1394, -175.2040, "Pacific/Tongatapu"}, {1.8721, -157.4278, "Pacific/Kiritimati"},
            {-36.8485, 174.7633, "Pacific/Auckland"},   {35.6762, 139.6503, "Asia/Tokyo"},
            {78.2232, 15.6267, "Arctic/Longyearbyen"},  {40.7128, -74.0060, "America/New_York"},
        };
        const char* nearest = nullptr;
        double best = 1e9;
        for (const auto& p : places) {
            const double d = std::hypot(p.latitude - latitude, p.longitude - longitude);
            if (d < best) {
                best = d;
                nearest = p.zone;
            }
        }
        // The strict `< 5` makes a point exactly 5 degrees away (for example 3° of latitude and 4°
        // of longitude from London, hypot 5) fall outside every place, giving nullopt and so no
        // zone.
        return best < 5 ? TimeZone::named(nearest) : std::nullopt;
    }
};

class EphemerisPageTest : public locationtest::LocationScreensTest {
protected:
    // The shared lookup is replaced before the base SetUp runs, so anything built there already
    // sees the test zones; the old lookup is kept for TearDown.
    void SetUp() override {
        previousLookup_ = TimeZoneLookup::shared();
        TimeZoneLookup::setShared(std::make_shared<TestPlaceZones>());
        locationtest::LocationScreensTest::SetUp();
        // The reminder engine on the services' own store; no device position, so nothing is scheduled.
        center = std::make_shared<UserNotificationCenter>(folder() / "notifications",
                                                          std::make_shared<test::RecordingNotificationPresenter>(),
                                                          [] { return Instant(1718967600); });
        center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
        UserNotificationCenter::setCurrent(center);
        TRReminderEnvironment environment;
        environment.preferences = &services->standard;
        environment.settings = &services->settings;
        environment.center = center.get();
        // With no last known location and a no-op background update, the engine has no position to
        // schedule reminders for.
        environment.lastKnownLocation = [] { return std::optional<Location>(); };
        environment.startBackgroundLocationUpdates = [] {};
        environment.now = [] { return Instant(1718967600); };
        engine = std::make_unique<TRUserNotificationsManager>(std::move(environment));
        TRUserNotificationsManager::setSharedInstance(engine.get());
    }
    // The window goes first so that pages are destroyed and pending UI work settles. The center is
    // then drained before the shared engine and center pointers are cleared and the engine is
    // freed. The time format key written by useTimeFormat is removed from the shared store.
    void TearDown() override {
        window.reset();
        UiHarness::settle();
        center->waitUntilIdle();
        TRUserNotificationsManager::setSharedInstance(nullptr);
        UserNotificationCenter::setCurrent(nullptr);
        engine.reset();
        standardStore().removeObjectForKey(TRTimeFormatPreferenceKey);
        locationtest::LocationScreensTest::TearDown();
        // Restored last, mirroring SetUp, which swapped it first.
        TimeZoneLookup::setShared(previousLookup_);
    }

    PreferenceStore& standardStore() { return services->standard; }

    void useTimeFormat(TRTimeFormat format) { standardStore().setInteger(TRTimeFormatPreferenceKey, format); }

    // Selects the place, then opens the page for the day holding `noon` as a module screen does.
    template <class Page>
    Page* open(EphemerisPageKind kind, const std::shared_ptr<TRLocation>& place, Instant noon,
               const QPixmap& icon = QPixmap()) {
        // presentEphemerisPage is given no place, so the page's place comes only from this
        // selection, which must be made first.
        manager().setSelectedLocation(place);
        EXPECT_TRUE(presentEphemerisPage(root(), kind, noon, icon));
        UiHarness::settle();
        // Null when nothing was presented or the presented screen is not a `Page`, so callers
        // ASSERT on the result.
        return dynamic_cast<Page*>(root()->presentedViewController());
    }
    SolarEphemerisViewController* openSolar(const std::shared_ptr<TRLocation>& place, Instant noon,
                                            const QPixmap& icon = QPixmap()) {
        return open<SolarEphemerisViewController>(EphemerisPageKind::Solar, place, noon, icon);
    }
    LunarEphemerisViewController* openLunar(const std::shared_ptr<TRLocation>& place, Instant noon,
                                            const QPixmap& icon = QPixmap()) {
        return open<LunarEphemerisViewController>(EphemerisPageKind::Lunar, place, noon, icon);
    }

    // Left open to tests; for example, the bell tests read the engine's stored preferences.
    std::shared_ptr<UserNotificationCenter> center;
    std::unique_ptr<TRUserNotificationsManager> engine;

private:
    // The lookup that was shared before SetUp, restored at the end of TearDown.
    std::shared_ptr<const TimeZoneLookup> previousLookup_;
};

} // namespace tarvo::ephemeristest
