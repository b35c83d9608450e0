/*
 * Supplies positions and compass headings to LocationProvider objects through one process-wide
 * LocationDevice. makeDefault picks the device: an NMEA track named by TARVO_NMEA_FILE, else Qt
 * Positioning's default source (a GeoClue one only when that service is reachable), else a
 * simulated fix; TARVO_LOCATION_DEVICE=simulated or a missing Qt application forces the simulated
 * one. A device counts acquire and release calls, starts or stops its source only on the first
 * acquire and the last release, and passes every report to all of its listeners. Each
 * LocationProvider listens to its device, holds position updates while updating or monitoring, and
 * filters fixes by distance before they reach its delegate. HeadingProvider reads a QCompass when
 * one connects, else a simulated heading that is delivered on the main thread.
 */
#include "platform/system/LocationProvider.h"
#include "platform/motion/IndustrialIo.h"

#include "platform/system/MainThread.h"

#include <QCompass>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QObject>
#include <QPointer>
#include <QSensor>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace tarvo {

namespace {

// fmod keeps the sign of d, so -90 becomes 270 and 725 becomes 5; NaN stays NaN and an infinity
// becomes NaN, which callers test with isfinite.
double normalizedDegrees(double d) {
    double r = std::fmod(d, 360.0);
    if (r < 0)
        r += 360.0;
    return r;
}

// Altitude is used only for a 3D coordinate, else 0. A missing horizontal accuracy reads as 0 and
// a missing vertical one as -1, and non-finite values get the same defaults. The timestamp turns
// milliseconds into seconds (1500 ms gives 1.5); an invalid timestamp is replaced by the current
// time.
Location locationFromQt(const QGeoPositionInfo& info) {
    const QGeoCoordinate c = info.coordinate();
    const double altitude = c.type() == QGeoCoordinate::Coordinate3D ? c.altitude() : 0.0;
    const double hacc = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                            ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
                            : 0.0;
    const double vacc =
        c.type() == QGeoCoordinate::Coordinate3D && info.hasAttribute(QGeoPositionInfo::VerticalAccuracy)
            ? info.attribute(QGeoPositionInfo::VerticalAccuracy)
            : -1.0;
    const Instant when =
        info.timestamp().isValid() ? Instant(info.timestamp().toMSecsSinceEpoch() / 1000.0) : Instant::now();
    return Location({c.latitude(), c.longitude()}, std::isfinite(altitude) ? altitude : 0.0,
                    std::isfinite(hacc) ? hacc : 0.0, std::isfinite(vacc) ? vacc : -1.0, when);
}

// One number of a "lat,lon[,alt]" text: the whole piece, blanks around it allowed, finite.
std::optional<double> strictNumber(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
        piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
        piece.remove_suffix(1);
    // One leading '+' is removed here because from_chars does not accept it; "++1" still has a '+'
    // left and is refused by the next test.
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty() || piece.front() == '+')
        return std::nullopt;
    double value = NAN;
    // The parse must consume the whole piece, so "12abc" fails where it stops at 'a'. "1e999"
    // fails with an out-of-range error, and "nan" or "inf" parse but are then refused as not
    // finite.
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------------------------

class SimulatedLocationDevice : public LocationDevice {
public:
    // The compass is built with simulation allowed, so this device has a heading even on a machine
    // without a compass sensor.
    explicit SimulatedLocationDevice(Location fix) : fix_(fix), compass_(true) {
        compass_.setOnHeading([this](const Heading& h) { reportHeading(h); });
    }
    std::string kind() const override { return "simulated"; }
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::AuthorizedAlways; }
    bool locationServicesEnabled() const override { return true; }
    bool headingAvailable() const override { return compass_.headingAvailable(); }
    bool significantLocationChangeMonitoringAvailable() const override { return true; }
    void requestAuthorization(bool) override {}

protected:
    // The fix is delivered later on the main thread, not during the start call. The weak pointer
    // to alive_ drops the task when the device is destroyed first, and the running test drops it
    // when updates were stopped meanwhile, which is why stopPositionUpdates has nothing to do.
    void startPositionUpdates() override {
        // One fix shortly after the start, stamped with the time it is delivered.
        std::weak_ptr<bool> alive = alive_;
        runOnMainThread([this, alive] {
            if (alive.expired() || !positionUpdatesRunning())
                return;
            Location fix(fix_.coordinate(), fix_.altitude(), fix_.horizontalAccuracy(), fix_.verticalAccuracy(),
                         Instant::now());
            reportLocations({fix});
        });
    }
    void stopPositionUpdates() override {}
    void startHeadingUpdates() override { compass_.start(); }
    void stopHeadingUpdates() override { compass_.stop(); }

private:
    Location fix_;
    HeadingProvider compass_;
    // Exists only to expire when the device is destroyed, which the weak copies held by queued
    // tasks test.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A well-formed setting wins. A malformed one prints its message to stderr, and the built-in fix
// is used with 46 m of altitude and 5 m accuracies, stamped now.
Location defaultSimulatedFix() {
    const SimulatedLocationSetting setting = readSimulatedLocationSetting();
    if (setting.fix)
        return *setting.fix;
    if (!setting.error.empty())
        std::fprintf(stderr, "%s\n", setting.error.c_str());
    return Location({51.4779, -0.0015}, 46.0, 5.0, 5.0, Instant::now());
}

// Qt Positioning's source (the system's, or an NMEA track), with the compass beside it.
class SystemLocationDevice : public LocationDevice {
public:
    // Parenting the source to context_ makes the device own it, and using context_ as the receiver
    // ends both connections when the device goes. source_ is a QPointer, so it reads as null if
    // the source is deleted by other means.
    SystemLocationDevice(QGeoPositionInfoSource* source, std::string kind, AuthorizationStatus initialStatus)
        : kind_(std::move(kind)), status_(initialStatus), compass_(true) {
        source_ = source;
        source_->setParent(&context_);
        QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, &context_,
                         [this](const QGeoPositionInfo& info) {
                             // gotFix_ is set before the fallback test, and once a fallback exists
                             // fixes from the system source are dropped, so listeners get only the
                             // simulated stream.
                             if (!info.isValid())
                                 return;
                             gotFix_ = true;
                             if (fallback_)
                                 return;
                             reportLocations({locationFromQt(info)});
                         });
        QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, &context_,
                         [this](QGeoPositionInfoSource::Error error) { onError(error); });
        compass_.setOnHeading([this](const Heading& h) { reportHeading(h); });
    }
    ~SystemLocationDevice() override {
        if (source_)
            source_->stopUpdates();
    }

    // After falling back, the kind, authorization status and services flag all describe the
    // simulated device.
    std::string kind() const override { return fallback_ ? "simulated" : kind_; }
    AuthorizationStatus authorizationStatus() const override {
        return fallback_ ? fallback_->authorizationStatus() : status_;
    }
    bool locationServicesEnabled() const override { return fallback_ ? true : servicesEnabled_; }
    bool headingAvailable() const override { return compass_.headingAvailable(); }
    bool significantLocationChangeMonitoringAvailable() const override { return true; }

    // Does nothing under a fallback, when Denied or Restricted, or when the wanted level is
    // already held or Always is held. From WhenInUse, requesting Always raises the status;
    // requesting WhenInUse while Always is held keeps Always. The change is reported later on the
    // main thread, guarded by alive_.
    void requestAuthorization(bool always) override {
        if (fallback_ || status_ == AuthorizationStatus::Denied || status_ == AuthorizationStatus::Restricted)
            return;
        const AuthorizationStatus wanted =
            always ? AuthorizationStatus::AuthorizedAlways : AuthorizationStatus::AuthorizedWhenInUse;
        if (status_ == wanted || status_ == AuthorizationStatus::AuthorizedAlways)
            return;
        // No prompt of our own on the desktop: the positioning service asks the user itself and
        // refuses with an access error, which turns the status to Denied.
        status_ = wanted;
        std::weak_ptr<bool> alive = alive_;
        runOnMainThread([this, alive, wanted] {
            if (!alive.expired())
                reportAuthorization(wanted);
        });
    }

