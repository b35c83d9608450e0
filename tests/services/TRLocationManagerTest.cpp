/*
 * Drives TRLocationManager through a fake location device, a fake geocoder and recorded alerts,
 * and checks which alerts appear, which notifications are posted and how the selection, the
 * tracking flag and the default time zone follow device fixes and geocoder answers. The fixture
 * builds two preference stores, the settings and a notification center in a temporary folder,
 * installs the shared reminder scheduling and link opener, and pins the default zone to GMT; its
 * destructor undoes each of these. The manager is built lazily by manager(), so a test can
 * configure device_ first; the matrix tests reset manager_ and replace device_ for each case.
 * Every notification received is recorded by name in order, and the last of each name is kept so
 * its payload can be inspected.
 */
#include "platform/core/Angles.h"
#include "services/TRLocationManager.h"

#include "ServicesTestSupport.h"
#include "platform/core/TimeZone.h"
#include "platform/system/ApplicationLinks.h"
#include "services/ReminderScheduling.h"
#include "services/SelectedPlace.h"
#include "services/TRSettingsManager.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using testing::FakeGeocoding;
using testing::makePlacemark;

constexpr double kMetresPerDegree = 6371000.0 * kRadiansPerDegree;

// Stands in for the shared reminder scheduling: whether notifications are enabled comes from a
// field the test can flip, and each rescheduling request is counted, so a test can see which fixes
// caused one.
class CountingReminders : public ReminderScheduling {
public:
    bool notificationsAreEnabled() override { return enabled; }
    void updateAllScheduledNotifications() override { ++updates; }
    bool enabled = true;
    int updates = 0;
};

// Names the alert shown: A1 to A5 as the service defines them.
std::string alertKey(const Alert& alert) {
    // Alerts are told apart by comparing with the manager's own alert factories: A5, A3 and A4 by
    // title, A1 and A2 by message. The two restricted variants differ only in their boolean
    // argument. An alert none of them produces becomes "?", which fails any expected list visibly.
    if (alert.title == TRLocationManager::compassCalibrationAlert().title)
        return "A5";
    if (alert.title == TRLocationManager::locationServicesRestrictedAlert(false).title)
        return "A3";
    if (alert.title == TRLocationManager::locationServicesRestrictedAlert(true).title)
        return "A4";
    if (alert.message == TRLocationManager::locationServicesDisabledAlert().message)
        return "A1";
    if (alert.message == TRLocationManager::locationServicesDisabledForAppAlert().message)
        return "A2";
    return "?";
}

class TRLocationManagerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir_ exists before the stores inside it and
    // center_ before settings_ that takes it. The observer records each notice it receives: its
    // name in order in names_, and the whole notice in last_, replacing an earlier one of the same
    // name.
    TRLocationManagerTest()
        : standard_(dir_.path() / "preferences.plist"), group_(dir_.path() / "group.plist"),
          settings_(standard_, group_, center_), device_(std::make_shared<FakeLocationDevice>()),
          reminders_(std::make_shared<CountingReminders>()), links_(std::make_shared<RecordingLinkOpener>()),
          zoneBefore_(TimeZone::defaultZone()) {
        ReminderScheduling::setShared(reminders_);
        ApplicationLinks::setOpener(links_);
        TimeZone::setDefaultZone(TimeZone::gmt());
        notices_ = center_.addObserver("", [this](const Notification& n) {
            names_.push_back(n.name);
            last_[n.name] = n;
        });
    }
    // The destructor body runs before members are destroyed, so the manager is reset here while
    // the shared reminder scheduling, the link opener and the default zone it may use are still
    // installed; only then are those globals restored for the next test.
    ~TRLocationManagerTest() override {
        manager_.reset();
        ReminderScheduling::setShared(nullptr);
        ApplicationLinks::setOpener(nullptr);
        TimeZone::setDefaultZone(zoneBefore_);
    }

    // Created on first use with whatever device_ holds at that moment; after manager_.reset() and
    // a new device_, the next call builds a fresh manager on the new device.
    TRLocationManager& manager() {
        if (!manager_)
            manager_ = std::make_unique<TRLocationManager>(device_, &settings_, &center_);
        return *manager_;
    }
    void status(AuthorizationStatus s) { device_->setAuthorizationStatus(s); }
    // Converts the alerts recorded so far to their keys and clears the record, so each check sees
    // only the alerts raised since the previous call.
    std::vector<std::string> takeAlerts() {
        std::vector<std::string> keys;
        for (const auto& a : alerts_.alerts())
            keys.push_back(alertKey(a));
        alerts_.alerts().clear();
        return keys;
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(names_.begin(), names_.end(), name));
    }
    // A service whose updates run under an authorisation.
    TRLocationManager& started() {
        status(AuthorizationStatus::AuthorizedAlways);
        manager().startUpdatingLocation();
        EXPECT_TRUE(manager().isUpdatingLocation());
        return manager();
    }
    void fix(double latitude, double longitude) { device_->deliverLocations({Location(latitude, longitude)}); }
    // Reads back what the manager archived in the group store under the last-known-location key;
    // null when nothing was written.
    std::shared_ptr<TRLocation> storedLastKnownLocation() {
        auto data = group_.dataForKey(TRLastKnownLocationPreferenceString);
        return data ? KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(*data, true) : nullptr;
    }

    testing::TempDir dir_;
    PreferenceStore standard_;
    PreferenceStore group_;
    NotificationCenter center_;
    TRSettingsManager settings_;
    std::shared_ptr<FakeLocationDevice> device_;
    std::shared_ptr<CountingReminders> reminders_;
    std::shared_ptr<RecordingLinkOpener> links_;
    testing::RecordedAlerts alerts_;
    // Answers no lookup by itself: a lookup stays pending until a test calls succeedLast, succeed
    // or failLast, so tests can observe the pending state.
    FakeGeocoding geocoding_;
    TimeZone zoneBefore_;
    std::vector<std::string> names_;
    std::map<std::string, Notification> last_;
    ObservationToken notices_;
    // Declared last, so even without the explicit reset it would be destroyed before everything it
    // points to.
    std::unique_ptr<TRLocationManager> manager_;
};

