#pragma once
// A place: a location fix, its address (placemark) with the state of the address lookup, and the
// user's nickname and notes. Held by std::shared_ptr; equality is identity.
#include "platform/core/Location.h"
#include "platform/system/KeyedArchive.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/Placemark.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvo {

enum TRPlacemarkStatus : int {
    TRPlacemarkStatusPending = 0, // a reverse-geocoding request is under way
    TRPlacemarkStatusFound = 1,   // `placemark` holds an address
    TRPlacemarkStatusFailed = 2,  // the lookup failed and there was no earlier placemark to keep
};

// Archive keys of a place.
inline constexpr const char* TRLocationPlacemarkKey = "placemark";
inline constexpr const char* TRLocationCLLocationKey = "clLocation";
inline constexpr const char* TRLocationPlacemarkStatusKey = "placemarkStatus";
inline constexpr const char* TRLocationNicknameKey = "nickname";
// A nickname read from a file is cut to this many characters (a hostile file could hold megabytes,
// and every list that shows it would lay all of it out).
inline constexpr std::size_t TRLocationMaxNicknameCharacters = 256;
inline constexpr const char* TRLocationNotesKey = "notes";

class TRLocation : public Codable, public std::enable_shared_from_this<TRLocation> {
    struct Token {};

public:
    static constexpr const char* kCoderClassName = "TRLocation";
    using StatusObserver = ObserverHooks<TRPlacemarkStatus>::Observer;
    using NicknameObserver = ObserverHooks<std::optional<std::string>>::Observer;

    // A place for a fix, status Pending; its address lookup starts at once. nullptr when the fix's
    // coordinate is not finite or out of range (latitude ±90°, longitude ±180°).
    static std::shared_ptr<TRLocation> initWithCLLocation(const Location& location);
    // A place at the placemark's own location with that address, status Found; no lookup starts.
    // nullptr without a placemark or with an invalid placemark coordinate.
    static std::shared_ptr<TRLocation> initWithPlacemark(std::shared_ptr<Placemark> placemark);

    // Use the factories above; the constructor is public only for std::make_shared.
    TRLocation(Token, const Location& location);

    // Starts a lookup of the address (status Pending until it ends). The completion, later on the
    // GUI thread, stores the first placemark (status Found), or on failure falls back to the
    // placemark kept by refreshPlacemark (Found) or none (Failed).
    void geocode();
    // Keeps the current placemark as the fallback, then geocode().
    void refreshPlacemark();

    // Keyed coding: "placemark", "clLocation", "placemarkStatus", "nickname", "notes".
    std::string classNameForCoder() const override { return kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Refuses archives without a valid "clLocation"; every other key is optional. A place read
    // without a nickname is named after its placemark's locality or "(lat, lon)"; it is marked
    // saved, and refreshes its address unless it holds a placemark with status Found.
    static std::shared_ptr<TRLocation> initWithCoder(KeyedUnarchiver& coder);
    static bool supportsSecureCoding() { return true; }

    // The number naming the place's saved file: the digits of "%f%f" of latitude and longitude.
    std::uint64_t hash() const;
    // The address text: formatted address lines, else name / street / district, else "lat, lon".
    std::string formattedAddress() const;
    // A new place from a copy of the placemark when there is one (status Found), else from the fix
    // (its own lookup starts). Nickname, notes and the saved flag are not copied.
    std::shared_ptr<TRLocation> copy() const;

    const Location& clLocation() const { return clLocation_; }
    const std::shared_ptr<Placemark>& placemark() const { return placemark_; }
    void setPlacemark(std::shared_ptr<Placemark> placemark) { placemark_ = std::move(placemark); }
    TRPlacemarkStatus placemarkStatus() const { return placemarkStatus_; }
    void setPlacemarkStatus(TRPlacemarkStatus status);
    // The zone of the place's address: known once the lookup has found it (status Found with a
    // placemark that names a zone), else none. Screens show times in it.
    std::optional<TimeZone> addressTimeZone() const;
    bool isSaved() const { return isSaved_; }
    void setIsSaved(bool saved) { isSaved_ = saved; }
    // A place made from a simulated position device (no position service on the machine): shown as
    // such, never as the user's own position. Not stored and not copied.
    bool isSimulated() const { return isSimulated_; }
    void setIsSimulated(bool simulated) { isSimulated_ = simulated; }
    const std::optional<std::string>& nickname() const { return nickname_; }
    void setNickname(std::optional<std::string> nickname);
    const std::optional<std::string>& notes() const { return notes_; }
    void setNotes(std::optional<std::string> notes) { notes_ = std::move(notes); }

    // Observers of the two observable properties, told on every set (also of an equal value);
    // with `wantsPrior` also just before the value changes. Observation ends with the token.
    [[nodiscard]] ObservationToken observePlacemarkStatus(StatusObserver observer, bool wantsPrior = false);
    [[nodiscard]] ObservationToken observeNickname(NicknameObserver observer, bool wantsPrior = false);

private:
    std::shared_ptr<Placemark> cachedPlacemark_;
    bool isSaved_ = false;
    bool isSimulated_ = false;
    Location clLocation_;
    std::shared_ptr<Placemark> placemark_;
    TRPlacemarkStatus placemarkStatus_ = TRPlacemarkStatusPending;
    std::optional<std::string> nickname_;
    std::optional<std::string> notes_;

    ObserverHooks<TRPlacemarkStatus> statusHooks_;
    ObserverHooks<std::optional<std::string>> nicknameHooks_;
};

// The "%f%f" digits of a coordinate read as a number (signs and points dropped), as hash() does.
std::uint64_t TRLocationHashForCoordinate(double latitude, double longitude);

} // namespace tarvo