protected:
    // Under a fallback, start and stop become an acquire and a release on the fallback device,
    // which keeps its own count.
    void startPositionUpdates() override {
        if (fallback_)
            return fallbackDevice().acquirePositionUpdates();
        source_->startUpdates();
    }
    void stopPositionUpdates() override {
        if (fallback_)
            return fallbackDevice().releasePositionUpdates();
        source_->stopUpdates();
    }
    void startHeadingUpdates() override { compass_.start(); }
    void stopHeadingUpdates() override { compass_.stop(); }

private:
    LocationDevice& fallbackDevice() { return *fallback_; }

    void onError(QGeoPositionInfoSource::Error error) {
        switch (error) {
        // Denied is reported only when the status changes, but the error is reported on every
        // access error.
        case QGeoPositionInfoSource::AccessError:
            if (status_ != AuthorizationStatus::Denied) {
                status_ = AuthorizationStatus::Denied;
                reportAuthorization(status_);
            }
            reportError(
                PlatformError{kLocationErrorDomain, LocationErrorDenied, "Access to the position was refused."});
            return;
        case QGeoPositionInfoSource::ClosedError:
        case QGeoPositionInfoSource::UnknownSourceError:
            // Closed or unknown-source failures before any fix mean there is no working service,
            // so a simulated device takes over. Its listener forwards only locations and errors.
            // It is acquired at once only if updates are running now; later starts reach it
            // through startPositionUpdates. Authorization is reported unless AuthorizedAlways was
            // already held.
            if (!gotFix_ && !fallback_) {
                // No positioning service on this machine: carry on with the simulated device.
                qWarning("tarvo: the system position source failed (%d); using a simulated position", int(error));
                fallback_ = std::make_shared<SimulatedLocationDevice>(defaultSimulatedFix());
                fallbackListener_ = fallback_->addListener(
                    Listener{[this](const std::vector<Location>& l) { reportLocations(l); }, nullptr,
                             [this](const PlatformError& e) { reportError(e); }, nullptr});
                source_->stopUpdates();
                if (positionUpdatesRunning())
                    fallback_->acquirePositionUpdates();
                if (status_ != AuthorizationStatus::AuthorizedAlways)
                    reportAuthorization(fallback_->authorizationStatus());
                return;
            }
            // After a fix, or once a fallback exists, the failure is only reported; a closed
            // source also marks location services as disabled.
            if (error == QGeoPositionInfoSource::ClosedError) {
                servicesEnabled_ = false;
                reportError(
                    PlatformError{kLocationErrorDomain, LocationErrorSourceClosed, "The position source closed."});
            } else {
                reportError(
                    PlatformError{kLocationErrorDomain, LocationErrorLocationUnknown, "The position is not known."});
            }
            return;
        case QGeoPositionInfoSource::UpdateTimeoutError:
            reportError(
                PlatformError{kLocationErrorDomain, LocationErrorLocationUnknown, "No position could be had in time."});
            return;
        case QGeoPositionInfoSource::NoError:
            return;
        }
    }

    // Declared first, so it is destroyed last: the source, its child, is deleted after the
    // fallback, its token and the compass are gone.
    QObject context_;
    QPointer<QGeoPositionInfoSource> source_;
    std::string kind_;
    AuthorizationStatus status_;
    bool servicesEnabled_ = true;
    bool gotFix_ = false;
    HeadingProvider compass_;
    std::shared_ptr<LocationDevice> fallback_;
    ObservationToken fallbackListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The GeoClue source of Qt Positioning needs the GeoClue service on the system bus; without it
