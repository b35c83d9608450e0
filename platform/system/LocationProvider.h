#pragma once
// The device position and compass.
//
// A LocationDevice stands for what the machine has: Qt Positioning's default source (GeoClue and
// the like), a recorded NMEA track, or a simulated device so the program always runs. One device
// serves the whole process; LocationProvider objects (one per client) start and stop it and hand
// its reports to their delegate. All reports arrive on the GUI thread.
#include "platform/core/Instant.h"
#include "platform/core/Location.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/PlatformError.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

enum class AuthorizationStatus : std::int32_t {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

// A compass report. Angles in degrees clockwise from north, 0 to 360.
struct Heading {
    double magneticHeading = 0.0;
    double trueHeading = -1.0;     // negative: no true heading (uncalibrated compass)
    double headingAccuracy = -1.0; // degrees of possible error; negative: invalid
    Instant timestamp;
    bool operator==(const Heading&) const = default;
};

inline constexpr double kDistanceFilterNone = -1.0;
inline constexpr double kLocationAccuracyBestForNavigation = -2.0;
inline constexpr double kLocationAccuracyBest = -1.0;
inline constexpr double kLocationAccuracyNearestTenMeters = 10.0;
inline constexpr double kLocationAccuracyHundredMeters = 100.0;
inline constexpr double kLocationAccuracyKilometer = 1000.0;
// Fixes closer than this to the last one are not reported by significant-change monitoring.
inline constexpr double kSignificantChangeDistanceMetres = 500.0;

// $TARVO_SIMULATED_LOCATION read strictly: "LAT,LON[,ALT]" in degrees (and metres), blanks allowed
// around each number, latitude within ±90 and longitude within ±180.
struct SimulatedLocationSetting {
    static constexpr const char* kVariable = "TARVO_SIMULATED_LOCATION";
    std::optional<Location> fix; // the place the variable names; none when unset, empty or refused
    std::string error;           // set but naming no place: one line naming the variable
};
SimulatedLocationSetting readSimulatedLocationSetting();

// The position and heading hardware of the machine, or a stand-in.
class LocationDevice {
public:
    virtual ~LocationDevice();

    // The process's device: the one installed with setShared, else, at first use,
    //   $TARVO_NMEA_FILE set   -> a recorded NMEA track replayed from that file;
    //   a Qt position source    -> the system's positioning (status follows its access reports);
    //   otherwise               -> a simulated device at $TARVO_SIMULATED_LOCATION ("lat,lon[,alt]",
    //                              default the Greenwich meridian at 51.4779, -0.0015), authorised;
    //                              a value naming no place is reported on stderr and not used
    //                              (the program itself refuses to start with one).
    // $TARVO_LOCATION_DEVICE=simulated forces the simulated device. A system source that fails
    // before its first fix for want of a positioning service (not for a refusal) hands over to the
    // simulated device; a refusal makes the status Denied.
    // Must first be called on the GUI thread.
    static std::shared_ptr<LocationDevice> shared();
    // Installs a device (tests install a FakeLocationDevice); nullptr goes back to automatic choice.
    static void setShared(std::shared_ptr<LocationDevice> device);
    // The automatic choice described above, made fresh.
    static std::shared_ptr<LocationDevice> makeDefault();

    // "system", "nmea", "simulated" or "fake".
    virtual std::string kind() const = 0;
    virtual AuthorizationStatus authorizationStatus() const = 0;
    virtual bool locationServicesEnabled() const = 0;
    virtual bool headingAvailable() const = 0;
    virtual bool significantLocationChangeMonitoringAvailable() const = 0;
    // Asks for permission; a change arrives as an authorisation report (maybe later).
    virtual void requestAuthorization(bool always) = 0;

    // Reference-counted start and stop of position and heading reports.
    void acquirePositionUpdates();
    void releasePositionUpdates();
    void acquireHeadingUpdates();
    void releaseHeadingUpdates();
    bool positionUpdatesRunning() const { return positionUsers_ > 0; }
    bool headingUpdatesRunning() const { return headingUsers_ > 0; }

    // Listeners of the device's reports (used by LocationProvider).
    struct Listener {
        std::function<void(const std::vector<Location>&)> locations;
        std::function<void(const Heading&)> heading;
        std::function<void(const PlatformError&)> error;
        std::function<void(AuthorizationStatus)> authorization;
    };
    [[nodiscard]] ObservationToken addListener(Listener listener);

protected:
    virtual void startPositionUpdates() = 0;
    virtual void stopPositionUpdates() = 0;
    virtual void startHeadingUpdates() = 0;
    virtual void stopHeadingUpdates() = 0;

    void reportLocations(const std::vector<Location>& locations);
    void reportHeading(const Heading& heading);
    void reportError(const PlatformError& error);
    void reportAuthorization(AuthorizationStatus status);

private:
    int positionUsers_ = 0;
    int headingUsers_ = 0;
    detail::ObserverList<Listener> listeners_;
};

// A device driven by tests: every property is settable and reports are delivered synchronously
// when the test calls deliver*. Records what was asked of it.
class FakeLocationDevice : public LocationDevice {
public:
    std::string kind() const override { return "fake"; }
    AuthorizationStatus authorizationStatus() const override { return status_; }
    bool locationServicesEnabled() const override { return servicesEnabled_; }
    bool headingAvailable() const override { return headingAvailable_; }
    bool significantLocationChangeMonitoringAvailable() const override { return significantChangeAvailable_; }
    void requestAuthorization(bool always) override;

