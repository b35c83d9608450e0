// Temporary bodies; replaced one by one by the real implementations.
#include "platform/system/Geocoder.h"
#include "platform/system/KeyedArchive.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/AnalyticsSink.h"
#include "platform/system/Placemark.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/PropertyList.h"

namespace tarvo {

std::optional<double> PropertyValue::asNumber() const { return std::nullopt; }
std::optional<bool> PropertyValue::asBool() const { return std::nullopt; }
std::optional<PropertyValue> parsePropertyList(const std::uint8_t*, std::size_t, std::string*, PropertyListLimits) { return std::nullopt; }
std::optional<PropertyValue> parsePropertyList(const PropertyData&, std::string*, PropertyListLimits) { return std::nullopt; }
std::optional<PropertyData> serializePropertyList(const PropertyValue&, PropertyListFormat, std::string*) { return std::nullopt; }

struct PreferenceStore::Impl { std::filesystem::path path; };
PreferenceStore& PreferenceStore::standard() { static PreferenceStore s("x"); return s; }
PreferenceStore& PreferenceStore::sharedGroup() { static PreferenceStore s("y"); return s; }
void PreferenceStore::resetSharedForTesting() {}
std::filesystem::path PreferenceStore::configDirectory() { return {}; }
PreferenceStore::PreferenceStore(std::filesystem::path file) : impl_(new Impl{file}) {}
PreferenceStore::~PreferenceStore() = default;
const std::filesystem::path& PreferenceStore::path() const { return impl_->path; }
void PreferenceStore::registerDefaults(const PropertyDictionary&) {}
std::optional<PropertyValue> PreferenceStore::objectForKey(const std::string&) const { return {}; }
bool PreferenceStore::boolForKey(const std::string&) const { return false; }
std::int64_t PreferenceStore::integerForKey(const std::string&) const { return 0; }
double PreferenceStore::doubleForKey(const std::string&) const { return 0; }
std::optional<std::string> PreferenceStore::stringForKey(const std::string&) const { return {}; }
std::optional<PropertyData> PreferenceStore::dataForKey(const std::string&) const { return {}; }
std::optional<PropertyArray> PreferenceStore::arrayForKey(const std::string&) const { return {}; }
std::optional<PropertyDictionary> PreferenceStore::dictionaryForKey(const std::string&) const { return {}; }
PropertyDictionary PreferenceStore::dictionaryRepresentation() const { return {}; }
void PreferenceStore::setObject(const std::string&, PropertyValue) {}
void PreferenceStore::setBool(const std::string&, bool) {}
void PreferenceStore::setInteger(const std::string&, std::int64_t) {}
void PreferenceStore::setDouble(const std::string&, double) {}
void PreferenceStore::setString(const std::string&, const std::string&) {}
void PreferenceStore::setData(const std::string&, const PropertyData&) {}
void PreferenceStore::removeObjectForKey(const std::string&) {}
std::vector<std::string> PreferenceStore::reload() { return {}; }
ObservationToken PreferenceStore::observeKey(const std::string&, std::function<void(const std::string&)>) { return {}; }
std::string PreferenceStore::lastError() const { return {}; }

std::vector<std::string> Codable::classHierarchyForCoder() const { return {classNameForCoder(), "NSObject"}; }
struct KeyedArchiver::Impl { bool secure; };
KeyedArchiver::KeyedArchiver(bool s) : impl_(new Impl{s}) {}
KeyedArchiver::~KeyedArchiver() = default;
bool KeyedArchiver::requiresSecureCoding() const { return impl_->secure; }
void KeyedArchiver::encodeBool(bool, const std::string&) {}
void KeyedArchiver::encodeInteger(std::int64_t, const std::string&) {}
void KeyedArchiver::encodeDouble(double, const std::string&) {}
void KeyedArchiver::encodeString(const std::optional<std::string>&, const std::string&) {}
void KeyedArchiver::encodeData(const std::optional<PropertyData>&, const std::string&) {}
void KeyedArchiver::encodeDate(const std::optional<Instant>&, const std::string&) {}
void KeyedArchiver::encodeValue(const std::optional<PropertyValue>&, const std::string&) {}
void KeyedArchiver::encodeLocation(const std::optional<Location>&, const std::string&) {}
void KeyedArchiver::encodeObject(const Codable*, const std::string&) {}
PropertyData KeyedArchiver::encodedData(PropertyListFormat) { return {}; }
std::optional<PropertyData> KeyedArchiver::archivedDataWithRootObject(const Codable&, bool, PlatformError*, PropertyListFormat) { return {}; }
struct KeyedUnarchiver::Impl { bool secure; std::optional<PlatformError> error; };
KeyedUnarchiver::KeyedUnarchiver(const PropertyData&, bool s) : impl_(new Impl{s, {}}) {}
KeyedUnarchiver::KeyedUnarchiver(const std::uint8_t*, std::size_t, bool s) : impl_(new Impl{s, {}}) {}
KeyedUnarchiver::~KeyedUnarchiver() = default;
bool KeyedUnarchiver::requiresSecureCoding() const { return impl_->secure; }
const std::optional<PlatformError>& KeyedUnarchiver::error() const { return impl_->error; }
void KeyedUnarchiver::failWithError(const std::string& m, int c) { impl_->error = PlatformError{kArchiveErrorDomain, c, m}; }
bool KeyedUnarchiver::containsValueForKey(const std::string&) const { return false; }
bool KeyedUnarchiver::decodeBool(const std::string&) { return false; }
std::int64_t KeyedUnarchiver::decodeInteger(const std::string&) { return 0; }
double KeyedUnarchiver::decodeDouble(const std::string&) { return 0; }
std::optional<std::string> KeyedUnarchiver::decodeString(const std::string&) { return {}; }
std::optional<PropertyData> KeyedUnarchiver::decodeData(const std::string&) { return {}; }
std::optional<Instant> KeyedUnarchiver::decodeDate(const std::string&) { return {}; }
std::optional<PropertyValue> KeyedUnarchiver::decodeValue(const std::string&) { return {}; }
std::optional<Location> KeyedUnarchiver::decodeLocation(const std::string&) { return {}; }
std::optional<std::uint64_t> KeyedUnarchiver::beginObject(const std::string&, const std::string&, const std::any**) { return {}; }
void KeyedUnarchiver::endObject(std::uint64_t, std::any) {}

bool Placemark::operator==(const Placemark&) const { return false; }
void Placemark::encodeWithCoder(KeyedArchiver&) const {}
std::shared_ptr<Placemark> Placemark::initWithCoder(KeyedUnarchiver&) { return nullptr; }

struct ReverseGeocoder::Impl {};
ReverseGeocoder::ReverseGeocoder() {}
ReverseGeocoder::~ReverseGeocoder() = default;
void ReverseGeocoder::reverseGeocodeLocation(const Location&, Completion) {}
void ReverseGeocoder::cancelGeocode() {}
bool ReverseGeocoder::isGeocoding() const { return false; }
std::vector<std::shared_ptr<Placemark>> ReverseGeocoder::placemarksForLocation(const Location&, std::optional<PlatformError>*) { return {}; }
struct PlaceSearchCompleter::Impl { std::string f; std::vector<PlaceSearchCompletion> r; };
PlaceSearchCompleter::PlaceSearchCompleter() : impl_(std::make_shared<Impl>()) {}
PlaceSearchCompleter::~PlaceSearchCompleter() = default;
void PlaceSearchCompleter::setOnResults(std::function<void(const std::vector<PlaceSearchCompletion>&)>) {}
void PlaceSearchCompleter::setOnError(std::function<void(const PlatformError&)>) {}
void PlaceSearchCompleter::setQueryFragment(const std::string&) {}
const std::string& PlaceSearchCompleter::queryFragment() const { return impl_->f; }
const std::vector<PlaceSearchCompletion>& PlaceSearchCompleter::results() const { return impl_->r; }
bool PlaceSearchCompleter::isSearching() const { return false; }
void PlaceSearchCompleter::cancel() {}
struct PlaceSearch::Impl {};
PlaceSearch::PlaceSearch(const PlaceSearchCompletion&) {}
PlaceSearch::PlaceSearch(const std::string&) {}
PlaceSearch::~PlaceSearch() = default;
void PlaceSearch::startWithCompletionHandler(Completion) {}
void PlaceSearch::cancel() {}
std::vector<std::shared_ptr<Placemark>> PlaceSearch::placemarksForQuery(const std::string&, int) { return {}; }

LocationDevice::~LocationDevice() = default;
std::shared_ptr<LocationDevice> LocationDevice::shared() { return nullptr; }
void LocationDevice::setShared(std::shared_ptr<LocationDevice>) {}
std::shared_ptr<LocationDevice> LocationDevice::makeDefault() { return nullptr; }
void LocationDevice::acquirePositionUpdates() {}
void LocationDevice::releasePositionUpdates() {}
void LocationDevice::acquireHeadingUpdates() {}
void LocationDevice::releaseHeadingUpdates() {}
ObservationToken LocationDevice::addListener(Listener) { return {}; }
void LocationDevice::reportLocations(const std::vector<Location>&) {}
void LocationDevice::reportHeading(const Heading&) {}
void LocationDevice::reportError(const PlatformError&) {}
void LocationDevice::reportAuthorization(AuthorizationStatus) {}
void FakeLocationDevice::requestAuthorization(bool) {}
void FakeLocationDevice::deliverAuthorizationChange(AuthorizationStatus) {}
struct LocationProvider::Impl { std::shared_ptr<LocationDevice> d; };
LocationProvider::LocationProvider(std::shared_ptr<LocationDevice> d) : impl_(new Impl{d}) {}
LocationProvider::~LocationProvider() = default;
void LocationProvider::setDelegate(LocationProviderDelegate*) {}
LocationProviderDelegate* LocationProvider::delegate() const { return nullptr; }
void LocationProvider::setDistanceFilter(double) {}
double LocationProvider::distanceFilter() const { return 0; }
void LocationProvider::setDesiredAccuracy(double) {}
double LocationProvider::desiredAccuracy() const { return 0; }
void LocationProvider::setPausesLocationUpdatesAutomatically(bool) {}
bool LocationProvider::pausesLocationUpdatesAutomatically() const { return false; }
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
std::optional<Location> LocationProvider::location() const { return {}; }
std::optional<Heading> LocationProvider::heading() const { return {}; }
LocationDevice& LocationProvider::device() const { return *impl_->d; }
AuthorizationStatus LocationProvider::authorizationStatus() { return AuthorizationStatus::NotDetermined; }
bool LocationProvider::locationServicesEnabled() { return false; }
bool LocationProvider::headingAvailable() { return false; }
bool LocationProvider::significantLocationChangeMonitoringAvailable() { return false; }
struct HeadingProvider::Impl {};
HeadingProvider::HeadingProvider(bool) {}
HeadingProvider::~HeadingProvider() = default;
bool HeadingProvider::headingAvailable() const { return false; }
bool HeadingProvider::isSimulated() const { return false; }
void HeadingProvider::setOnHeading(std::function<void(const Heading&)>) {}
void HeadingProvider::start() {}
void HeadingProvider::stop() {}
bool HeadingProvider::isRunning() const { return false; }
void HeadingProvider::setSimulatedHeading(double) {}

struct AnalyticsSink::Impl { std::filesystem::path p; };
AnalyticsSink& AnalyticsSink::shared() { static AnalyticsSink s("x"); return s; }
void AnalyticsSink::resetSharedForTesting() {}
std::filesystem::path AnalyticsSink::defaultLogPath() { return {}; }
AnalyticsSink::AnalyticsSink(std::filesystem::path p) : impl_(new Impl{p}) {}
AnalyticsSink::~AnalyticsSink() = default;
void AnalyticsSink::setEnabled(bool) {}
bool AnalyticsSink::isEnabled() const { return true; }
const std::filesystem::path& AnalyticsSink::logPath() const { return impl_->p; }
bool AnalyticsSink::logEvent(const std::string&, const Parameters&) { return false; }
bool AnalyticsSink::logEvent(const std::string&, const Parameters&, Instant) { return false; }
std::string AnalyticsSink::formatLine(const std::string&, const Parameters&, Instant) { return {}; }

} // namespace tarvo