// A fresh manager configures the provider it owns: itself as delegate, a 100 m distance filter,
// best accuracy and automatic pausing; tracking the user starts on and nothing is selected yet.
TEST_F(TRLocationManagerTest, MakesTheProviderAsTheServiceNeedsIt) {
    auto& provider = manager().systemLocationManager();
    EXPECT_EQ(provider.delegate(), &manager());
    EXPECT_EQ(provider.distanceFilter(), 100.0);
    EXPECT_EQ(provider.desiredAccuracy(), kLocationAccuracyBest);
    EXPECT_TRUE(provider.pausesLocationUpdatesAutomatically());
    EXPECT_TRUE(manager().trackUserLocation());
    EXPECT_EQ(manager().selectedLocation(), nullptr);
}

// Fields per case: the device's status, services and heading flags; the expected alert keys;
// whether device position and heading updates run (started) and whether the manager reports
// updating; when-in-use requests made; and whether a second call repeats the alerts. The rows show
// A1 takes precedence over A5 when both services and heading are off, and that granted statuses
// still start updates despite an alert.
TEST_F(TRLocationManagerTest, StartUpdatingLocationAlertMatrix) {
    using S = AuthorizationStatus;
    struct Case {
        S status;
        bool servicesOn, headingOn;
        std::vector<std::string> alerts;
        bool started, updating;
        int whenInUseRequests;
        bool repeatsOnSecondCall;
    };
    const Case cases[] = {
        {S::AuthorizedAlways, true, true, {}, true, true, 0, false},
        {S::AuthorizedWhenInUse, false, true, {"A1"}, true, true, 0, false},
        {S::AuthorizedAlways, true, false, {"A5"}, true, true, 0, false},
        {S::AuthorizedWhenInUse, false, false, {"A1"}, true, true, 0, false},
        {S::Denied, true, true, {"A2"}, false, false, 0, true},
        {S::Restricted, true, true, {"A3"}, false, false, 0, true},
        {S::NotDetermined, true, true, {}, true, false, 1, true},
    };
    // E.g. the NotDetermined row: no alert, device updates start, yet the manager does not count
    // as updating and posts no start notice; one when-in-use request is made, and a second call
    // repeats the (empty) alerts without a second request check.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "status " << static_cast<int>(c.status) << " services " << c.servicesOn
                                          << " heading " << c.headingOn);
        // Each case needs a new manager on a new device so device counters, running flags and the
        // compass once-flag start clean; names_ is cleared so start notices are counted per case.
        manager_.reset();
        device_ = std::make_shared<FakeLocationDevice>();
        names_.clear();
        status(c.status);
        device_->setLocationServicesEnabled(c.servicesOn);
        device_->setHeadingAvailable(c.headingOn);

        manager().startUpdatingLocation();
        EXPECT_EQ(takeAlerts(), c.alerts);
        EXPECT_EQ(manager().lastKnownAuthorizationStatus(), static_cast<std::int32_t>(c.status));
        EXPECT_EQ(device_->positionUpdatesRunning(), c.started);
        // Heading updates follow the same expectation as position updates in every row, including
        // rows without a heading sensor.
        EXPECT_EQ(device_->headingUpdatesRunning(), c.started);
        EXPECT_EQ(manager().isUpdatingLocation(), c.updating);
        EXPECT_EQ(count(TRLocationManagerDidStartUpdatingLocation), c.updating ? 1 : 0);
        EXPECT_EQ(device_->whenInUseRequests, c.whenInUseRequests);

        // For granted statuses a second call neither alerts nor posts another start notice, even
        // for A1; for Denied and Restricted the same alert is shown again.
        manager().startUpdatingLocation();
        EXPECT_EQ(takeAlerts(), c.repeatsOnSecondCall ? c.alerts : std::vector<std::string>{});
        EXPECT_EQ(count(TRLocationManagerDidStartUpdatingLocation), c.updating ? 1 : 0);
    }
}

