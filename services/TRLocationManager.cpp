/*
 * Turns position-provider reports into the device's latest place and the place the screens show.
 * Authorisation is checked when updates are asked for and again on each status change; each check
 * either starts position and heading updates or presents the matching alert. Each new fix becomes
 * a place that is stored as the device's latest, may reschedule reminders, is posted, and is
 * selected while tracking is on. One observation token watches the selected place's address
 * status, and each change moves the process default time zone to that place's zone.
 */
#include "services/TRLocationManager.h"

#include "platform/core/TimeZone.h"
#include "platform/system/ApplicationLinks.h"
#include "services/ReminderScheduling.h"
#include "services/TRSettingsManager.h"

namespace tarvo {

namespace {

constexpr std::int32_t kRestricted = static_cast<std::int32_t>(AuthorizationStatus::Restricted);
constexpr std::int32_t kDenied = static_cast<std::int32_t>(AuthorizationStatus::Denied);
constexpr std::int32_t kAlways = static_cast<std::int32_t>(AuthorizationStatus::AuthorizedAlways);
constexpr std::int32_t kWhenInUse = static_cast<std::int32_t>(AuthorizationStatus::AuthorizedWhenInUse);

constexpr double kDistanceFilterMetres = 100.0;

const char* const kDisabledTitle = "Location Services Disabled";
const char* const kRestrictedMessage =
    "Access to location services appears to be restricted on this device (possibly due to parental controls or "
    "corporate security policies). Please contact the person responsible for managing this device for more "
    "information.\n\nUnfortunately, some features of the app cannot function without location information.";

bool isAuthorized(std::int32_t status) { return status == kAlways || status == kWhenInUse; }

} // namespace

Alert TRLocationManager::locationServicesDisabledAlert() {
    Alert alert;
    alert.title = kDisabledTitle;
    alert.message = "This application requires a location fix in order to provide accurate information. Please enable "
                    "location services on your device in Settings/Privacy/Location Services.  Some features of the "
                    "app may not function properly until this is done.";
    alert.addAction("Okay");
    return alert;
}

Alert TRLocationManager::locationServicesDisabledForAppAlert() {
    Alert alert;
    alert.title = kDisabledTitle;
    alert.message = "This application requires a location fix in order to provide accurate information. Please enable "
                    "location services for Tarvo in Settings/Privacy/Location Services.  Some features of the app may "
                    "not function properly until this is done.";
    alert.addAction("Okay", AlertActionStyle::Cancel);
    alert.addAction("Go To Settings", AlertActionStyle::Default, [] { ApplicationLinks::openSettings(); });
    return alert;
}

Alert TRLocationManager::locationServicesRestrictedAlert(bool fromAuthorizationChange) {
    Alert alert;
    // The two paths have always carried slightly different titles; both are kept as shown.
    alert.title = fromAuthorizationChange ? "Location Services Restricted" : "Location Services Resticted";
    alert.message = kRestrictedMessage;
    alert.addAction("Okay");
    return alert;
}

Alert TRLocationManager::compassCalibrationAlert() {
    Alert alert;
    alert.title = "Compass Calibration Disabled";
    alert.message =
        "Augmented Reality requires a calibrated compass in order to provide accurate information. Please enable "
        "compass calibration in Settings/Privacy/Location Services/System Services.  Some features of the app may not "
        "function properly until this is done.\n\nIf you have already enabled compass calibration and you are seeing "
        "this message anyway, it may be a temporary calibration issue, in which case normal function should resume "
        "shortly. If it does not, you are likely experiencing electromagnetic interference. Phone cases containing a "
        "battery or other electronics are a common source of such interference.";
    alert.addAction("Okay");
    return alert;
}

TRLocationManager& TRLocationManager::sharedInstance() {
    static TRLocationManager instance;
    return instance;
}

TRLocationManager::TRLocationManager(std::shared_ptr<LocationDevice> device, TRSettingsManager* settings,
                                     NotificationCenter* center)
    : systemLocationManager_(std::make_unique<LocationProvider>(std::move(device))), settings_(settings),
      center_(center ? *center : NotificationCenter::defaultCenter()) {
    systemLocationManager_->setDelegate(this);
    systemLocationManager_->setDistanceFilter(kDistanceFilterMetres);
    systemLocationManager_->setDesiredAccuracy(kLocationAccuracyBest);
    systemLocationManager_->setPausesLocationUpdatesAutomatically(true);
    // Turning tracking on here only sets the flag and tells observers: there is no device place
    // yet, and setSelectedLocation ignores null.
    setTrackUserLocation(true);
}

TRLocationManager::~TRLocationManager() {
    // The observation ends first because its callback captures this. The provider then loses its
    // delegate, so no report reaches the destroyed service.
    statusObservation_.reset();
    systemLocationManager_->setDelegate(nullptr);
}

void TRLocationManager::present(Alert alert) { AlertPresenter::shared().present(std::move(alert)); }

void TRLocationManager::startLocationAndHeadingUpdates() {
    systemLocationManager_->startUpdatingLocation();
    systemLocationManager_->startUpdatingHeading();
}

void TRLocationManager::handleUnauthorizedStatus(std::int32_t status, bool fromAuthorizationChange) {
    // Denied and restricted only explain themselves. Any other status starts updates and then asks
    // for when-in-use permission.
    if (status == kDenied) {
        showLocationServicesDisabledForAppAlert();
    } else if (status == kRestricted) {
        present(locationServicesRestrictedAlert(fromAuthorizationChange));
    } else {
        startLocationAndHeadingUpdates();
        systemLocationManager_->requestWhenInUseAuthorization();
    }
}

void TRLocationManager::startUpdatingLocation() {
    if (isUpdatingLocation_)
        return;
    LocationDevice& device = systemLocationManager_->device();
    const auto status = static_cast<std::int32_t>(device.authorizationStatus());
    // Recording the status lets didChangeAuthorizationStatus ignore a report of this same status.
    // isUpdatingLocation_ is set only on the authorised path, so an unauthorised call can be
    // repeated later.
    lastKnownAuthorizationStatus_ = status;
    if (isAuthorized(status)) {
        // At most one of the two alerts appears, with services off taking precedence; updates
        // start either way.
        if (!device.locationServicesEnabled())
            present(locationServicesDisabledAlert());
        else if (!device.headingAvailable())
            present(compassCalibrationAlert());
        startLocationAndHeadingUpdates();
        isUpdatingLocation_ = true;
        center_.post(TRLocationManagerDidStartUpdatingLocation, this);
    } else {
        handleUnauthorizedStatus(status, /*fromAuthorizationChange=*/false);
    }
}

void TRLocationManager::startBackgroundLocationUpdates() {
    LocationDevice& device = systemLocationManager_->device();
    // Without significant-change monitoring the call does nothing, not even recording the status.
    if (!device.significantLocationChangeMonitoringAvailable())
        return;
    const auto status = static_cast<std::int32_t>(device.authorizationStatus());
    lastKnownAuthorizationStatus_ = status;
    if (status == kRestricted) {
        present(locationServicesRestrictedAlert(false));
    } else if (status == kDenied) {
        showLocationServicesDisabledForAppAlert();
    } else if (status == kAlways) {
        if (!device.locationServicesEnabled())
            present(locationServicesDisabledAlert());
        systemLocationManager_->startMonitoringSignificantLocationChanges();
    } else {
        // When-in-use and undetermined both end up here: monitoring starts, and always-on
        // permission is requested.
        systemLocationManager_->startMonitoringSignificantLocationChanges();
        systemLocationManager_->requestAlwaysAuthorization();
    }
}

void TRLocationManager::setTrackUserLocation(bool track) {
    // Observers see the new flag before any selection happens. Selecting lastKnownUserLocation_
    // cannot turn tracking off again, and setTrackUserLocation(false) does not reselect, so the
    // two calls never loop.
    trackHooks_.set(trackUserLocation_, track);
    if (track)
        setSelectedLocation(lastKnownUserLocation_);
}

ObservationToken TRLocationManager::observeTrackUserLocation(ObserverHooks<bool>::Observer observer, bool wantsPrior) {
    return trackHooks_.observe(std::move(observer), wantsPrior);
}

void TRLocationManager::setSelectedLocation(std::shared_ptr<TRLocation> location) {
    if (!location)
        return;
    if (location != lastKnownUserLocation_)
        setTrackUserLocation(false);
    // The old place's watch ends before the switch, so its status changes no longer reach
    // placemarkStatusChanged.
    statusObservation_.reset();
    selectedLocation_ = location;
    center_.post(TRLocationManagerDidUpdateSelectedLocationNotification, this,
                 UserInfo{{TRLocationManagerNewLocationKey, location}});
    // A failed address is looked up again; otherwise the zone the place already holds is applied
    // now.
    if (location->placemarkStatus() == TRPlacemarkStatusFailed) {
        location->refreshPlacemark();
    } else {
        applySelectedTimeZone();
    }
    // The watch holds the place weakly and this as a raw pointer, which is why the destructor ends
    // it first. With wantsPrior it fires just before each status set as well as after it.
    std::weak_ptr<TRLocation> weak = location;
    statusObservation_ = location->observePlacemarkStatus(
        [this, weak](const PropertyChange<TRPlacemarkStatus>&) { placemarkStatusChanged(weak); },
        /*wantsPrior=*/true);
}

void TRLocationManager::setLastKnownUserLocation(std::shared_ptr<TRLocation> location) {
    lastKnownUserLocation_ = std::move(location);
    TRSettingsManager& settings = settings_ ? *settings_ : TRSettingsManager::sharedInstance();
    // Every new device place is written, even while its address is pending; placemarkStatusChanged
    // writes it again once it is Found, so the saved record carries the address.
    settings.setLastKnownUserLocation(lastKnownUserLocation_);
}

void TRLocationManager::placemarkStatusChanged(const std::weak_ptr<TRLocation>& reporter) {
    std::shared_ptr<TRLocation> place = reporter.lock();
    if (!place)
        return;
    // A place that is neither selected nor the device's latest no longer matters, so the watch is
    // dropped.
    if (place != lastKnownUserLocation_ && place != selectedLocation_) {
        statusObservation_.reset();
        return;
    }
    if (place == lastKnownUserLocation_ && place->placemarkStatus() == TRPlacemarkStatusFound) {
        TRSettingsManager& settings = settings_ ? *settings_ : TRSettingsManager::sharedInstance();
        settings.setLastKnownUserLocation(place);
    }
    applySelectedTimeZone();
}

void TRLocationManager::applySelectedTimeZone() {
    // A pending place may already hold its spot's zone (read from the zone boundaries while the towns
    // load): the process takes it at once, so the first screens are in the place's zone.
    if (!selectedLocation_ || selectedLocation_->placemarkStatus() == TRPlacemarkStatusFailed)
        return;
    const auto& placemark = selectedLocation_->placemark();
    // A placemark without a zone leaves the default as it is.
    if (placemark && placemark->timeZone)
        TimeZone::setDefaultZone(*placemark->timeZone);
}

void TRLocationManager::goToSettings() { ApplicationLinks::openSettings(); }

void TRLocationManager::showLocationServicesDisabledForAppAlert() { present(locationServicesDisabledForAppAlert()); }

void TRLocationManager::didUpdateLocations(LocationProvider& provider, const std::vector<Location>& locations) {
    // The newest usable fix of the batch; fixes with an impossible coordinate are dropped.
    std::shared_ptr<TRLocation> place;
    // Walks back from the end of the batch and takes the first fix that initWithCLLocation
    // accepts. For [A, B] with B invalid, A is used. Each accepted place starts its own address
    // lookup.
    for (auto it = locations.rbegin(); it != locations.rend() && !place; ++it)
        place = TRLocation::initWithCLLocation(*it);
    if (!place)
        return;
    place->setIsSimulated(provider.device().kind() == "simulated");

    std::shared_ptr<TRLocation> previous = lastKnownUserLocation_;
    setLastKnownUserLocation(place);

    // The first fix always counts as moved. After that the distance must exceed 250 m: a fix 300 m
    // away reschedules the reminders, one 200 m away does not.
    const bool moved = !previous || place->clLocation().distanceFromLocation(previous->clLocation()) >
                                        TRReminderRescheduleDistanceMetres;
    if (moved) {
        auto reminders = ReminderScheduling::shared();
        if (reminders->notificationsAreEnabled())
            reminders->updateAllScheduledNotifications();
    }

    UserInfo info{{TRLocationManagerNewLocationKey, place}};
    if (previous)
        info.emplace(TRLocationManagerOldLocationKey, previous);
    center_.post(TRLocationManagerDidUpdateUserLocationNotification, this, std::move(info));

    // Selection follows the device notice, so the notice's listeners get the place before it
    // becomes selected.
    if (trackUserLocation_)
        setSelectedLocation(place);
}

void TRLocationManager::didUpdateHeading(LocationProvider&, const Heading& heading) {
    center_.post(TRLocationManagerDidUpdateHeadingNotification, this, UserInfo{{TRLocationManagerHeadingKey, heading}});
    // A negative true heading is treated as uncalibrated. The flag is never cleared here, so this
    // alert appears at most once per service; the heading notice itself is posted for every
    // heading.
    if (heading.trueHeading < 0.0 && !compassCalibrationAlertHasBeenShown_) {
        compassCalibrationAlertHasBeenShown_ = true;
        present(compassCalibrationAlert());
    }
}

void TRLocationManager::didFailWithError(LocationProvider&, const PlatformError& error) {
    center_.post(TRLocationManagerDidFailNotification, this, UserInfo{{TRLocationManagerErrorKey, error}});
}

void TRLocationManager::didChangeAuthorizationStatus(LocationProvider&, AuthorizationStatus newStatus) {
    const auto status = static_cast<std::int32_t>(newStatus);
    // For example, the status that startUpdatingLocation just recorded does nothing and posts
    // nothing when it is reported here.
    if (status == lastKnownAuthorizationStatus_)
        return;
    lastKnownAuthorizationStatus_ = status;
    center_.post(TRLocationManagerDidChangeAuthorizationStatusNotification, this,
                 UserInfo{{TRLocationManagerStatusKey, status}});
    LocationDevice& device = systemLocationManager_->device();
    if (isAuthorized(status)) {
        // With services off only the alert is shown: updates do not start and isUpdatingLocation_
        // is left as it was.
        if (!device.locationServicesEnabled()) {
            present(locationServicesDisabledAlert());
            return;
        }
        startLocationAndHeadingUpdates();
        // The heading updates just started are stopped again, and this path shares the once-only
        // calibration flag with didUpdateHeading.
        if (!device.headingAvailable()) {
            systemLocationManager_->stopUpdatingHeading();
            if (!compassCalibrationAlertHasBeenShown_) {
                compassCalibrationAlertHasBeenShown_ = true;
                present(compassCalibrationAlert());
            }
        }
        // This path does not check isUpdatingLocation_, so updates start and the notice is posted
        // even if updates were already running.
        isUpdatingLocation_ = true;
        center_.post(TRLocationManagerDidStartUpdatingLocation, this);
    } else {
        // Passing true selects the other title of the restricted alert.
        handleUnauthorizedStatus(status, /*fromAuthorizationChange=*/true);
    }
}

} // namespace tarvo