// the source stays silent forever instead of failing.
bool geoclueReachable() {
    // True when GeoClue is registered on the system bus now, or when the bus can start it on
    // demand; a failed reply counts as unreachable.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface)
        return false;
    const QString service = QStringLiteral("org.freedesktop.GeoClue2");
    if (iface->isServiceRegistered(service).value())
        return true;
    const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

// Function-local statics, built on first use; the slot holds the device that shared() hands out
// and is read or replaced only under this mutex.
std::mutex& deviceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<LocationDevice>& deviceSlot() {
    static std::shared_ptr<LocationDevice> d;
    return d;
}

} // namespace

// Splits the value at commas and requires every piece to parse, two or three numbers, and a
// coordinate that Coordinate2D::isValid accepts. "51.5, -0.1,20" gives a fix with 20 m of
// altitude; "51.5,,0" and "1,2," fail on an empty piece. The fix has 5 m accuracies, 0 altitude
// when none is given, and is stamped now.
SimulatedLocationSetting readSimulatedLocationSetting() {
    SimulatedLocationSetting setting;
    const char* raw = std::getenv(SimulatedLocationSetting::kVariable);
    if (!raw || !*raw)
        return setting; // empty counts as unset, as for the other variables
    const std::string_view text(raw);
    std::vector<double> numbers;
    bool readable = true;
    // The loop ends at the first piece that fails or after the piece following the last comma.
    for (std::size_t from = 0; readable;) {
        const std::size_t comma = text.find(',', from);
        const auto number = strictNumber(text.substr(from, comma == std::string_view::npos ? text.npos : comma - from));
        readable = number.has_value();
        if (number)
            numbers.push_back(*number);
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    const bool counted = numbers.size() == 2 || numbers.size() == 3;
    if (readable && counted && Coordinate2D{numbers[0], numbers[1]}.isValid()) {
        setting.fix =
            Location({numbers[0], numbers[1]}, numbers.size() == 3 ? numbers[2] : 0.0, 5.0, 5.0, Instant::now());
        return setting;
    }
    // The echoed text is cut to 80 bytes, with "..." when it was longer, and control characters
    // are shown as '?' so the message stays on one line.
    std::string shown(text.substr(0, 80));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    setting.error = std::string("tarvo: ") + SimulatedLocationSetting::kVariable + "=\"" + shown +
                    (text.size() > 80 ? "...\"" : "\"") +
                    " names no place: give LAT,LON[,ALT] in degrees (latitude -90 to 90, longitude -180 to 180), "
                    "e.g. 51.4779,-0.0015";
    return setting;
}

// ---------------------------------------------------------------------------------------------
// LocationDevice

LocationDevice::~LocationDevice() = default;

// Built lazily on the first call; after setShared(nullptr) the next call builds a new default.
// Providers made earlier keep the device they were given, since each holds its own shared_ptr.
std::shared_ptr<LocationDevice> LocationDevice::shared() {
    std::lock_guard lock(deviceMutex());
    if (!deviceSlot())
        deviceSlot() = makeDefault();
    return deviceSlot();
}

void LocationDevice::setShared(std::shared_ptr<LocationDevice> device) {
    std::lock_guard lock(deviceMutex());
    deviceSlot() = std::move(device);
}

std::shared_ptr<LocationDevice> LocationDevice::makeDefault() {
    const char* forced = std::getenv("TARVO_LOCATION_DEVICE");
    const bool simulatedOnly = forced && std::string(forced) == "simulated";
    if (!simulatedOnly && QCoreApplication::instance()) {
        if (const char* nmea = std::getenv("TARVO_NMEA_FILE"); nmea && *nmea) {
            // The file is parented to the source before being released, so the source deletes it.
            // When it cannot be opened, the unique_ptr deletes it and the simulated device is
            // used; the system source is not tried in that case.
            auto file = std::make_unique<QFile>(QString::fromLocal8Bit(nmea));
            if (file->open(QIODevice::ReadOnly)) {
                auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
                file->setParent(source);
                source->setDevice(file.release());
                return std::make_shared<SystemLocationDevice>(source, "nmea", AuthorizationStatus::AuthorizedAlways);
            }
            qWarning("tarvo: the NMEA track %s cannot be read; using a simulated position", nmea);
        } else if (QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr)) {
            // A source other than geoclue2 is used as it is; a geoclue2 one only when the service
            // can be reached, else it is deleted and the simulated device is used.
            if (source->sourceName() != QLatin1String("geoclue2") || geoclueReachable())
                return std::make_shared<SystemLocationDevice>(source, "system", AuthorizationStatus::NotDetermined);
            delete source;
        }
    }
    return std::make_shared<SimulatedLocationDevice>(defaultSimulatedFix());
}

