/*
 * Exercises reverse geocoding, place search and search completion against the gazetteer data. Each
 * lookup reports through a completion that recorder() turns into an Outcome, and waitFor() runs
 * the main thread's events until that completion has run, because results never arrive inside the
 * starting call. Each test is skipped when the shared gazetteer has no data, and a gazetteer a
 * test installs is cleared after it.
 */
#include "platform/system/Geocoder.h"

#include "platform/core/Gazetteer.h"
#include "platform/system/MainThread.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvo;

namespace {

// Everything one completion delivered, and whether it ran on the main thread; done stays false
// until the completion runs.
struct Outcome {
    bool done = false;
    std::vector<std::shared_ptr<Placemark>> placemarks;
    std::optional<PlatformError> error;
    bool onMainThread = false;
};

// The Outcome is captured by reference, so it must outlive the lookup; every test waits for the
// completion before its Outcome leaves scope.
ReverseGeocoder::Completion recorder(Outcome& outcome) {
    return [&outcome](std::vector<std::shared_ptr<Placemark>> placemarks, std::optional<PlatformError> error) {
        outcome.done = true;
        outcome.placemarks = std::move(placemarks);
        outcome.error = std::move(error);
        outcome.onMainThread = isMainThread();
    };
}

void waitFor(const Outcome& outcome) {
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return outcome.done; }, 20000));
}

class GeocoderTest : public testing::Test {
protected:
    void SetUp() override {
        // Without gazetteer data no lookup can succeed, so the test is skipped with the loader's
        // error instead of failing.
        if (Gazetteer::shared().isEmpty())
            GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    }
    // Runs even after a failed assertion ends a test early, so an empty gazetteer a test set
    // cannot reach the next test.
    void TearDown() override { setGeocodingGazetteer(nullptr); }
};

} // namespace

TEST_F(GeocoderTest, ReverseLookupKeepsTheQueriedFixAndDeliversLaterOnTheGuiThread) {
    const Location fix({48.8530, 2.3499}, 35.0, 8.0, 4.0, Instant(1.7e9)); // near Notre-Dame
    Outcome outcome;
    {
        ReverseGeocoder geocoder;
        geocoder.reverseGeocodeLocation(fix, recorder(outcome));
        // The completion is queued rather than run during reverseGeocodeLocation, so done is still
        // false here.
        EXPECT_FALSE(outcome.done); // never inside the call
    }                               // the geocoder may go away: the lookup still completes
    waitFor(outcome);
    EXPECT_TRUE(outcome.onMainThread);
    ASSERT_FALSE(outcome.error) << outcome.error->message;
    ASSERT_EQ(outcome.placemarks.size(), 1u);
    const Placemark& p = *outcome.placemarks[0];
    // The placemark's location equals the queried fix in every compared field, its time included.
    EXPECT_EQ(p.location, fix);
    EXPECT_EQ(p.locality, "Paris");
    EXPECT_EQ(p.ISOcountryCode, "FR");
    EXPECT_EQ(p.country, "France");
    ASSERT_TRUE(p.timeZone);
    EXPECT_EQ(p.timeZone->identifier(), "Europe/Paris");
    ASSERT_GE(p.formattedAddressLines.size(), 2u);
    EXPECT_EQ(p.formattedAddressLines.front(), "Paris");
    EXPECT_EQ(p.formattedAddressLines.back(), "France");
}

