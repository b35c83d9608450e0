/*
 * Exercises LocationProvider against a FakeLocationDevice, and against the default devices that
 * environment variables select. Several providers share one device, which counts its starts and
 * stops. A provider stopped or destroyed gives up only the updates it started, and the device
 * stops only when no provider still needs them. Fixes pushed by the device reach a
 * RecordingDelegate only while updates are started and only past the distance thresholds. The
 * simulated and recorded-track devices deliver through the main-thread event queue, so those tests
 * pump processMainThreadEventsUntil before checking.
 */
#include "platform/system/LocationProvider.h"

#include "platform/system/MainThread.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarvo;
using tarvo::test::TempFolder;

namespace {

// Keeps every callback's argument in arrival order, so tests can check both counts and contents.
struct RecordingDelegate : LocationProviderDelegate {
    std::vector<std::vector<Location>> fixes;
    std::vector<Heading> headings;
    std::vector<PlatformError> errors;
    std::vector<AuthorizationStatus> statuses;
    bool onMainThread = true;
    // onMainThread is combined with &&, so a single delivery off the main thread leaves it false
    // even if every later one arrives on it.
    void didUpdateLocations(LocationProvider&, const std::vector<Location>& l) override {
        fixes.push_back(l);
        onMainThread = onMainThread && isMainThread();
    }
    void didUpdateHeading(LocationProvider&, const Heading& h) override { headings.push_back(h); }
    void didFailWithError(LocationProvider&, const PlatformError& e) override { errors.push_back(e); }
    void didChangeAuthorizationStatus(LocationProvider&, AuthorizationStatus s) override { statuses.push_back(s); }
};

// A fix `metres` north of (48, 2).
Location north(double metres) { return Location(48.0 + metres / 111195.0, 2.0); }

// Sets an environment variable for the lifetime of the object.
struct ScopedEnv {
    std::string name;
    // The destructor unsets the variable rather than restoring an earlier value. A variable set
    // before the test is therefore gone afterwards.
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

} // namespace

TEST(LocationProvider, ProvidersShareTheDeviceAndReleaseWhatTheyStarted) {
    auto device = std::make_shared<FakeLocationDevice>();
    {
        LocationProvider a(device), b(device);
        a.startUpdatingLocation();
        a.startUpdatingLocation();
        // Significant-change monitoring uses the same position stream a already started, so
        // positionStarts stays at 1.
        b.startMonitoringSignificantLocationChanges();
        a.startUpdatingHeading();
        EXPECT_EQ(device->positionStarts, 1);
        EXPECT_EQ(device->headingStarts, 1);
        // a gives up its two starts, but b still needs positions, so the device keeps running with
        // no stop counted.
        a.stopUpdatingLocation();
        EXPECT_EQ(device->positionStops, 0); // b still monitors
        EXPECT_TRUE(device->positionUpdatesRunning());
    } // b's destructor stops monitoring, a's stops the heading
    // One stop for the position stream, made once the last user, b, is destroyed.
    EXPECT_EQ(device->positionStops, 1);
    EXPECT_EQ(device->headingStops, 1);
    EXPECT_FALSE(device->positionUpdatesRunning());
}

TEST(LocationProvider, DistanceFilterAndSignificantChangeThresholds) {
    auto device = std::make_shared<FakeLocationDevice>();
    RecordingDelegate d;
    LocationProvider provider(device);
    provider.setDelegate(&d);
    // Nothing is started yet, so the fix is dropped and does not become the reference for the
    // filter.
    device->deliverLocations({north(0)});
    EXPECT_TRUE(d.fixes.empty()); // not started

    provider.setDistanceFilter(100);
    provider.startUpdatingLocation();
    // The first fix after starting has nothing to compare against and is reported.
    device->deliverLocations({north(0)});
    device->deliverLocations({north(60)});             // 60 m from the last reported: dropped
    // Distances are measured from the last reported fix, north(0): 90 m is dropped, 240 m passes.
    // Only passing fixes go into the delivered batch, hence a batch of size 1.
    device->deliverLocations({north(90), north(240)}); // only the second passes (240 m)
    device->deliverLocations({Location(NAN, 2.0)});    // invalid fixes never pass
    ASSERT_EQ(d.fixes.size(), 2u);
    EXPECT_EQ(d.fixes[1].size(), 1u);
    EXPECT_EQ(d.fixes[1][0], north(240));
    // location() answers with the last reported fix, not the last fix the device delivered.
    EXPECT_EQ(provider.location(), north(240));

    provider.stopUpdatingLocation();
    // The reference stays north(240). north(600) is 360 m away and is dropped, while north(760) is
    // 520 m away and is reported. The significant-change threshold therefore lies between 360 and
    // 520 m.
    provider.startMonitoringSignificantLocationChanges();
    device->deliverLocations({north(600)}); // 360 m: under the significant distance
    device->deliverLocations({north(760)}); // 520 m
    ASSERT_EQ(d.fixes.size(), 3u);
    EXPECT_EQ(d.fixes[2][0], north(760));
}

TEST(LocationProvider, HeadingsErrorsAndAuthorisationReachTheDelegate) {
    auto device = std::make_shared<FakeLocationDevice>();
    RecordingDelegate d;
    LocationProvider provider(device);
    provider.setDelegate(&d);
    const Heading h{10.0, -1.0, -1.0, Instant(5)};
    const PlatformError e{kLocationErrorDomain, LocationErrorLocationUnknown, "x"};
    // Delivered before anything is started, so both the heading and the error are dropped.
    device->deliverHeading(h);
    device->deliverError(e);
    EXPECT_TRUE(d.headings.empty());
    EXPECT_TRUE(d.errors.empty());
    provider.startUpdatingHeading();
    device->deliverHeading(h);
    device->deliverError(e);
    ASSERT_EQ(d.headings.size(), 1u);
    // A negative trueHeading reaches the delegate unchanged.
    EXPECT_LT(d.headings[0].trueHeading, 0.0);
    EXPECT_EQ(d.errors.size(), 1u);

    // The request is answered with AuthorizedWhenInUse. Delivering the same status again is still
    // forwarded, so the delegate records two identical entries: repeats are not filtered.
    device->setStatusGrantedOnRequest(AuthorizationStatus::AuthorizedWhenInUse);
    provider.requestWhenInUseAuthorization();
    device->deliverAuthorizationChange(AuthorizationStatus::AuthorizedWhenInUse); // same status again
    EXPECT_EQ(device->whenInUseRequests, 1);
    EXPECT_EQ(d.statuses, (std::vector<AuthorizationStatus>{AuthorizationStatus::AuthorizedWhenInUse,
                                                            AuthorizationStatus::AuthorizedWhenInUse}));

    // The static queries read the shared device. It is reset to nullptr at the end so later tests
    // do not see this fake.
    LocationDevice::setShared(device);
    device->setLocationServicesEnabled(false);
    device->setHeadingAvailable(false);
    EXPECT_EQ(LocationProvider::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_FALSE(LocationProvider::locationServicesEnabled());
    EXPECT_FALSE(LocationProvider::headingAvailable());
    LocationDevice::setShared(nullptr);
}

TEST(LocationProvider, SimulatedDeviceIsAuthorisedAndDeliversItsFixLater) {
    ScopedEnv forced("TARVO_LOCATION_DEVICE", "simulated");
    struct Case {
        const char* setting;
        double latitude, longitude;
    };
    // A value that names no place is told on stderr (naming the variable) and the default stands.
    for (const Case& c : {Case{"-33.8688, 151.2093, 20", -33.8688, 151.2093}, Case{"95,0", 51.4779, -0.0015},
                          Case{"garbage", 51.4779, -0.0015}, Case{"12a,3", 51.4779, -0.0015}}) {
        ScopedEnv at("TARVO_SIMULATED_LOCATION", c.setting);
        const SimulatedLocationSetting setting = readSimulatedLocationSetting();
        // A setting yields either a fix or an error, never both and never neither.
        EXPECT_EQ(setting.fix.has_value(), setting.error.empty()) << c.setting;
        if (!setting.error.empty()) {
            EXPECT_NE(setting.error.find("TARVO_SIMULATED_LOCATION=\"" + std::string(c.setting) + "\""),
                      std::string::npos);
        }
        // makeDefault reports a bad setting on stderr, so the captured text is non-empty exactly
        // when the parsed setting carried an error.
        testing::internal::CaptureStderr();
        auto device = LocationDevice::makeDefault();
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), setting.error.empty()) << c.setting;
        EXPECT_EQ(device->kind(), "simulated");
        EXPECT_EQ(device->authorizationStatus(), AuthorizationStatus::AuthorizedAlways);
        EXPECT_TRUE(device->locationServicesEnabled());
        EXPECT_TRUE(device->headingAvailable());
        RecordingDelegate d;
        LocationProvider provider(device);
        provider.setDelegate(&d);
        provider.startUpdatingLocation();
        provider.startUpdatingHeading();
        // Starting delivers nothing inside the call. Fixes arrive only once the main thread
        // processes its events.
        EXPECT_TRUE(d.fixes.empty());
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return !d.fixes.empty() && !d.headings.empty(); }));
        EXPECT_TRUE(d.onMainThread);
        EXPECT_DOUBLE_EQ(d.fixes[0].back().latitude(), c.latitude) << c.setting;
        EXPECT_DOUBLE_EQ(d.fixes[0].back().longitude(), c.longitude) << c.setting;
        EXPECT_GE(d.headings[0].trueHeading, 0.0);
    }
}