// The denied alert carries a cancel "Okay" and a "Go To Settings" action; tapping the latter opens
// the platform settings URL through the recording link opener.
TEST_F(TRLocationManagerTest, DeniedAlertOffersTheSettingsPage) {
    status(AuthorizationStatus::Denied);
    manager().startUpdatingLocation();
    ASSERT_EQ(alerts_.alerts().size(), 1u);
    const Alert& alert = alerts_.alerts()[0];
    ASSERT_EQ(alert.actions.size(), 2u);
    EXPECT_EQ(alert.actions[0].title, "Okay");
    EXPECT_EQ(alert.actions[0].style, AlertActionStyle::Cancel);
    EXPECT_EQ(alert.actions[1].title, "Go To Settings");
    EXPECT_TRUE(alerts_.presenter().tapAction("Go To Settings"));
    EXPECT_EQ(links_->urls, std::vector<std::string>{kApplicationOpenSettingsURLString});
}

// Denied and Restricted alert and leave significant-change monitoring off; AuthorizedAlways
// monitors, alerting A1 when services are off; AuthorizedWhenInUse and NotDetermined monitor and
// request Always authorisation once on the first call.
TEST_F(TRLocationManagerTest, BackgroundUpdatesAlertMatrix) {
    using S = AuthorizationStatus;
    struct Case {
        S status;
        bool servicesOn;
        std::vector<std::string> alerts;
        bool monitoring;
        int alwaysRequests;
    };
    const Case cases[] = {
        {S::Restricted, true, {"A3"}, false, 0},       {S::Denied, true, {"A2"}, false, 0},
        {S::AuthorizedAlways, false, {"A1"}, true, 0}, {S::AuthorizedAlways, true, {}, true, 0},
        {S::AuthorizedWhenInUse, true, {}, true, 1},   {S::NotDetermined, true, {}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "status " << static_cast<int>(c.status));
        manager_.reset();
        device_ = std::make_shared<FakeLocationDevice>();
        status(c.status);
        device_->setLocationServicesEnabled(c.servicesOn);
        manager().startBackgroundLocationUpdates();
        EXPECT_EQ(takeAlerts(), c.alerts);
        EXPECT_EQ(manager().systemLocationManager().isMonitoringSignificantLocationChanges(), c.monitoring);
        EXPECT_EQ(device_->alwaysRequests, c.alwaysRequests);
        // Every call alerts again.
        manager().startBackgroundLocationUpdates();
        EXPECT_EQ(takeAlerts(), c.alerts);
    }
    // Without significant-change monitoring nothing at all happens.
    manager_.reset();
    device_ = std::make_shared<FakeLocationDevice>();
    device_->setSignificantLocationChangeMonitoringAvailable(false);
    status(AuthorizationStatus::Denied);
    manager().startBackgroundLocationUpdates();
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(manager().lastKnownAuthorizationStatus(), 0);
}