    void setAuthorizationStatus(AuthorizationStatus status) { status_ = status; }
    void setLocationServicesEnabled(bool on) { servicesEnabled_ = on; }
    void setHeadingAvailable(bool on) { headingAvailable_ = on; }
    void setSignificantLocationChangeMonitoringAvailable(bool on) { significantChangeAvailable_ = on; }
    // When set, a request for authorisation changes the status to this and reports it.
    void setStatusGrantedOnRequest(std::optional<AuthorizationStatus> status) { grantOnRequest_ = status; }

    // Stores the status and reports it (even when unchanged, as a platform may).
    void deliverAuthorizationChange(AuthorizationStatus status);
    void deliverLocations(const std::vector<Location>& locations) { reportLocations(locations); }
    void deliverHeading(const Heading& heading) { reportHeading(heading); }
    void deliverError(const PlatformError& error) { reportError(error); }

    int whenInUseRequests = 0;
    int alwaysRequests = 0;
    int positionStarts = 0;
    int positionStops = 0;
    int headingStarts = 0;
    int headingStops = 0;

protected:
    void startPositionUpdates() override { ++positionStarts; }
    void stopPositionUpdates() override { ++positionStops; }
    void startHeadingUpdates() override { ++headingStarts; }
    void stopHeadingUpdates() override { ++headingStops; }

private:
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    bool servicesEnabled_ = true;
    bool headingAvailable_ = true;
    bool significantChangeAvailable_ = true;
    std::optional<AuthorizationStatus> grantOnRequest_;
};

class LocationProvider;

// Receives a provider's reports; every method has an empty default.
class LocationProviderDelegate {
public:
    virtual ~LocationProviderDelegate() = default;
    // A batch of fixes, the newest last.
    virtual void didUpdateLocations(LocationProvider&, const std::vector<Location>&) {}
    virtual void didUpdateHeading(LocationProvider&, const Heading&) {}
    virtual void didFailWithError(LocationProvider&, const PlatformError&) {}
    // Every authorisation report of the device; the status may equal the one seen before.
    virtual void didChangeAuthorizationStatus(LocationProvider&, AuthorizationStatus) {}
};

// One client's handle on the device position and heading.
class LocationProvider {
public:
    // Uses `device`, by default the process's shared device.
    explicit LocationProvider(std::shared_ptr<LocationDevice> device = nullptr);
    ~LocationProvider(); // stops whatever this provider started
    LocationProvider(const LocationProvider&) = delete;
    LocationProvider& operator=(const LocationProvider&) = delete;

    void setDelegate(LocationProviderDelegate* delegate); // not owned; nullptr for none
    LocationProviderDelegate* delegate() const;

    // Fixes closer than this (metres) to the last reported one are not reported.
    void setDistanceFilter(double metres);
    double distanceFilter() const;
    // Kept for callers; the desktop sources offer no accuracy or pausing control of their own.
    void setDesiredAccuracy(double metres);
    double desiredAccuracy() const;
    void setPausesLocationUpdatesAutomatically(bool pauses);
    bool pausesLocationUpdatesAutomatically() const;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    void startUpdatingHeading();
    void stopUpdatingHeading();
    // Reports only fixes kSignificantChangeDistanceMetres or more from the last reported one.
    void startMonitoringSignificantLocationChanges();
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    bool isUpdatingLocation() const;
    bool isUpdatingHeading() const;
    bool isMonitoringSignificantLocationChanges() const;
    // The latest fix / heading this provider reported.
    std::optional<Location> location() const;
    std::optional<Heading> heading() const;
    LocationDevice& device() const;

    // Class-level queries on the shared device.
    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();
    static bool headingAvailable();
    static bool significantLocationChangeMonitoringAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The compass on its own: Qt Sensors' compass where one exists, else a simulated compass that
// reports the heading set with setSimulatedHeading (true north, 0 degrees, until set).
class HeadingProvider {
public:
    // With `allowSimulated` false, a machine without a compass has no heading at all.
    explicit HeadingProvider(bool allowSimulated = true);
    ~HeadingProvider();
    HeadingProvider(const HeadingProvider&) = delete;
    HeadingProvider& operator=(const HeadingProvider&) = delete;

    bool headingAvailable() const;
    bool isSimulated() const;
    void setOnHeading(std::function<void(const Heading&)> handler);
    // Reports start arriving on the GUI thread (a simulated compass reports once at start and at
    // every setSimulatedHeading).
    void start();
    void stop();
    bool isRunning() const;
    // Sets the simulated compass's heading (degrees, taken modulo 360; non-finite ignored).
    void setSimulatedHeading(double trueHeadingDegrees);

    // Where simulated compasses read their heading, as a real compass follows the device it sits
    // in: `read` gives the heading (degrees from true north) and `watch` calls its argument after
    // every change of it, for as long as the answer is held. A simulated compass that starts while
    // a feed is set reports the feed's heading at once and at every change that turns it; an empty
    // feed leaves the heading to setSimulatedHeading.
    struct SimulatedFeed {
        std::function<double()> read;
        std::function<std::shared_ptr<void>(std::function<void()>)> watch;
    };
    static void setSimulatedFeed(SimulatedFeed feed);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