TEST(LocationProvider, RecordedNmeaTrackIsReplayed) {
    TempFolder dir;
    const auto track = dir / "track.nmea";
    TempFolder::write(track, "$GPRMC,120000.00,A,4851.180,N,00221.120,E,0.0,0.0,010524,,,A*5C\r\n"
                             "$GPGGA,120000.00,4851.180,N,00221.120,E,1,08,0.9,35.0,M,46.9,M,,*50\r\n"
                             "$GPRMC,120001.00,A,4851.200,N,00221.150,E,0.0,0.0,010524,,,A*51\r\n");
    ScopedEnv file("TARVO_NMEA_FILE", track.string());
    // With TARVO_NMEA_FILE naming a readable track, makeDefault picks the replaying device instead
    // of the simulated one.
    auto device = LocationDevice::makeDefault();
    EXPECT_EQ(device->kind(), "nmea");
    EXPECT_EQ(device->authorizationStatus(), AuthorizationStatus::AuthorizedAlways);
    RecordingDelegate d;
    LocationProvider provider(device);
    provider.setDelegate(&d);
    provider.startUpdatingLocation();
    // Allows up to 10000 for the replay, more than the default wait used elsewhere.
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !d.fixes.empty(); }, 10000));
    EXPECT_NEAR(d.fixes[0].back().latitude(), 48.853, 1e-3);
    EXPECT_NEAR(d.fixes[0].back().longitude(), 2.352, 1e-3);

    // This ScopedEnv overwrites the track's variable. A file that does not exist makes makeDefault
    // fall back to the simulated device.
    ScopedEnv missing("TARVO_NMEA_FILE", (dir / "missing.nmea").string());
    EXPECT_EQ(LocationDevice::makeDefault()->kind(), "simulated");
}

