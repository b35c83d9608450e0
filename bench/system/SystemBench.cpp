/*
 * Times three lookups that the program repeats often: reverse geocoding a coordinate, searching
 * place names, and unarchiving a placemark. The two gazetteer benchmarks first check the shared
 * gazetteer and stop with an error when it holds no data. The unarchiving benchmark builds its
 * archive once, before the timed loop. Each loop cycles through a fixed list of inputs so that no
 * single cached answer dominates the figure.
 */
#include "platform/core/Gazetteer.h"
#include "platform/system/Geocoder.h"
#include "platform/system/KeyedArchive.h"
#include "platform/system/Placemark.h"

#include <benchmark/benchmark.h>

using namespace tarvo;

namespace {

// Marks the run as skipped and returns false when the shared gazetteer is empty, so that callers
// leave before their timed loop.
bool gazetteerReady(benchmark::State& state) {
    if (Gazetteer::shared().isEmpty()) {
        state.SkipWithError("no gazetteer data");
        return false;
    }
    return true;
}

// The address of a coordinate, the gazetteer already loaded. Coordinates cycle through towns,
// countryside and open sea.
void BM_ReverseGeocode(benchmark::State& state) {
    if (!gazetteerReady(state))
        return;
    const Location places[] = {Location(48.8530, 2.3499),  Location(-33.87, 151.21),  Location(64.2, -51.7),
                               Location(35.0, 100.0),      Location(0.0, -140.0),     Location(-77.85, 166.67),
                               Location(40.7128, -74.006), Location(51.4779, -0.0015)};
    // The index wraps by modulo over the eight places, so the ninth iteration asks for places[0]
    // again.
    std::size_t i = 0;
    for (auto _ : state) {
        auto placemarks = ReverseGeocoder::placemarksForLocation(places[i++ % std::size(places)]);
        benchmark::DoNotOptimize(placemarks);
    }
}
BENCHMARK(BM_ReverseGeocode)->Unit(benchmark::kMicrosecond);

// A place-name search, the gazetteer and its text index already built.
void BM_PlaceSearch(benchmark::State& state) {
    if (!gazetteerReady(state))
        return;
    (void)Gazetteer::shared().search("warm-up", 1);
    // Whole names, a prefix ("san"), a partial phrase ("new yo") and a non-ASCII name.
    const char* queries[] = {"Paris", "san", "München", "springfield", "Tokyo", "new yo"};
    std::size_t i = 0;
    for (auto _ : state) {
        auto placemarks = PlaceSearch::placemarksForQuery(queries[i++ % std::size(queries)]);
        benchmark::DoNotOptimize(placemarks);
    }
}
BENCHMARK(BM_PlaceSearch)->Unit(benchmark::kMicrosecond);

// Reading back a placemark from a secure keyed archive.
void BM_UnarchivePlacemark(benchmark::State& state) {
    Placemark paris(Location({48.8566, 2.3522}, 35.0, 5.0, 3.0, Instant(1.7e9)));
    paris.name = paris.locality = "Paris";
    paris.country = "France";
    paris.ISOcountryCode = "FR";
    paris.timeZone = TimeZone::named("Europe/Paris");
    paris.formattedAddressLines = {"Paris", "Île-de-France", "France"};
    // Archived once, outside the loop, so each iteration measures only the unarchiving.
    const auto data = *KeyedArchiver::archivedDataWithRootObject(paris, true);
    for (auto _ : state) {
        auto back = KeyedUnarchiver::unarchivedObjectOfClass<Placemark>(data, true);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_UnarchivePlacemark)->Unit(benchmark::kMicrosecond);

} // namespace
