/*
 * Answers place lookups from a gazetteer: reverse geocoding of a coordinate, completion of typed
 * text, and a search that turns text or a chosen completion into placemarks. Each asynchronous
 * request runs its lookup through runThenDeliver, on a pool thread when an application object
 * exists, and calls back on the GUI thread. The gazetteer comes from a mutex-guarded override,
 * else from Gazetteer's shared instance. Cancellation never stops the work; it changes what the
 * callback reports. ReverseGeocoder and PlaceSearch share an atomic flag with each lookup, and
 * PlaceSearchCompleter drops results whose generation number is no longer current.
 */
#include "platform/system/Geocoder.h"

#include "platform/core/Gazetteer.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/system/MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace tarvo {

namespace {

std::mutex& gazetteerMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const Gazetteer>& installedGazetteer() {
    static std::shared_ptr<const Gazetteer> g;
    return g;
}

PlatformError makeError(const char* domain, int code, std::string message) {
    return PlatformError{domain, code, std::move(message)};
}

// Fills the address fields of a placemark from a gazetteer entry. A section of a city ("Mitte") is
// named after its city ("Berlin"), the section kept as the district: the placemark's name, its
// sub-locality and the address's first line.
void fillAddress(Placemark& placemark, const Place& place, const Place* city) {
    // town is the place itself unless cityOf gave a parent city. For "Mitte" in "Berlin" the lines
    // start Mitte, Berlin, followed by the region and the country.
    const Place& town = city ? *city : place;
    placemark.name = place.name;
    placemark.locality = town.name;
    if (city)
        placemark.subLocality = place.name;
    if (!place.admin1Name.empty())
        placemark.administrativeArea = place.admin1Name;
    if (!place.countryName.empty())
        placemark.country = place.countryName;
    if (!place.countryCode.empty())
        placemark.ISOcountryCode = place.countryCode;
    if (!place.timeZoneId.empty())
        placemark.timeZone = TimeZone::named(std::string(place.timeZoneId));
    auto& lines = placemark.formattedAddressLines;
    lines.emplace_back(place.name);
    if (city)
        lines.emplace_back(town.name);
    // Skipped when the region has the town's name, so "Berlin" with the region "Berlin" gives the
    // lines Berlin and Germany.
    if (!place.admin1Name.empty() && place.admin1Name != town.name)
        lines.emplace_back(place.admin1Name);
    if (!place.countryName.empty())
        lines.emplace_back(place.countryName);
}

std::shared_ptr<Placemark> placemarkForPlace(const Gazetteer& gazetteer, const Place& place) {
    // The altitude falls back to 0 when the entry has no elevation. The argument after 0.0 is 0
    // with an elevation and -1 without, so the two cases stay distinguishable. The timestamp is
    // the time of the lookup.
    const double altitude = place.bestElevation().value_or(0);
    auto placemark = std::make_shared<Placemark>(
        Location({place.latitude, place.longitude}, altitude, 0.0, place.bestElevation() ? 0.0 : -1.0, Instant::now()));
    fillAddress(*placemark, place, gazetteer.cityOf(place));
    return placemark;
}

// The second line of a completion: the city of a section, the region and the country, each left
// out where it repeats the place's own name or the part before it ("Sydney" / "New South Wales,
// Australia"; "Singapore" alone).
std::string subtitleFor(const Gazetteer& gazetteer, const Place& place) {
    std::string subtitle;
    // last starts as the place's name, so a part equal to the name or to the part just added is
    // dropped. Mitte in the city Berlin, region Berlin, country Germany gives "Berlin, Germany":
    // the region repeats the city and is skipped.
    std::string_view last = place.name;
    const auto add = [&](std::string_view part) {
        if (part.empty() || part == place.name || part == last)
            return;
        if (!subtitle.empty())
            subtitle += ", ";
        subtitle += part;
        last = part;
    };
    if (const Place* city = gazetteer.cityOf(place))
        add(city->name);
    add(place.admin1Name);
    add(place.countryName);
    return subtitle;
}

// Trims spaces, tabs and line breaks at both ends. Text made only of these becomes empty, which
// callers treat as nothing to look up.
std::string trimmedText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Runs `work` on a pool thread, then `deliver` with its result on the GUI thread.
template <class Result> void runThenDeliver(std::function<Result()> work, std::function<void(Result)> deliver) {
    // The thread pool needs the application object; without one the work runs in the queued call.
    if (!QCoreApplication::instance()) {
        // Without an application object, both the lookup and the delivery run together inside the
        // queued main-thread call.
        runOnMainThread([work = std::move(work), deliver = std::move(deliver)] { deliver(work()); });
        return;
    }
    QThreadPool::globalInstance()->start([work = std::move(work), deliver = std::move(deliver)]() mutable {
        // The result is held in a shared_ptr so the posted lambda stays copyable, as std::function
        // requires, without copying the result; it is moved into deliver once.
        auto result = std::make_shared<Result>(work());
        runOnMainThread([deliver = std::move(deliver), result] { deliver(std::move(*result)); });
    });
}

} // namespace

