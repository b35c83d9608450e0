#pragma once
// Address lookup and place search on the offline gazetteer of towns.
//
// Every completion is delivered later on the GUI thread (through the Qt event loop), never inside
// the call that started the request. A request keeps whatever its completion captures alive until
// the completion has run. Failures carry a PlatformError (domains kGeocoderErrorDomain and
// kPlaceSearchErrorDomain, codes GeocoderErrorCode).
#include "platform/core/Location.h"
#include "platform/system/PlatformError.h"
#include "platform/system/Placemark.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class Gazetteer;

// The gazetteer the geocoder and the place search use: Gazetteer::sharedPointer() unless one is
// installed here (tests install small ones; nullptr goes back to the shared one).
void setGeocodingGazetteer(std::shared_ptr<const Gazetteer> gazetteer);
std::shared_ptr<const Gazetteer> geocodingGazetteer();
// Without waiting: whether geocodingGazetteer() would answer at once (an installed one, or the
// shared one already read).
bool geocodingGazetteerIsReady();
// Runs `ready` on the GUI thread once geocodingGazetteer() answers at once, reading it on a pool
// thread if need be.
void whenGeocodingGazetteerReady(std::function<void()> ready);

// Reverse geocoding: the address of a coordinate.
class ReverseGeocoder {
public:
    // Either placemarks and no error, or no placemarks and an error. The one placemark's location is
    // the queried fix itself. Within kMaxTownDistanceMetres of a town it carries the town's name
    // (as name and locality), region, country, ISO code, address lines (town, region, country)
    // and time zone; further out (at sea, in the ice) only the time zone of the spot.
    // GeocoderErrorNoData when the gazetteer is empty.
    using Completion =
        std::function<void(std::vector<std::shared_ptr<Placemark>> placemarks, std::optional<PlatformError> error)>;

    // Towns further than this from the coordinate are not taken as the place's address.
    static constexpr double kMaxTownDistanceMetres = 100000.0;

    ReverseGeocoder();
    ~ReverseGeocoder();
    ReverseGeocoder(const ReverseGeocoder&) = delete;
    ReverseGeocoder& operator=(const ReverseGeocoder&) = delete;

    // Starts one lookup; several may run at once, each completing on its own. An invalid
    // coordinate gives GeocoderErrorInvalidCoordinate.
    void reverseGeocodeLocation(const Location& location, Completion completion);
    // Cancels the running lookups; their completions get GeocoderErrorCanceled.
    void cancelGeocode();
    bool isGeocoding() const;

    // The lookup done synchronously on the calling thread (for benchmarks and tools).
    static std::vector<std::shared_ptr<Placemark>> placemarksForLocation(const Location& location,
                                                                         std::optional<PlatformError>* error = nullptr);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// One completion of a typed place name, as shown in a list: "Paris" / "Île-de-France, France".
struct PlaceSearchCompletion {
    std::string title;
    std::string subtitle;
    // The gazetteer entry the completion stands for (opaque; -1 when none).
    long long placeIdentifier = -1;
};

// Text completion while the user types. Results of a fragment are delivered later on the GUI
// thread; a newer fragment supersedes an older one whose results are then never delivered.
class PlaceSearchCompleter {
public:
    static constexpr int kMaxResults = 15;

    PlaceSearchCompleter();
    ~PlaceSearchCompleter();
    PlaceSearchCompleter(const PlaceSearchCompleter&) = delete;
    PlaceSearchCompleter& operator=(const PlaceSearchCompleter&) = delete;

    // Called with the completer's results after each fragment (an empty fragment gives none).
    void setOnResults(std::function<void(const std::vector<PlaceSearchCompletion>&)> handler);
    // Called when a fragment cannot be completed (no gazetteer data); results stay as they were.
    void setOnError(std::function<void(const PlatformError&)> handler);

    void setQueryFragment(const std::string& fragment);
    const std::string& queryFragment() const;
    const std::vector<PlaceSearchCompletion>& results() const;
    bool isSearching() const;
    void cancel();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// A search for places, by a chosen completion or by free text.
class PlaceSearch {
public:
    // Placemarks (best match first; each at the town's own location, with its address and time
    // zone) or an error: GeocoderErrorNoResult when nothing matches (also for empty text).
    using Completion =
        std::function<void(std::vector<std::shared_ptr<Placemark>> placemarks, std::optional<PlatformError> error)>;

    static constexpr int kMaxResults = 10;

    explicit PlaceSearch(const PlaceSearchCompletion& completion);
    explicit PlaceSearch(const std::string& naturalLanguageQuery);
    ~PlaceSearch();
    PlaceSearch(const PlaceSearch&) = delete;
    PlaceSearch& operator=(const PlaceSearch&) = delete;

    // Starts the search; the completion runs once, later, on the GUI thread.
    void startWithCompletionHandler(Completion completion);
    void cancel();

    // The search done synchronously on the calling thread (for benchmarks and tools).
    static std::vector<std::shared_ptr<Placemark>> placemarksForQuery(const std::string& text, int limit = kMaxResults);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace tarvo