// Only the change from 0 to 1 user starts updates; further acquires only count.
void LocationDevice::acquirePositionUpdates() {
    if (positionUsers_++ == 0)
        startPositionUpdates();
}

// A release with no users is ignored, so unbalanced releases cannot take the count below zero or
// stop updates twice.
void LocationDevice::releasePositionUpdates() {
    if (positionUsers_ > 0 && --positionUsers_ == 0)
        stopPositionUpdates();
}

void LocationDevice::acquireHeadingUpdates() {
    if (headingUsers_++ == 0)
        startHeadingUpdates();
}

void LocationDevice::releaseHeadingUpdates() {
    if (headingUsers_ > 0 && --headingUsers_ == 0)
        stopHeadingUpdates();
}

ObservationToken LocationDevice::addListener(Listener listener) { return listeners_.add(std::move(listener)); }

// An empty batch reaches no listener.
void LocationDevice::reportLocations(const std::vector<Location>& locations) {
    if (locations.empty())
        return;
    listeners_.forEach([&](const Listener& l) {
        if (l.locations)
            l.locations(locations);
    });
}

void LocationDevice::reportHeading(const Heading& heading) {
    listeners_.forEach([&](const Listener& l) {
        if (l.heading)
            l.heading(heading);
    });
}

void LocationDevice::reportError(const PlatformError& error) {
    listeners_.forEach([&](const Listener& l) {
        if (l.error)
            l.error(error);
    });
}