TEST_F(TRLocationManagerTest, AuthorizationChanges) {
    using S = AuthorizationStatus;
    // Building the manager first makes it the device's delegate before the change is delivered.
    manager();
    // Granted without a heading sensor: updates run, the heading is stopped again, A5 once.
    device_->setHeadingAvailable(false);
    device_->deliverAuthorizationChange(S::AuthorizedWhenInUse);
    EXPECT_EQ(count(TRLocationManagerDidChangeAuthorizationStatusNotification), 1);
    ASSERT_TRUE(last_.count(TRLocationManagerDidChangeAuthorizationStatusNotification));
    const auto* value = last_[TRLocationManagerDidChangeAuthorizationStatusNotification].value<std::int32_t>(
        TRLocationManagerStatusKey);
    ASSERT_NE(value, nullptr);
    // The notice carries the status as a raw integer; 4 is the value expected for
    // AuthorizedWhenInUse.
    EXPECT_EQ(*value, 4);
    EXPECT_TRUE(device_->positionUpdatesRunning());
    EXPECT_FALSE(device_->headingUpdatesRunning());
    EXPECT_TRUE(manager().isUpdatingLocation());
    EXPECT_EQ(count(TRLocationManagerDidStartUpdatingLocation), 1);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A5"});
    EXPECT_TRUE(manager().compassCalibrationAlertHasBeenShown());
    // The once-flag also silences the heading path.
    manager().didUpdateHeading(manager().systemLocationManager(), Heading{});
    EXPECT_TRUE(takeAlerts().empty());

    // The same status again does nothing, not even a notice.
    manager().didChangeAuthorizationStatus(manager().systemLocationManager(), S::AuthorizedWhenInUse);
    EXPECT_EQ(count(TRLocationManagerDidChangeAuthorizationStatusNotification), 1);

    device_->deliverAuthorizationChange(S::Denied);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A2"});
    device_->deliverAuthorizationChange(S::Restricted);
    // A change to Restricted raises A4, the other restricted variant, whereas
    // startUpdatingLocation raised A3 for Restricted in the matrix.
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A4"});
    device_->setLocationServicesEnabled(false);
    device_->deliverAuthorizationChange(S::AuthorizedAlways);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A1"});
    // Updates were already running, so re-granting after Denied and Restricted does not post a
    // second start notice.
    EXPECT_EQ(count(TRLocationManagerDidStartUpdatingLocation), 1);
}

// Going back to NotDetermined after a denial restarts device updates and asks for when-in-use
// permission, without alerting and without the manager counting as updating.
TEST_F(TRLocationManagerTest, UndeterminedChangeRequestsPermissionAgain) {
    status(AuthorizationStatus::Denied);
    manager().startUpdatingLocation();
    takeAlerts();
    device_->deliverAuthorizationChange(AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(device_->positionUpdatesRunning());
    EXPECT_EQ(device_->whenInUseRequests, 1);
    EXPECT_FALSE(manager().isUpdatingLocation());
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(TRLocationManagerTest, UncalibratedCompassAlertsOncePerRunButStartAlwaysAlerts) {
    // Undetermined: updates and headings run while permission is asked for.
    manager().startUpdatingLocation();
    ASSERT_FALSE(manager().isUpdatingLocation());
    Heading invalid;
    invalid.trueHeading = -1;
    Heading valid;
    valid.trueHeading = 12.5;
    // A trueHeading of -1 marks an uncalibrated compass; a valid heading raises nothing, and two
    // invalid ones raise A5 once, while all three headings are posted and the last payload is the
    // second invalid one.
    device_->deliverHeading(valid);
    EXPECT_TRUE(takeAlerts().empty());
    device_->deliverHeading(invalid);
    device_->deliverHeading(invalid);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A5"});
    EXPECT_TRUE(manager().compassCalibrationAlertHasBeenShown());
    EXPECT_EQ(count(TRLocationManagerDidUpdateHeadingNotification), 3);
    const Heading* posted =
        last_[TRLocationManagerDidUpdateHeadingNotification].value<Heading>(TRLocationManagerHeadingKey);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(*posted, invalid);

    // Starting without a heading sensor is not held back by the flag, and still starts updates.
    status(AuthorizationStatus::AuthorizedAlways);
    device_->setHeadingAvailable(false);
    manager().startUpdatingLocation();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"A5"});
    EXPECT_TRUE(manager().isUpdatingLocation());
    EXPECT_TRUE(device_->positionUpdatesRunning());
}