TEST(HeadingProvider, SimulatedCompassReportsTheHeadingSet) {
    HeadingProvider compass;
    if (!compass.isSimulated())
        GTEST_SKIP() << "this machine has a compass";
    std::vector<Heading> seen;
    compass.setOnHeading([&](const Heading& h) { seen.push_back(h); });
    // 370 is reported as 10, and the NaN that follows is ignored, so the first reading still shows
    // 10.
    compass.setSimulatedHeading(370.0);
    compass.setSimulatedHeading(NAN); // ignored
    compass.start();
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !seen.empty(); }));
    EXPECT_DOUBLE_EQ(seen[0].trueHeading, 10.0);
    // -90 is reported as 270, in both the true and the magnetic field checked here.
    compass.setSimulatedHeading(-90.0);
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_DOUBLE_EQ(seen[1].magneticHeading, 270.0);
    compass.stop();
    compass.setSimulatedHeading(5.0);
    // Pumps for 30 with a condition that never holds, giving a stopped compass time to deliver.
    // Nothing arrives, so stop holds.
    processMainThreadEventsUntil([] { return false; }, 30);
    EXPECT_EQ(seen.size(), 2u);
    // A HeadingProvider constructed with false reports no heading available.
    EXPECT_FALSE(HeadingProvider(false).headingAvailable());
}