// An installed gazetteer takes precedence over the shared one; installing null returns lookups to
// the shared one.
void setGeocodingGazetteer(std::shared_ptr<const Gazetteer> gazetteer) {
    std::lock_guard lock(gazetteerMutex());
    installedGazetteer() = std::move(gazetteer);
}

// The lock is released before Gazetteer::sharedPointer is called, so the shared gazetteer is
// fetched without holding this mutex.
std::shared_ptr<const Gazetteer> geocodingGazetteer() {
    {
        std::lock_guard lock(gazetteerMutex());
        if (installedGazetteer())
            return installedGazetteer();
    }
    return Gazetteer::sharedPointer();
}

// Answers without calling Gazetteer::sharedPointer; it only asks whether the shared instance is
// loaded.
bool geocodingGazetteerIsReady() {
    {
        std::lock_guard lock(gazetteerMutex());
        if (installedGazetteer())
            return true;
    }
    return Gazetteer::sharedIsLoaded();
}

void whenGeocodingGazetteerReady(std::function<void()> ready) {
    // Calls geocodingGazetteer on a pool thread, so any loading it does happens there. It then
    // runs ready on the GUI thread whatever the result, null included.
    runThenDeliver<bool>([] { return geocodingGazetteer() != nullptr; }, [ready = std::move(ready)](bool) { ready(); });
}

// ---------------------------------------------------------------------------------------------

namespace {
struct GeocodeResult {
    std::vector<std::shared_ptr<Placemark>> placemarks;
    std::optional<PlatformError> error;
};

// An invalid coordinate fails before the gazetteer is fetched. With no data, the error text
// carries the gazetteer's own error after a colon when it has one, else it ends with a full stop.
GeocodeResult reverseLookup(const Location& location) {
    GeocodeResult result;
    if (!location.coordinate().isValid()) {
        result.error = makeError(kGeocoderErrorDomain, GeocoderErrorInvalidCoordinate,
                                 "The coordinate is not a valid latitude and longitude.");
        return result;
    }
    auto gazetteer = geocodingGazetteer();
    if (!gazetteer || gazetteer->isEmpty()) {
        result.error =
            makeError(kGeocoderErrorDomain, GeocoderErrorNoData,
                      "No place data is available" +
                          (gazetteer && !gazetteer->error().empty() ? ": " + gazetteer->error() : std::string(".")));
        return result;
    }
    // The placemark starts from the queried location, so a spot with no town within
    // kMaxTownDistanceMetres still yields one placemark, only without address fields.
    auto placemark = std::make_shared<Placemark>(location);
    if (auto near =
            gazetteer->nearest(location.latitude(), location.longitude(), ReverseGeocoder::kMaxTownDistanceMetres)) {
        fillAddress(*placemark, *near->place, gazetteer->cityOf(*near->place));
    }
    // The zone of the spot itself (the boundary data), not the town's: a town across a border or far
    // away keeps another clock.
    if (const auto lookup = TimeZoneLookup::shared()) {
        if (auto zone = lookup->timeZoneForCoordinate(location.latitude(), location.longitude()))
            placemark->timeZone = std::move(zone);
    }
    // The zone that fillAddress copied from the nearby town counts. So this gazetteer fallback
    // runs only when neither the boundary data nor a found town gave a zone.
    if (!placemark->timeZone) {
        GazetteerTimeZoneLookup lookup(gazetteer);
        placemark->timeZone = lookup.timeZoneForCoordinate(location.latitude(), location.longitude());
    }
    result.placemarks.push_back(std::move(placemark));
    return result;
}
} // namespace

// The flags are held weakly, so a lookup whose callback has gone releases its flag; expired
// entries are pruned on each new request.
struct ReverseGeocoder::Impl {
    std::mutex mutex;
    std::vector<std::weak_ptr<std::atomic<bool>>> running; // cancellation flags of running lookups
};

ReverseGeocoder::ReverseGeocoder() : impl_(std::make_shared<Impl>()) {}
ReverseGeocoder::~ReverseGeocoder() = default;

void ReverseGeocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    // Each lookup gets its own flag, shared by the delivery callback and the running list. The
    // callback swaps it to true, so whichever comes first, delivery or cancelGeocode, decides the
    // outcome. A cancel after delivery finds the flag set or expired and changes nothing.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(impl_->mutex);
        std::erase_if(impl_->running, [](const auto& w) { return w.expired(); });
        impl_->running.push_back(cancelled);
    }
    runThenDeliver<GeocodeResult>(
        [location] { return reverseLookup(location); },
        [completion = std::move(completion), cancelled](GeocodeResult result) {
            if (cancelled->exchange(true)) {
                // Cancelled: the flag was already set by cancelGeocode.
                if (completion)
                    completion({}, makeError(kGeocoderErrorDomain, GeocoderErrorCanceled, "The lookup was cancelled."));
                return;
            }
            if (completion)
                completion(std::move(result.placemarks), std::move(result.error));
        });
}

// Sets every live flag and forgets them all. The lookups still run to the end, but their callbacks
// report GeocoderErrorCanceled instead of the result.
void ReverseGeocoder::cancelGeocode() {
    std::lock_guard lock(impl_->mutex);
    for (auto& weak : impl_->running)
        if (auto flag = weak.lock())
            flag->store(true);
    impl_->running.clear();
}

// A lookup counts while its flag is alive and still false: after it started, and before its
// callback ran or it was cancelled.
bool ReverseGeocoder::isGeocoding() const {
    std::lock_guard lock(impl_->mutex);
    for (const auto& weak : impl_->running)
        if (auto flag = weak.lock(); flag && !flag->load())
            return true;
    return false;
}

// Runs the same lookup synchronously on the calling thread, with no cancellation flag.
std::vector<std::shared_ptr<Placemark>> ReverseGeocoder::placemarksForLocation(const Location& location,
                                                                               std::optional<PlatformError>* error) {
    GeocodeResult result = reverseLookup(location);
    if (error)
        *error = result.error;
    return std::move(result.placemarks);
}

// ---------------------------------------------------------------------------------------------

namespace {
struct CompletionResult {
    std::vector<PlaceSearchCompletion> completions;
    std::optional<PlatformError> error;
};

// Reports missing data like reverseLookup, but without the gazetteer's own error text. geonameId
// becomes placeIdentifier, which PlaceSearch uses to put the chosen entry first.
CompletionResult complete(const std::string& fragment) {
    CompletionResult result;
    auto gazetteer = geocodingGazetteer();
    if (!gazetteer || gazetteer->isEmpty()) {
        result.error = makeError(kPlaceSearchErrorDomain, GeocoderErrorNoData, "No place data is available.");
        return result;
    }
    for (const auto& match : gazetteer->search(fragment, PlaceSearchCompleter::kMaxResults))
        result.completions.push_back(PlaceSearchCompletion{std::string(match.place->name),
                                                           subtitleFor(*gazetteer, *match.place),
                                                           static_cast<long long>(match.place->geonameId)});
    return result;
}
} // namespace

// Each delivery callback remembers the generation it was started with and does nothing once a
// newer query or a cancel has raised it. After destruction its weak pointer no longer locks.
struct PlaceSearchCompleter::Impl {
    std::string fragment;
    std::vector<PlaceSearchCompletion> results;
    std::uint64_t generation = 0;
    bool searching = false;
    std::function<void(const std::vector<PlaceSearchCompletion>&)> onResults;
    std::function<void(const PlatformError&)> onError;
};

PlaceSearchCompleter::PlaceSearchCompleter() : impl_(std::make_shared<Impl>()) {}
PlaceSearchCompleter::~PlaceSearchCompleter() { impl_->generation++; }

void PlaceSearchCompleter::setOnResults(std::function<void(const std::vector<PlaceSearchCompletion>&)> handler) {
    impl_->onResults = std::move(handler);
}

void PlaceSearchCompleter::setOnError(std::function<void(const PlatformError&)> handler) {
    impl_->onError = std::move(handler);
}

// queryFragment keeps the untrimmed text. A fragment of only whitespace still goes through
// runThenDeliver but skips the gazetteer, so results become empty and onResults is called with
// none.
void PlaceSearchCompleter::setQueryFragment(const std::string& fragment) {
    impl_->fragment = fragment;
    const std::uint64_t generation = ++impl_->generation;
    impl_->searching = true;
    // The callback holds only a weak pointer, so a completer destroyed before the search ends is
    // not kept alive and its handlers are not called.
    std::weak_ptr<Impl> weak = impl_;
    const std::string text = trimmedText(fragment);
    runThenDeliver<CompletionResult>([text] { return text.empty() ? CompletionResult{} : complete(text); },
                                     [weak, generation](CompletionResult result) {
                                         auto impl = weak.lock();
                                         if (!impl || impl->generation != generation)
                                             return; // superseded or gone
                                         // Only the current generation clears searching. An error
                                         // leaves the previous results in place.
                                         impl->searching = false;
                                         if (result.error) {
                                             if (impl->onError)
                                                 impl->onError(*result.error);
                                             return;
                                         }
                                         impl->results = std::move(result.completions);
                                         if (impl->onResults) {
                                             auto handler = impl->onResults; // the handler may replace itself
                                             handler(impl->results);
                                         }
                                     });
}