// A device error is posted with the error as payload and shown to nobody: no alert is recorded.
TEST_F(TRLocationManagerTest, FailuresAreAnnouncedOnly) {
    started();
    const PlatformError error{kLocationErrorDomain, LocationErrorLocationUnknown, "no fix"};
    device_->deliverError(error);
    ASSERT_EQ(count(TRLocationManagerDidFailNotification), 1);
    const auto* posted = last_[TRLocationManagerDidFailNotification].value<PlatformError>(TRLocationManagerErrorKey);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(*posted, error);
    EXPECT_TRUE(takeAlerts().empty());
}

// Worked case: the first fix reschedules (1). A fix 240 m north does not. The next lies 260 m
// beyond it and 500 m from the first, over 250 m from either, so updates becomes 2. With
// notifications disabled, a move of a whole degree reschedules nothing.
TEST_F(TRLocationManagerTest, RemindersFollowMovesOfMoreThan250Metres) {
    started();
    fix(10, 20); // first fix of the process
    EXPECT_EQ(reminders_->updates, 1);
    const double near = 10 + 240.0 / kMetresPerDegree;
    fix(near, 20);
    EXPECT_EQ(reminders_->updates, 1);
    fix(near + 260.0 / kMetresPerDegree, 20);
    EXPECT_EQ(reminders_->updates, 2);

    reminders_->enabled = false;
    fix(11, 20);
    EXPECT_EQ(reminders_->updates, 2);

    // Only the newest fix of a batch counts; impossible fixes are dropped.
    device_->deliverLocations({Location(12, 20), Location(13, 20), Location(200, 20)});
    ASSERT_NE(manager().lastKnownUserLocation(), nullptr);
    EXPECT_EQ(manager().lastKnownUserLocation()->clLocation(), Location(13, 20));
    device_->deliverLocations({Location(std::nan(""), 0)});
    EXPECT_EQ(manager().lastKnownUserLocation()->clLocation(), Location(13, 20));
}

// The first fix's notice has a new location but no old-location key, and the fix is archived for
// the widget without a placemark; the second fix's notice names the first as old, and a new object
// replaces it.
TEST_F(TRLocationManagerTest, DeviceFixesAreAnnouncedAndStoredForTheWidget) {
    started();
    fix(10, 20);
    auto first = manager().lastKnownUserLocation();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(last_.count(TRLocationManagerDidUpdateUserLocationNotification));
    const Notification& n1 = last_[TRLocationManagerDidUpdateUserLocationNotification];
    EXPECT_EQ(*n1.value<std::shared_ptr<TRLocation>>(TRLocationManagerNewLocationKey), first);
    EXPECT_FALSE(n1.contains(TRLocationManagerOldLocationKey));
    auto stored = storedLastKnownLocation();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->clLocation().coordinate(), (Coordinate2D{10, 20}));
    EXPECT_EQ(stored->placemark(), nullptr);

    fix(10.5, 20);
    const Notification& n2 = last_[TRLocationManagerDidUpdateUserLocationNotification];
    EXPECT_EQ(*n2.value<std::shared_ptr<TRLocation>>(TRLocationManagerOldLocationKey), first);
    EXPECT_NE(manager().lastKnownUserLocation(), first);

    // The selected device place is written again once its address is known.
    geocoding_.succeedLast(makePlacemark(10.5, 20, "Town", "Africa/Lagos"));
    stored = storedLastKnownLocation();
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->placemark(), nullptr);
    EXPECT_EQ(stored->placemark()->locality, "Town");
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Africa/Lagos");
}