void LocationDevice::reportAuthorization(AuthorizationStatus status) {
    listeners_.forEach([&](const Listener& l) {
        if (l.authorization)
            l.authorization(status);
    });
}

// Counts each request by kind, then grants the configured status, if any, through the same path a
// real change takes.
void FakeLocationDevice::requestAuthorization(bool always) {
    ++(always ? alwaysRequests : whenInUseRequests);
    if (grantOnRequest_)
        deliverAuthorizationChange(*grantOnRequest_);
}

void FakeLocationDevice::deliverAuthorizationChange(AuthorizationStatus status) {
    status_ = status;
    reportAuthorization(status);
}

// ---------------------------------------------------------------------------------------------
// LocationProvider

struct LocationProvider::Impl {
    LocationProvider* owner = nullptr;
    std::shared_ptr<LocationDevice> device;
    LocationProviderDelegate* delegate = nullptr;
    double distanceFilter = kDistanceFilterNone;
    double desiredAccuracy = kLocationAccuracyBest;
    bool pauses = true;
    bool updating = false;
    bool monitoring = false;
    bool headingOn = false;
    // Whether this provider holds one acquire on the device, so repeated start calls take it only
    // once.
    bool positionHeld = false;
    std::optional<Location> lastReported;
    std::optional<Heading> lastHeading;
    ObservationToken listener;

    // Acts only when the wanted state differs from the held one, keeping exactly one acquire per
    // provider while it updates or monitors.
    void updatePositionHold() {
        const bool want = updating || monitoring;
        if (want == positionHeld)
            return;
        positionHeld = want;
        if (want)
            device->acquirePositionUpdates();
        else
            device->releasePositionUpdates();
    }

    // While updating, the distance filter applies; when only monitoring, the significant-change
    // distance applies, or the filter when that is larger. Each fix is compared with the last fix
    // passed in this batch, or with the last one reported. With a 10 m filter, fixes 4 m and then
    // 12 m from the last reported one: the first is dropped and the second passes. A filter of
    // zero or below passes every fix with a valid coordinate.
    void onLocations(const std::vector<Location>& locations) {
        if (!updating && !monitoring)
            return;
        double filter = updating ? distanceFilter : kSignificantChangeDistanceMetres;
        if (!updating && distanceFilter > filter)
            filter = distanceFilter;
        std::vector<Location> passing;
        for (const auto& fix : locations) {
            if (!fix.coordinate().isValid())
                continue;
            const Location* previous = !passing.empty() ? &passing.back() : (lastReported ? &*lastReported : nullptr);
            if (previous && filter > 0 && fix.distanceFromLocation(*previous) < filter)
                continue;
            passing.push_back(fix);
        }
        if (passing.empty())
            return;
        lastReported = passing.back();
        if (delegate)
            delegate->didUpdateLocations(*owner, passing);
    }

    // Headings are stored and passed on only while this provider has heading updates on.
    void onHeading(const Heading& heading) {
        if (!headingOn)
            return;
        lastHeading = heading;
        if (delegate)
            delegate->didUpdateHeading(*owner, heading);
    }

    // Errors are dropped while nothing is running; authorization changes always reach the
    // delegate.
    void onError(const PlatformError& error) {
        if (!updating && !monitoring && !headingOn)
            return;
        if (delegate)
            delegate->didFailWithError(*owner, error);
    }

    void onAuthorization(AuthorizationStatus status) {
        if (delegate)
            delegate->didChangeAuthorizationStatus(*owner, status);
    }
};

// A null device means the shared one. The lambdas hold the heap Impl, whose address stays fixed
// for the provider's life, and the listener token is kept in that Impl.
LocationProvider::LocationProvider(std::shared_ptr<LocationDevice> device) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->device = device ? std::move(device) : LocationDevice::shared();
    Impl* impl = impl_.get();
    impl_->listener = impl_->device->addListener(LocationDevice::Listener{
        [impl](const std::vector<Location>& l) { impl->onLocations(l); },
        [impl](const Heading& h) { impl->onHeading(h); },
        [impl](const PlatformError& e) { impl->onError(e); },
        [impl](AuthorizationStatus s) { impl->onAuthorization(s); },
    });
}