TEST_F(GeocoderTest, InvalidCoordinatesFailAndTheOpenSeaGetsOnlyAZone) {
    // A NaN latitude, latitude 95 (past 90) and longitude 181 (past 180); each fails through the
    // queued completion rather than at once.
    for (const Location& bad : {Location(NAN, 2.0), Location(95.0, 0.0), Location(10.0, 181.0)}) {
        Outcome outcome;
        ReverseGeocoder().reverseGeocodeLocation(bad, recorder(outcome));
        EXPECT_FALSE(outcome.done);
        waitFor(outcome);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, kGeocoderErrorDomain);
        EXPECT_EQ(outcome.error->code, GeocoderErrorInvalidCoordinate);
        EXPECT_TRUE(outcome.placemarks.empty());
    }

    Outcome sea;
    // Latitude 0, longitude -140 is open Pacific: no locality and no address lines, but a time
    // zone nine hours behind GMT.
    ReverseGeocoder().reverseGeocodeLocation(Location(0.0, -140.0), recorder(sea));
    waitFor(sea);
    ASSERT_EQ(sea.placemarks.size(), 1u);
    EXPECT_FALSE(sea.placemarks[0]->locality);
    EXPECT_TRUE(sea.placemarks[0]->formattedAddressLines.empty());
    ASSERT_TRUE(sea.placemarks[0]->timeZone);
    EXPECT_EQ(sea.placemarks[0]->timeZone->secondsFromGMT(Instant(0)), -9 * 3600);
}

TEST_F(GeocoderTest, NoDataAndCancellationAreErrors) {
    // With an empty gazetteer the same valid Paris lookup reports NoData instead of a placemark.
    setGeocodingGazetteer(std::make_shared<Gazetteer>());
    Outcome empty;
    ReverseGeocoder().reverseGeocodeLocation(Location(48.85, 2.35), recorder(empty));
    waitFor(empty);
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->code, GeocoderErrorNoData);
    setGeocodingGazetteer(nullptr);

    Outcome cancelled;
    ReverseGeocoder geocoder;
    geocoder.reverseGeocodeLocation(Location(48.85, 2.35), recorder(cancelled));
    // isGeocoding holds from the call until the completion; cancelGeocode turns the pending lookup
    // into a Canceled error that still arrives through the completion.
    EXPECT_TRUE(geocoder.isGeocoding());
    geocoder.cancelGeocode();
    waitFor(cancelled);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, GeocoderErrorCanceled);
    EXPECT_FALSE(geocoder.isGeocoding());
}

TEST_F(GeocoderTest, PlaceSearchFindsTownsAtTheirOwnLocation) {
    Outcome outcome;
    // Surrounding spaces and lower case still find Paris, and the first hit lies within 0.05
    // degrees of the town's own coordinates.
    PlaceSearch("  paris ").startWithCompletionHandler(recorder(outcome));
    EXPECT_FALSE(outcome.done);
    waitFor(outcome);
    ASSERT_FALSE(outcome.error);
    ASSERT_FALSE(outcome.placemarks.empty());
    const Placemark& first = *outcome.placemarks[0];
    EXPECT_EQ(first.ISOcountryCode, "FR");
    EXPECT_NEAR(first.location.latitude(), 48.85, 0.05);
    EXPECT_NEAR(first.location.longitude(), 2.35, 0.05);
    EXPECT_EQ(first.timeZone->identifier(), "Europe/Paris");

    // Empty text, spaces only and a word no place has all end in NoResult, reported in the
    // place-search domain, not the geocoder one.
    for (const std::string text : {"", "   ", "qqxqzzqqx"}) {
        Outcome none;
        PlaceSearch(text).startWithCompletionHandler(recorder(none));
        waitFor(none);
        ASSERT_TRUE(none.error) << text;
        EXPECT_EQ(none.error->code, GeocoderErrorNoResult);
        EXPECT_EQ(none.error->domain, kPlaceSearchErrorDomain);
    }
}