const std::string& PlaceSearchCompleter::queryFragment() const { return impl_->fragment; }
const std::vector<PlaceSearchCompletion>& PlaceSearchCompleter::results() const { return impl_->results; }
bool PlaceSearchCompleter::isSearching() const { return impl_->searching; }

void PlaceSearchCompleter::cancel() {
    // Any search in flight now delivers nothing; results from the last finished search stay.
    impl_->generation++;
    impl_->searching = false;
}

// ---------------------------------------------------------------------------------------------

namespace {
// The data check comes before the empty-text check, so with no data an empty query reports missing
// data rather than nothing to search for.
GeocodeResult searchPlaces(const std::string& query, long long placeIdentifier, int limit) {
    GeocodeResult result;
    const std::string text = trimmedText(query);
    auto gazetteer = geocodingGazetteer();
    if (!gazetteer || gazetteer->isEmpty()) {
        result.error = makeError(kPlaceSearchErrorDomain, GeocoderErrorNoData, "No place data is available.");
        return result;
    }
    if (text.empty()) {
        result.error = makeError(kPlaceSearchErrorDomain, GeocoderErrorNoResult, "Nothing to search for.");
        return result;
    }
    // Asks for limit + 20 candidates (at least 21), so an entry named by placeIdentifier can be
    // found beyond the first limit places and moved up; with limit 10 that is 30.
    auto matches = gazetteer->search(text, static_cast<std::size_t>(std::max(limit, 1)) + 20);
    // A chosen completion names one entry: put it first.
    if (placeIdentifier >= 0) {
        auto chosen = std::find_if(matches.begin(), matches.end(), [&](const PlaceMatch& m) {
            return static_cast<long long>(m.place->geonameId) == placeIdentifier;
        });
        if (chosen != matches.end())
            std::rotate(matches.begin(), chosen, chosen + 1);
    }
    for (const auto& match : matches) {
        // Stops at limit; a limit of 0 or less yields no placemarks and so the no-result error.
        if (static_cast<int>(result.placemarks.size()) >= limit)
            break;
        result.placemarks.push_back(placemarkForPlace(*gazetteer, *match.place));
    }
    if (result.placemarks.empty())
        result.error = makeError(kPlaceSearchErrorDomain, GeocoderErrorNoResult, "No place matches \"" + text + "\".");
    return result;
}
} // namespace

struct PlaceSearch::Impl {
    std::string query;
    // -1 means no chosen entry, since searchPlaces only looks for an identifier of 0 or more.
    long long placeIdentifier = -1;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

PlaceSearch::PlaceSearch(const PlaceSearchCompletion& completion) : impl_(std::make_shared<Impl>()) {
    impl_->query = completion.title;
    impl_->placeIdentifier = completion.placeIdentifier;
}

PlaceSearch::PlaceSearch(const std::string& naturalLanguageQuery) : impl_(std::make_shared<Impl>()) {
    impl_->query = naturalLanguageQuery;
}

PlaceSearch::~PlaceSearch() = default;

void PlaceSearch::startWithCompletionHandler(Completion completion) {
    // Each start makes a new flag and replaces the stored one, so cancel reaches only the latest
    // start. The flag is read only at delivery, so each start still calls its completion once.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    impl_->cancelled = cancelled;
    const std::string query = impl_->query;
    const long long id = impl_->placeIdentifier;
    runThenDeliver<GeocodeResult>(
        [query, id] { return searchPlaces(query, id, kMaxResults); },
        [completion = std::move(completion), cancelled](GeocodeResult result) {
            if (!completion)
                return;
            // A cancelled search reports GeocoderErrorCanceled even when it found places. An empty
            // completion skips the delivery altogether.
            if (cancelled->load()) {
                completion({}, makeError(kPlaceSearchErrorDomain, GeocoderErrorCanceled, "The search was cancelled."));
                return;
            }
            completion(std::move(result.placemarks), std::move(result.error));
        });
}

void PlaceSearch::cancel() {
    // Before the first start there is no flag, so cancel does nothing.
    if (impl_->cancelled)
        impl_->cancelled->store(true);
}

// Synchronous, with no chosen identifier.
std::vector<std::shared_ptr<Placemark>> PlaceSearch::placemarksForQuery(const std::string& text, int limit) {
    return searchPlaces(text, -1, limit).placemarks;
}

} // namespace tarvo