TEST_F(TRLocationManagerTest, TrackingFollowsTheDevicePlace) {
    std::vector<bool> told;
    started();
    auto token = manager().observeTrackUserLocation([&](const PropertyChange<bool>& c) { told.push_back(c.newValue); });

    // Tracking is already on and no fix has arrived, so nothing is selected and no selection
    // notice is posted.
    manager().setTrackUserLocation(true); // before any fix: nothing to select
    EXPECT_EQ(manager().selectedLocation(), nullptr);
    EXPECT_EQ(count(TRLocationManagerDidUpdateSelectedLocationNotification), 0);

    fix(10, 20);
    auto device = manager().lastKnownUserLocation();
    EXPECT_EQ(manager().selectedLocation(), device);
    EXPECT_EQ(count(TRLocationManagerDidUpdateSelectedLocationNotification), 1);

    // Selecting the very device object keeps tracking on; an equal copy is a different object and
    // turns tracking off, after which new fixes leave the selection alone.
    manager().setSelectedLocation(device); // the very object: tracking stays on
    EXPECT_TRUE(manager().trackUserLocation());
    manager().setSelectedLocation(device->copy()); // a copy is another place
    EXPECT_FALSE(manager().trackUserLocation());
    auto chosen = manager().selectedLocation();
    fix(11, 20);
    EXPECT_EQ(manager().selectedLocation(), chosen);

    manager().setTrackUserLocation(true);
    EXPECT_EQ(manager().selectedLocation(), manager().lastKnownUserLocation());
    // With tracking back on, selecting null falls back to the device's place.
    manager().setSelectedLocation(nullptr);
    EXPECT_EQ(manager().selectedLocation(), manager().lastKnownUserLocation());
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

// The observer reads the default zone while the selection notice is delivered and still sees GMT,
// so the zone moves only after the notice is posted.
TEST_F(TRLocationManagerTest, SelectionMovesTheDefaultZoneAfterTheNotice) {
    manager();
    std::string zoneSeenByObserver;
    auto token =
        center_.addObserver(TRLocationManagerDidUpdateSelectedLocationNotification, [&](const Notification& n) {
            zoneSeenByObserver = TimeZone::defaultZone().identifier();
            EXPECT_NE(n.value<std::shared_ptr<TRLocation>>(TRLocationManagerNewLocationKey), nullptr);
        });
    auto tokyo = TRLocation::initWithPlacemark(makePlacemark(35.68, 139.69, "Tokyo", "Asia/Tokyo"));
    manager().setSelectedLocation(tokyo);
    EXPECT_EQ(zoneSeenByObserver, "GMT");
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Tokyo");
    EXPECT_FALSE(manager().trackUserLocation());

    // A place without a zone leaves the default as it is.
    manager().setSelectedLocation(TRLocation::initWithPlacemark(makePlacemark(0, 0, "Nowhere")));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Tokyo");
}

// failLast fails the lookup started by initWithCLLocation; selecting the failed place starts a new
// request and sets it pending again, and the zone moves only when that request succeeds.
TEST_F(TRLocationManagerTest, FailedPlaceIsLookedUpAgainWhenSelected) {
    manager();
    auto place = TRLocation::initWithCLLocation(Location(40.7, -74.0));
    geocoding_.failLast();
    ASSERT_EQ(place->placemarkStatus(), TRPlacemarkStatusFailed);
    const auto requests = geocoding_.count();

    manager().setSelectedLocation(place);
    EXPECT_EQ(geocoding_.count(), requests + 1);
    EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending);
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "GMT");
    geocoding_.succeedLast(makePlacemark(40.7, -74.0, "New York", "America/New_York"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "America/New_York");
}