// The listener is dropped first so no report reaches the Impl during teardown; then the position
// hold and any heading hold are given back to the device.
LocationProvider::~LocationProvider() {
    impl_->listener.reset();
    impl_->updating = impl_->monitoring = false;
    impl_->updatePositionHold();
    if (impl_->headingOn)
        impl_->device->releaseHeadingUpdates();
}

void LocationProvider::setDelegate(LocationProviderDelegate* delegate) { impl_->delegate = delegate; }
LocationProviderDelegate* LocationProvider::delegate() const { return impl_->delegate; }

void LocationProvider::setDistanceFilter(double metres) {
    // Non-finite, zero or negative distances turn the filter off.
    impl_->distanceFilter = std::isfinite(metres) && metres > 0 ? metres : kDistanceFilterNone;
}
double LocationProvider::distanceFilter() const { return impl_->distanceFilter; }
void LocationProvider::setDesiredAccuracy(double metres) {
    if (std::isfinite(metres))
        impl_->desiredAccuracy = metres;
}
double LocationProvider::desiredAccuracy() const { return impl_->desiredAccuracy; }
void LocationProvider::setPausesLocationUpdatesAutomatically(bool pauses) { impl_->pauses = pauses; }
bool LocationProvider::pausesLocationUpdatesAutomatically() const { return impl_->pauses; }

void LocationProvider::startUpdatingLocation() {
    impl_->updating = true;
    impl_->updatePositionHold();
}

void LocationProvider::stopUpdatingLocation() {
    impl_->updating = false;
    impl_->updatePositionHold();
}

// Calling this twice takes only one heading acquire on the device, and stopUpdatingHeading gives
// back only that one.
void LocationProvider::startUpdatingHeading() {
    if (impl_->headingOn)
        return;
    impl_->headingOn = true;
    impl_->device->acquireHeadingUpdates();
}

void LocationProvider::stopUpdatingHeading() {
    if (!impl_->headingOn)
        return;
    impl_->headingOn = false;
    impl_->device->releaseHeadingUpdates();
}

void LocationProvider::startMonitoringSignificantLocationChanges() {
    impl_->monitoring = true;
    impl_->updatePositionHold();
}

void LocationProvider::requestWhenInUseAuthorization() { impl_->device->requestAuthorization(false); }
void LocationProvider::requestAlwaysAuthorization() { impl_->device->requestAuthorization(true); }

bool LocationProvider::isUpdatingLocation() const { return impl_->updating; }
bool LocationProvider::isUpdatingHeading() const { return impl_->headingOn; }
bool LocationProvider::isMonitoringSignificantLocationChanges() const { return impl_->monitoring; }
std::optional<Location> LocationProvider::location() const { return impl_->lastReported; }
std::optional<Heading> LocationProvider::heading() const { return impl_->lastHeading; }
LocationDevice& LocationProvider::device() const { return *impl_->device; }

// These ask the shared device, which may not be the device this provider was built with.
AuthorizationStatus LocationProvider::authorizationStatus() { return LocationDevice::shared()->authorizationStatus(); }
bool LocationProvider::locationServicesEnabled() { return LocationDevice::shared()->locationServicesEnabled(); }
bool LocationProvider::headingAvailable() { return LocationDevice::shared()->headingAvailable(); }
bool LocationProvider::significantLocationChangeMonitoringAvailable() {
    return LocationDevice::shared()->significantLocationChangeMonitoringAvailable();
}

// ---------------------------------------------------------------------------------------------
// HeadingProvider

struct HeadingProvider::Impl {
    QObject context;
    QCompass* compass = nullptr; // owned by `context`
    bool simulated = false;
    bool running = false;
    double simulatedHeading = 0.0;
    std::function<void(const Heading&)> handler;
    // The handle returned by the feed's watch, kept only while running with a feed and dropped by
    // stop.
    std::shared_ptr<void> feedWatch; // while running with a feed
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // A single feed shared by every HeadingProvider in the process; setSimulatedFeed replaces it
    // for all of them.
    static SimulatedFeed& feed() {
        static SimulatedFeed f;
        return f;
    }

    // Takes the feed's heading; true when it turned.
    bool readFeed() {
        // The feed's value is normalized first, so with the heading at 10 a read of 370 gives 10
        // and counts as no turn; non-finite reads are ignored.
        const double h = normalizedDegrees(feed().read());
        if (!std::isfinite(h) || std::fabs(h - simulatedHeading) < 1e-9)
            return false;
        simulatedHeading = h;
        return true;
    }

