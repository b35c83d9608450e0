// Temporary bodies; replaced one by one by the real implementations.
#include "platform/system/Geocoder.h"
#include "platform/system/KeyedArchive.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/AnalyticsSink.h"
#include "platform/system/Placemark.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/PropertyList.h"

namespace tarvo {

// The LocationDevice members below keep nothing and report nothing.
LocationDevice::~LocationDevice() = default;
// Returns null whatever setShared was given, because setShared stores nothing, so callers get no
// device.
std::shared_ptr<LocationDevice> LocationDevice::shared() { return nullptr; }
void LocationDevice::setShared(std::shared_ptr<LocationDevice>) {}
// makeDefault also gives null.
std::shared_ptr<LocationDevice> LocationDevice::makeDefault() { return nullptr; }
void LocationDevice::acquirePositionUpdates() {}
void LocationDevice::releasePositionUpdates() {}
void LocationDevice::acquireHeadingUpdates() {}
void LocationDevice::releaseHeadingUpdates() {}
// The token is default-constructed and the listener is not kept, so the report calls below reach
// no one.
ObservationToken LocationDevice::addListener(Listener) { return {}; }
void LocationDevice::reportLocations(const std::vector<Location>&) {}
void LocationDevice::reportHeading(const Heading&) {}
void LocationDevice::reportError(const PlatformError&) {}
void LocationDevice::reportAuthorization(AuthorizationStatus) {}
// Authorization requests and changes on the fake device are dropped and never reach
// reportAuthorization.
void FakeLocationDevice::requestAuthorization(bool) {}
void FakeLocationDevice::deliverAuthorizationChange(AuthorizationStatus) {}
// Impl holds only the device. The provider's setters below keep no state.
struct LocationProvider::Impl { std::shared_ptr<LocationDevice> d; };
LocationProvider::LocationProvider(std::shared_ptr<LocationDevice> d) : impl_(new Impl{d}) {}
LocationProvider::~LocationProvider() = default;
// The delegate is not stored, so delegate() returns null even right after a set.
void LocationProvider::setDelegate(LocationProviderDelegate*) {}
LocationProviderDelegate* LocationProvider::delegate() const { return nullptr; }
void LocationProvider::setDistanceFilter(double) {}
// The getters return fixed values whatever the setters were given: 0 for the filter and the
// accuracy, and no automatic pausing.
double LocationProvider::distanceFilter() const { return 0; }
void LocationProvider::setDesiredAccuracy(double) {}
double LocationProvider::desiredAccuracy() const { return 0; }
void LocationProvider::setPausesLocationUpdatesAutomatically(bool) {}
bool LocationProvider::pausesLocationUpdatesAutomatically() const { return false; }
// Start and stop requests are ignored, so the isUpdating and isMonitoring queries below stay
// false.
void LocationProvider::startUpdatingLocation() {}
void LocationProvider::stopUpdatingLocation() {}
void LocationProvider::startUpdatingHeading() {}
void LocationProvider::stopUpdatingHeading() {}
void LocationProvider::startMonitoringSignificantLocationChanges() {}
void LocationProvider::stopMonitoringSignificantLocationChanges() {}
void LocationProvider::requestWhenInUseAuthorization() {}
void LocationProvider::requestAlwaysAuthorization() {}
bool LocationProvider::isUpdatingLocation() const { return false; }
bool LocationProvider::isUpdatingHeading() const { return false; }
bool LocationProvider::isMonitoringSignificantLocationChanges() const { return false; }
// No reading is ever kept, so location and heading are always empty.
std::optional<Location> LocationProvider::location() const { return {}; }
std::optional<Heading> LocationProvider::heading() const { return {}; }
// Dereferences the stored device, so the provider must have been built with a non-null one.
// shared() and makeDefault() give null.
LocationDevice& LocationProvider::device() const { return *impl_->d; }
// The static queries report every service as unavailable and the authorization as not yet
// determined.
AuthorizationStatus LocationProvider::authorizationStatus() { return AuthorizationStatus::NotDetermined; }
bool LocationProvider::locationServicesEnabled() { return false; }
bool LocationProvider::headingAvailable() { return false; }
bool LocationProvider::significantLocationChangeMonitoringAvailable() { return false; }
struct HeadingProvider::Impl {};
// The simulation flag is dropped, so isSimulated stays false.
HeadingProvider::HeadingProvider(bool) {}
HeadingProvider::~HeadingProvider() = default;
bool HeadingProvider::headingAvailable() const { return false; }
bool HeadingProvider::isSimulated() const { return false; }
// The callback is dropped, and start, stop and setSimulatedHeading change nothing, so isRunning
// stays false.
void HeadingProvider::setOnHeading(std::function<void(const Heading&)>) {}
void HeadingProvider::start() {}
void HeadingProvider::stop() {}
bool HeadingProvider::isRunning() const { return false; }
void HeadingProvider::setSimulatedHeading(double) {}

} // namespace tarvo