// The answer for a place no longer selected marks that place found but leaves the zone set by the
// place selected after it.
TEST_F(TRLocationManagerTest, OnlyTheSelectedPlaceMovesTheZone) {
    manager();
    auto pending = TRLocation::initWithCLLocation(Location(40.7, -74.0));
    manager().setSelectedLocation(pending);
    manager().setSelectedLocation(TRLocation::initWithPlacemark(makePlacemark(35.68, 139.69, "Tokyo", "Asia/Tokyo")));
    geocoding_.succeedLast(makePlacemark(40.7, -74.0, "New York", "America/New_York"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Tokyo");
    EXPECT_EQ(pending->placemarkStatus(), TRPlacemarkStatusFound);
}

// A screen following the selection: a place still looked up is shown at once and its zone comes
// with its address; a place found already brings its zone with it; a late answer for a place no
// longer shown tells nothing.
TEST_F(TRLocationManagerTest, SelectedPlaceShowsAPendingPlaceThenItsZoneWhenFound) {
    manager().setSelectedLocation(TRLocation::initWithPlacemark(makePlacemark(51.5, -0.12, "London", "Europe/London")));
    std::vector<std::string> reports;
    SelectedPlace selected;
    selected.follow(manager(),
                    {[&](const std::shared_ptr<TRLocation>& p) { reports.push_back(p ? "place" : "none"); },
                     [&](const TimeZone& zone) { reports.push_back(zone.identifier()); }},
                    &center_);
    // follow adopts the current selection and its zone without calling either callback.
    EXPECT_TRUE(reports.empty()) << "the place shown at the start is taken without a report";
    ASSERT_TRUE(selected.timeZone());
    EXPECT_EQ(selected.timeZone()->identifier(), "Europe/London");

    auto pending = TRLocation::initWithCLLocation(Location(40.7, -74.0));
    EXPECT_FALSE(pending->addressTimeZone());
    manager().setSelectedLocation(pending);
    EXPECT_EQ(reports, std::vector<std::string>{"place"});
    EXPECT_EQ(selected.place(), pending);
    EXPECT_FALSE(selected.timeZone()) << "pending: no zone yet";
    geocoding_.succeedLast(makePlacemark(40.7, -74.0, "New York", "America/New_York"));
    EXPECT_EQ(reports, (std::vector<std::string>{"place", "America/New_York"}));
    EXPECT_EQ(pending->addressTimeZone()->identifier(), "America/New_York");

    // another zone, found already: both at once
    reports.clear();
    manager().setSelectedLocation(TRLocation::initWithPlacemark(makePlacemark(35.68, 139.69, "Tokyo", "Asia/Tokyo")));
    EXPECT_EQ(reports, (std::vector<std::string>{"place", "Asia/Tokyo"}));

    // a place whose lookup is overtaken by another selection: its late answer is not reported
    reports.clear();
    auto overtaken = TRLocation::initWithCLLocation(Location(-33.9, 151.2));
    manager().setSelectedLocation(overtaken);
    // Counts are used as request indexes: the request just made by selecting the overtaken place
    // is count minus one.
    const auto overtakenRequest = geocoding_.count() - 1;
    manager().setSelectedLocation(
        TRLocation::initWithPlacemark(makePlacemark(60.17, 24.94, "Helsinki", "Europe/Helsinki")));
    geocoding_.succeed(overtakenRequest, makePlacemark(-33.9, 151.2, "Sydney", "Australia/Sydney"));
    // The first "place" is for the overtaken place, the second for Helsinki, followed by its zone;
    // the late Sydney answer adds nothing.
    EXPECT_EQ(reports, (std::vector<std::string>{"place", "place", "Europe/Helsinki"}));

    // a failed lookup knows no zone
    auto failing = TRLocation::initWithCLLocation(Location(1.87, -157.4));
    geocoding_.failLast();
    EXPECT_FALSE(failing->addressTimeZone());
    // After reset no callback runs, whatever is selected.
    selected.reset();
    reports.clear();
    manager().setSelectedLocation(TRLocation::initWithPlacemark(makePlacemark(0, 0, "Nowhere", "UTC")));
    EXPECT_TRUE(reports.empty()) << "no reports once reset";
}

// A screen that shows the place's names hears of every change of its lookup (found or failed) and of
// its nickname, for the place shown only; zones come after the details of the same change.
TEST_F(TRLocationManagerTest, SelectedPlaceTellsOfAddressAndNicknameChangesOfThePlaceShown) {
    std::vector<std::string> reports;
    SelectedPlace selected;
    selected.follow(manager(),
                    {[&](const std::shared_ptr<TRLocation>&) { reports.push_back("place"); },
                     [&](const TimeZone& zone) { reports.push_back(zone.identifier()); }},
                    &center_);
    // The details callback reports the lookup state and nickname; "-" stands for no nickname.
    selected.setDetailsChanged([&](const std::shared_ptr<TRLocation>& p) {
        reports.push_back(std::string(p->placemarkStatus() == TRPlacemarkStatusPending ? "pending" : "details") + ":" +
                          p->nickname().value_or("-"));
    });
    auto pending = TRLocation::initWithCLLocation(Location(40.7, -74.0));
    manager().setSelectedLocation(pending);
    geocoding_.succeedLast(makePlacemark(40.7, -74.0, "New York", "America/New_York"));
    pending->setNickname("Office");
    // Order for the place shown: the selection, the details of the answer, then its zone from the
    // same answer, then the nickname change.
    EXPECT_EQ(reports, (std::vector<std::string>{"place", "details:-", "America/New_York", "details:Office"}));

    reports.clear();
    auto failing = TRLocation::initWithCLLocation(Location(1.87, -157.4));
    manager().setSelectedLocation(failing);
    geocoding_.failLast();
    pending->setNickname("Not shown any more");
    // The failed lookup is reported as a details change with no zone; the nickname change of a
    // place no longer shown is not reported.
    EXPECT_EQ(reports, (std::vector<std::string>{"place", "details:-"})) << "a failed lookup is told, without a zone";
}

} // namespace
} // namespace tarvo