    // Without a read function nothing is followed. The current value is taken once, and a watch,
    // when present, reports each later turn while running.
    void followFeed() {
        if (!feed().read)
            return;
        readFeed();
        if (!feed().watch)
            return;
        std::weak_ptr<bool> weak = alive;
        feedWatch = feed().watch([this, weak] {
            if (!weak.expired() && running && readFeed())
                reportSimulated();
        });
    }

    // The heading is captured now and delivered later on the main thread, dropped if the provider
    // is gone, stopped, or has no handler. The Heading is built from h twice, 5.0 and the current
    // time.
    void reportSimulated() {
        std::weak_ptr<bool> weak = alive;
        const double h = simulatedHeading;
        runOnMainThread([this, weak, h] {
            if (weak.expired() || !running || !handler)
                return;
            handler(Heading{h, h, 5.0, Instant::now()});
        });
    }
};

// A compass is used only with a Qt application, Industrial I/O devices present, and a registered
// compass sensor that connects; one that fails to connect is deleted. The simulated heading is
// used only when no compass connected and simulation is allowed.
HeadingProvider::HeadingProvider(bool allowSimulated) : impl_(std::make_unique<Impl>()) {
    if (QCoreApplication::instance() && industrialIoDevicesPresent() &&
        !QSensor::sensorsForType(QCompass::sensorType).isEmpty()) {
        auto* compass = new QCompass(&impl_->context);
        if (compass->connectToBackend()) {
            impl_->compass = compass;
            QObject::connect(compass, &QSensor::readingChanged, &impl_->context, [impl = impl_.get()] {
                if (!impl->handler || !impl->compass)
                    return;
                QCompassReading* r = impl->compass->reading();
                if (!r)
                    return;
                // A calibrated reading also serves as the true heading, with an accuracy of 5 + 40
                // × (1 − calibration, capped at 1): 0.5 gives 25 and 1 gives 5. At calibration 0
                // the true heading and the accuracy are -1.
                const double azimuth = normalizedDegrees(r->azimuth());
                const double calibration = r->calibrationLevel();
                // No magnetic model here: a calibrated compass's reading stands for true north too.
                Heading h;
                h.magneticHeading = azimuth;
                h.trueHeading = calibration > 0.0 ? azimuth : -1.0;
                h.headingAccuracy = calibration > 0.0 ? 5.0 + 40.0 * (1.0 - std::min(calibration, 1.0)) : -1.0;
                h.timestamp = Instant::now();
                impl->handler(h);
            });
        } else {
            delete compass;
        }
    }
    impl_->simulated = !impl_->compass && allowSimulated;
}

HeadingProvider::~HeadingProvider() {
    if (impl_->compass)
        impl_->compass->stop();
}

bool HeadingProvider::headingAvailable() const { return impl_->compass || impl_->simulated; }
bool HeadingProvider::isSimulated() const { return impl_->simulated; }
void HeadingProvider::setOnHeading(std::function<void(const Heading&)> handler) { impl_->handler = std::move(handler); }

// Does nothing while running or with no heading at all. A simulated provider follows the feed and
// reports its current heading once.
void HeadingProvider::start() {
    if (impl_->running || !headingAvailable())
        return;
    impl_->running = true;
    if (impl_->compass) {
        impl_->compass->start();
        return;
    }
    impl_->followFeed();
    impl_->reportSimulated();
}

void HeadingProvider::stop() {
    if (!impl_->running)
        return;
    impl_->running = false;
    // Dropping the watch handle ends feed reports; reports already queued check running and are
    // dropped.
    impl_->feedWatch.reset();
    if (impl_->compass)
        impl_->compass->stop();
}

void HeadingProvider::setSimulatedFeed(SimulatedFeed feed) { Impl::feed() = std::move(feed); }

bool HeadingProvider::isRunning() const { return impl_->running; }

// The value is kept even while stopped, so the next start reports it; it is reported at once only
// when simulated and running.
void HeadingProvider::setSimulatedHeading(double trueHeadingDegrees) {
    if (!std::isfinite(trueHeadingDegrees))
        return;
    impl_->simulatedHeading = normalizedDegrees(trueHeadingDegrees);
    if (impl_->simulated && impl_->running)
        impl_->reportSimulated();
}

} // namespace tarvo
