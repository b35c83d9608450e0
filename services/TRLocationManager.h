#pragma once
// The location service: device position and heading, location authorisation and its alerts, the
// device's latest place and the selected place every screen computes for, their notices, the
// process default time zone, and the rescheduling of reminders when the device has moved.
// GUI thread only.
#include "platform/system/AlertPresenter.h"
#include "platform/system/LocationProvider.h"
#include "platform/system/NotificationCenter.h"
#include "services/TRLocation.h"

#include <cstdint>
#include <memory>

namespace tarvo {

class TRSettingsManager;

// Notices, posted with the service as object. User info values:
//   selected place: "newLocation" std::shared_ptr<TRLocation>
//   device place:   "newLocation" std::shared_ptr<TRLocation>, "oldLocation" the previous one (when any)
//   heading:        "heading" Heading
//   failure:        "error" PlatformError
//   authorisation:  "status" std::int32_t (AuthorizationStatus values)
inline constexpr const char* TRLocationManagerDidUpdateSelectedLocationNotification =
    "TRLocationManagerDidUpdateSelectedLocationNotification";
inline constexpr const char* TRLocationManagerDidUpdateUserLocationNotification =
    "TRLocationManagerDidUpdateUserLocationNotification";
inline constexpr const char* TRLocationManagerDidUpdateHeadingNotification =
    "TRLocationManagerDidUpdateHeadingNotification";
inline constexpr const char* TRLocationManagerDidFailNotification = "TRLocationManagerDidFailNotification";
inline constexpr const char* TRLocationManagerDidChangeAuthorizationStatusNotification =
    "TRLocationManagerDidChangeAuthorizationStatusNotification";
inline constexpr const char* TRLocationManagerDidStartUpdatingLocation = "TRLocationManagerDidStartUpdatingLocation";

inline constexpr const char* TRLocationManagerNewLocationKey = "newLocation";
inline constexpr const char* TRLocationManagerOldLocationKey = "oldLocation";
inline constexpr const char* TRLocationManagerHeadingKey = "heading";
inline constexpr const char* TRLocationManagerErrorKey = "error";
inline constexpr const char* TRLocationManagerStatusKey = "status";

// Fixes further apart than this from the previous one reschedule the reminders.
inline constexpr double TRReminderRescheduleDistanceMetres = 250.0;

class TRLocationManager : public LocationProviderDelegate {
public:
    static TRLocationManager& sharedInstance();

    // A service on `device` (nullptr: the process's shared device), writing the device's place
    // through `settings` (nullptr: the shared preference service) and posting on `center`.
    explicit TRLocationManager(std::shared_ptr<LocationDevice> device = nullptr, TRSettingsManager* settings = nullptr,
                               NotificationCenter* center = nullptr);
    ~TRLocationManager() override;
    TRLocationManager(const TRLocationManager&) = delete;
    TRLocationManager& operator=(const TRLocationManager&) = delete;

    // Starts position and heading updates as the authorisation allows, or shows why it cannot.
    // Does nothing once updates run.
    void startUpdatingLocation();
    // Starts significant-change monitoring (asks for always-on authorisation when needed).
    void startBackgroundLocationUpdates();

    bool trackUserLocation() const { return trackUserLocation_; }
    // Observers are told of each set; YES selects the device's place (once there is one).
    void setTrackUserLocation(bool track);
    [[nodiscard]] ObservationToken observeTrackUserLocation(ObserverHooks<bool>::Observer observer,
                                                            bool wantsPrior = false);

    const std::shared_ptr<TRLocation>& selectedLocation() const { return selectedLocation_; }
    // Selects a place (none is ignored): stops tracking unless it is the device's own place, posts
    // the selection notice, looks up a failed address again or moves the process default time zone
    // to the place's zone, then watches the place's address state.
    void setSelectedLocation(std::shared_ptr<TRLocation> location);
    const std::shared_ptr<TRLocation>& lastKnownUserLocation() const { return lastKnownUserLocation_; }

    LocationProvider& systemLocationManager() { return *systemLocationManager_; }
    std::int32_t lastKnownAuthorizationStatus() const { return lastKnownAuthorizationStatus_; }
    bool isUpdatingLocation() const { return isUpdatingLocation_; }
    bool compassCalibrationAlertHasBeenShown() const { return compassCalibrationAlertHasBeenShown_; }

    // Opens the application's settings page.
    void goToSettings();
    void showLocationServicesDisabledForAppAlert();

    // The alerts of the service, as shown.
    static Alert locationServicesDisabledAlert();       // services off on the device
    static Alert locationServicesDisabledForAppAlert(); // denied for this program; offers the settings page
    static Alert locationServicesRestrictedAlert(bool fromAuthorizationChange);
    static Alert compassCalibrationAlert();

    // Provider reports.
    void didUpdateLocations(LocationProvider& provider, const std::vector<Location>& locations) override;
    void didUpdateHeading(LocationProvider& provider, const Heading& heading) override;
    void didFailWithError(LocationProvider& provider, const PlatformError& error) override;
    void didChangeAuthorizationStatus(LocationProvider& provider, AuthorizationStatus status) override;

private:
    void setLastKnownUserLocation(std::shared_ptr<TRLocation> location);
    void startLocationAndHeadingUpdates();
    // Without permission: says why (denied, restricted), or starts and asks while undetermined.
    void handleUnauthorizedStatus(std::int32_t status, bool fromAuthorizationChange);
    void placemarkStatusChanged(const std::weak_ptr<TRLocation>& reporter);
    void applySelectedTimeZone();
    void present(Alert alert);

    bool compassCalibrationAlertHasBeenShown_ = false;
    bool isUpdatingLocation_ = false;
    bool trackUserLocation_ = false;
    std::int32_t lastKnownAuthorizationStatus_ = 0;
    std::unique_ptr<LocationProvider> systemLocationManager_;
    std::shared_ptr<TRLocation> lastKnownUserLocation_;
    std::shared_ptr<TRLocation> selectedLocation_;

    TRSettingsManager* settings_;
    NotificationCenter& center_;
    ObserverHooks<bool> trackHooks_;
    ObservationToken statusObservation_;
};

} // namespace tarvo