TEST_F(GeocoderTest, CompleterDeliversOnlyTheLatestFragmentAndSearchHonoursTheChoice) {
    PlaceSearchCompleter completer;
    std::vector<std::vector<PlaceSearchCompletion>> deliveries;
    completer.setOnResults([&](const std::vector<PlaceSearchCompletion>& r) { deliveries.push_back(r); });
    // The second fragment replaces the first before any event runs, so only the "Spring" search
    // may deliver, and nothing arrives synchronously.
    completer.setQueryFragment("Lon");
    completer.setQueryFragment("Spring");
    EXPECT_TRUE(deliveries.empty());
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !completer.isSearching(); }, 20000));
    // A short extra run of events after the search ends gives a late result for "Lon" the chance
    // to appear as a second delivery.
    processMainThreadEventsUntil([] { return false; }, 50); // a stale delivery would arrive now
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_GE(deliveries[0].size(), 2u);
    EXPECT_LE(deliveries[0].size(), static_cast<std::size_t>(PlaceSearchCompleter::kMaxResults));
    EXPECT_EQ(completer.results().size(), deliveries[0].size());
    for (const auto& c : deliveries[0])
        EXPECT_FALSE(c.subtitle.empty()) << c.title;

    // Choosing the second completion (another "Spring..." town) finds that very town first.
    const PlaceSearchCompletion chosen = deliveries[0][1];
    Outcome outcome;
    // Searching from a completion must put the chosen town first, and that town's country must
    // appear in the completion's subtitle.
    PlaceSearch(chosen).startWithCompletionHandler(recorder(outcome));
    waitFor(outcome);
    ASSERT_FALSE(outcome.placemarks.empty());
    EXPECT_EQ(outcome.placemarks[0]->name, chosen.title);
    EXPECT_NE(chosen.subtitle.find(outcome.placemarks[0]->country.value_or("?")), std::string::npos);

    // An empty fragment still finishes a search and leaves results() empty.
    completer.setQueryFragment("");
    ASSERT_TRUE(processMainThreadEventsUntil([&] { return !completer.isSearching(); }, 5000));
    EXPECT_TRUE(completer.results().empty());
}

// Names as a person expects them, from the real GeoNames data: a spot inside a city is named by its
// city with its district kept (GeoNames lists Berlin's districts as places of their own); a region
// the file writes in a Dutch transliteration reads in English; a completion's second line never
// repeats its first.
TEST_F(GeocoderTest, CitiesOverTheirDistrictsEnglishRegionsAndNoRepeatedLines) {
    // One spot with its expected locality (the city), name (the district, or the town itself) and
    // administrativeArea.
    struct Case {
        double latitude, longitude;
        const char* locality;
        const char* name;
        const char* region;
    };
    const Case cases[] = {
        {52.5200, 13.4050, "Berlin", "Mitte", "Berlin"},     // the centre
        {52.4990, 13.4030, "Berlin", "Kreuzberg", "Berlin"}, // another district
        {40.4130, -3.6830, "Madrid", "Retiro", "Madrid"},    // a district of another country
        {-34.5840, -58.3830, "Buenos Aires", "Retiro", "Buenos Aires F.D."},
        {48.8530, 2.3499, "Paris", "Paris", "Île-de-France"}, // a town is its own locality
        {53.0450, 158.6500, "Petropavlovsk-Kamchatsky", "Petropavlovsk-Kamchatsky", "Kamchatka"},
        {57.6260, 39.8840, "Yaroslavl", "Yaroslavl", "Yaroslavl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placemarks = ReverseGeocoder::placemarksForLocation(Location(c.latitude, c.longitude));
        ASSERT_EQ(placemarks.size(), 1u);
        const Placemark& p = *placemarks[0];
        EXPECT_EQ(p.locality, c.locality);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.administrativeArea, c.region);
        // A subLocality is present exactly when the name differs from the locality, as for Mitte
        // or Kreuzberg inside Berlin.
        EXPECT_EQ(p.subLocality.has_value(), std::string(c.locality) != c.name);
    }

    PlaceSearchCompleter completer;
    // For each query, no completion's subtitle may equal its title or contain the title followed
    // by a comma.
    for (const char* text : {"Sydney", "Singapore", "Mitte", "Moscow"}) {
        completer.setQueryFragment(text);
        ASSERT_TRUE(processMainThreadEventsUntil([&] { return !completer.isSearching(); }, 20000));
        ASSERT_FALSE(completer.results().empty()) << text;
        for (const auto& c : completer.results()) {
            EXPECT_NE(c.subtitle, c.title) << text;
            EXPECT_EQ(c.subtitle.find(c.title + ","), std::string::npos) << c.title << " / " << c.subtitle;
        }
    }
    // A search for a district finds it with its city as the locality.
    EXPECT_EQ(PlaceSearch::placemarksForQuery("Mitte", 1).at(0)->locality, "Berlin");
}
