#include "platform/core/Angles.h"
#include "platform/core/Gazetteer.h"
#include "platform/core/GazetteerTimeZoneLookup.h"
#include "platform/core/Location.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <iterator>
#include <tuple>
#include <string>
#include <unordered_map>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// The installed GeoNames data (a declared build dependency).
const Gazetteer& world() {
    const Gazetteer& g = Gazetteer::shared();
    EXPECT_TRUE(g.error().empty()) << g.error();
    return g;
}

TEST(Gazetteer, LoadsTheInstalledData) {
    const Gazetteer& g = world();
    ASSERT_GT(g.size(), 20000u);
    EXPECT_EQ(g.skippedLines(), 0u);
    const auto paris = g.nearest(48.8566, 2.3522);
    ASSERT_TRUE(paris);
    EXPECT_LT(paris->distance, 5000.0);
    const Place& p = *paris->place;
    EXPECT_EQ(p.name, "Paris");
    EXPECT_EQ(p.countryCode, "FR");
    EXPECT_EQ(p.countryName, "France");
    EXPECT_EQ(p.admin1Name, "Île-de-France");
    EXPECT_EQ(p.featureCode, "PPLC");
    EXPECT_GT(p.population, 2000000);
    EXPECT_EQ(p.timeZoneId, "Europe/Paris");
    EXPECT_TRUE(p.bestElevation());
    EXPECT_GT(p.alternateNames().size(), 50u);
}

// Every coordinate and population is the value the file writes, to the last bit (the usual decimals
// take a quicker path than the standard parser; it must not round differently), and every place has
// the country and region names of its own codes.
TEST(Gazetteer, NumbersAndNamesAreReadAsTheFileWritesThem) {
    const Gazetteer& g = world();
    std::ifstream in(fs::path(Gazetteer::defaultDirectory()) / Gazetteer::kCitiesFile);
    ASSERT_TRUE(in);
    struct Written {
        double latitude, longitude, population;
    };
    std::unordered_map<std::uint32_t, Written> written;
    const auto number = [](const std::string& field) {
        double value = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        EXPECT_TRUE(ec == std::errc() && end == field.data() + field.size()) << field;
        return value;
    };
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        ASSERT_GE(f.size(), 15u) << line;
        written[static_cast<std::uint32_t>(std::stoul(f[0]))] =
            Written{number(f[4]), number(f[5]), f[14].empty() ? 0.0 : number(f[14])};
    }
    ASSERT_EQ(written.size(), g.size());
    std::unordered_map<std::string, std::string> countries, regions;
    for (const Place& p : g.places()) {
        const auto it = written.find(p.geonameId);
        ASSERT_NE(it, written.end()) << p.geonameId;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p.latitude), std::bit_cast<std::uint64_t>(it->second.latitude))
            << p.name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p.longitude), std::bit_cast<std::uint64_t>(it->second.longitude))
            << p.name;
        EXPECT_EQ(p.population, static_cast<std::int64_t>(it->second.population)) << p.name;
        // one name per code, whichever place asks
        const auto country = countries.emplace(std::string(p.countryCode), std::string(p.countryName)).first;
        EXPECT_EQ(country->second, p.countryName) << p.name;
        const std::string region = std::string(p.countryCode) + "." + std::string(p.admin1Code);
        EXPECT_EQ(regions.emplace(region, std::string(p.admin1Name)).first->second, p.admin1Name) << p.name;
    }
    EXPECT_EQ(countries.at("FI"), "Finland");
    EXPECT_EQ(regions.at("FI.01"), "Uusimaa") << "Helsinki's region";
}

// The tree must give the same place as looking at every place, anywhere on the globe.
TEST(Gazetteer, NearestAgreesWithAnExhaustiveSearch) {
    const Gazetteer& g = world();
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), lon(-180.0, 180.0);
    std::vector<std::pair<double, double>> points = {{90, 0},         {-90, 0},         {0, 180},       {0, -180},
                                                     {-16.4, 179.99}, {-16.4, -179.99}, {78.22, 15.63}, {51.48, 0}};
    for (int i = 0; i < 400; ++i)
        points.emplace_back(std::asin(unit(rng)) * kDegreesPerRadian, lon(rng));
    for (const auto& [lat, lng] : points) {
        const auto found = g.nearest(lat, lng);
        ASSERT_TRUE(found);
        const Location here(lat, lng);
        double best = INFINITY;
        for (const Place& p : g.places())
            best = std::min(best, here.distanceFromLocation(Location(p.latitude, p.longitude)));
        EXPECT_NEAR(found->distance, best, 1.0) << lat << ", " << lng;
        // Bounded by a distance: the same place when it lies within it, none otherwise.
        const auto bounded = g.nearest(lat, lng, 300000.0);
        EXPECT_EQ(bounded.has_value(), best <= 300000.0) << lat << ", " << lng;
        if (bounded) {
            EXPECT_EQ(bounded->place, found->place);
        }
    }
}

TEST(GazetteerTimeZoneLookup, ZonesOnLandAndAtSea) {
    const GazetteerTimeZoneLookup lookup;
    struct Case {
        double lat, lon;
        const char* zone;
    };
    const Case cases[] = {
        {48.8566, 2.3522, "Europe/Paris"},
        {40.7128, -74.006, "America/New_York"},
        {-33.8688, 151.2093, "Australia/Sydney"},
        {78.22, 15.63, "Arctic/Longyearbyen"},
        {20.0, -30.0, "Etc/GMT+2"},   // mid-Atlantic
        {10.0, -150.0, "Etc/GMT+10"}, // mid-Pacific
        {-25.0, 179.9, "Etc/GMT-12"}, // either side of the date line
        {-25.0, -179.9, "Etc/GMT+12"},
        {-50.0, 7.4, "Etc/GMT"}, // rounds to 0
        {-50.0, 7.6, "Etc/GMT-1"},
        {90.0, 0.0, "Etc/GMT"},
        {90.0, 45.0, "Etc/GMT-3"},
        {-90.0, -180.0, "Etc/GMT+12"},
    };
    for (const auto& c : cases) {
        const auto zone = lookup.timeZoneForCoordinate(c.lat, c.lon);
        ASSERT_TRUE(zone) << c.lat << ", " << c.lon;
        EXPECT_EQ(zone->identifier(), c.zone) << c.lat << ", " << c.lon;
    }
    // East of Greenwich is ahead of it.
    EXPECT_EQ(lookup.timeZoneForCoordinate(-50.0, 30.0)->secondsFromGMT(Instant(0)), 2 * 3600);

    for (const auto& [lat, lon] : std::vector<std::pair<double, double>>{
             {NAN, 0}, {0, NAN}, {90.0001, 0}, {-91, 0}, {0, 180.5}, {0, -181}, {INFINITY, 0}})
        EXPECT_FALSE(lookup.timeZoneForCoordinate(lat, lon)) << lat << ", " << lon;
}

TEST(Gazetteer, SearchRanksByMatchThenPopulation) {
    const Gazetteer& g = world();
    const auto paris = g.search("paris");
    ASSERT_FALSE(paris.empty());
    EXPECT_EQ(paris[0].place->countryCode, "FR");
    EXPECT_EQ(paris[0].place->name, "Paris");
    EXPECT_EQ(paris[0].quality, PlaceMatch::Quality::Exact);
    EXPECT_LE(paris.size(), 10u);

    const auto inside = g.search("ngyearbye");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].place->name, "Longyearbyen");
    EXPECT_EQ(inside[0].quality, PlaceMatch::Quality::Substring);

    EXPECT_EQ(g.search("paris", 3).size(), 3u);
    EXPECT_TRUE(g.search("paris", 0).empty());
    EXPECT_TRUE(g.search("   ").empty());
    EXPECT_TRUE(g.search("qxzqxzqxz").empty());
}

// Match quality weighed with population: a tiny town named exactly as typed does not outrank a
// city fifty times larger whose name starts with it, but an exact match keeps its place before a
// larger name that only contains the word, and places of one quality follow their population.
TEST(Gazetteer, SearchWeighsMatchQualityWithPopulation) {
    const Gazetteer& g = world();
    using Name = std::pair<std::string, std::string>; // name, country
    struct Case {
        const char* query;
        std::vector<Name> before; // each listed before `after`
        Name after;
    };
    const Case cases[] = {
        {"san", {{"Santiago", "CL"}, {"San Antonio", "US"}, {"San Diego", "US"}}, {"San", "ML"}},
        {"paris", {{"Paris", "FR"}}, {"Paris", "US"}},
        {"york", {{"York", "GB"}}, {"New York City", "US"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = g.search(c.query, 20);
        auto indexOf = [&](const Name& n) {
            for (std::size_t i = 0; i < found.size(); ++i)
                if (found[i].place->name == n.first && found[i].place->countryCode == n.second)
                    return i;
            return found.size();
        };
        const std::size_t after = indexOf(c.after);
        for (const Name& n : c.before)
            EXPECT_LT(indexOf(n), after) << n.first;
    }
    EXPECT_EQ(g.search("paris", 1).at(0).place->countryCode, "FR");
    EXPECT_EQ(g.search("york", 1).at(0).place->countryCode, "GB");
    // Places of one quality follow their population (every Springfield is an exact match).
    const auto springfields = g.search("springfield", 10);
    for (std::size_t i = 1; i < springfields.size(); ++i) {
        if (springfields[i].quality == PlaceMatch::Quality::Exact &&
            springfields[i - 1].quality == PlaceMatch::Quality::Exact) {
            EXPECT_GE(springfields[i - 1].place->population, springfields[i].place->population);
        }
    }
    // The airport code "SAN" is an alternate name of San Diego: it does not put it first alone.
    EXPECT_EQ(g.search("san", 1).at(0).place->name, "Santiago");
}

TEST(Gazetteer, SearchIgnoresCaseAndAccents) {
    const Gazetteer& g = world();
    const std::pair<const char*, const char*> cases[] = {
        {"zurich", "Zürich"}, {"ZÜRICH ", "Zürich"}, {"sao paulo", "São Paulo"}, {"  SÃO   paulo", "São Paulo"},
        {"МОСКВА", "Moscow"}, {"東京", "Tokyo"},     {"lodz", "Łódź"},           {"malmo", "Malmö"},
    };
    for (const auto& [query, name] : cases) {
        const auto found = g.search(query, 1);
        ASSERT_EQ(found.size(), 1u) << query;
        EXPECT_EQ(found[0].place->name, name) << query;
    }
}

TEST(Gazetteer, FoldingForSearch) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zürich", "zurich"},
        {"  São \t Paulo ", "sao paulo"},
        {"Straße", "strasse"},
        {"Øresund", "oresund"},
        {"Łódź", "lodz"},
        {"İstanbul", "istanbul"},
        {"ΑΘΗΝΑ", "αθηνα"},
        {"Ａｂｃ", "abc"},
        {"e\xCC\x81te\xCC\x81", "ete"},
        {"bad\xFF\xFEutf8", "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Gazetteer::foldForSearch(in), out) << in;
}

// Small files written for the test, with the kinds of damage real files carry.
class GazetteerFixture : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tarvo-gazetteer-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        write("countryInfo.txt", "# ISO\tISO3\tnum\tfips\tCountry\n"
                                 "FR\tFRA\t250\tFR\tFrance\tParis\n"
                                 "XX\n"
                                 "SJ\tSJM\t744\tSV\tSvalbard and Jan Mayen\tLongyearbyen\n");
        write("admin1Codes.txt", "FR.11\tÎle-de-France\tIle-de-France\t3012874\nbroken line\n");
        const std::string good1 = "2988507\tParis\tParis\tParis,Lutetia,パリ\t48.85341\t2.3488\tP\tPPLC\tFR\t\t11\t75\t"
                                  "751\t75056\t2138551\t\t42\tEurope/Paris\t2015-02-25";
        const std::string good2 = "2729907\tLongyearbyen\tLongyearbyen\t\t78.22334\t15.64689\tP\tPPLC\tSJ\tNO\t21"
                                  "\t2111\t\t\t2060\t\t-9999\tArctic/Longyearbyen\t2015-03-14";
        const std::string unknownZone = "1\tStation\tStation\t\t-60\t-45\tP\tPPL\tAQ\t\t\t\t\t\t20000\t\t\t"
                                        "Mars/Base\t2020-01-01";
        write("cities15000.txt",
              "\xEF\xBB\xBF" + good1 + "\r\n" +
                  "2\tToo\tfew\tfields\n"
                  "3\tBad latitude\tx\t\tabc\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t100\t\t\tEurope/Paris\t\n"
                  "4\tPole beyond\tx\t\t95\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t100\t\t\tEurope/Paris\t\n"
                  "5\tNot a number\tx\t\tnan\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t100\t\t\tEurope/Paris\t\n"
                  "6\t\tNo name\t\t1\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t100\t\t\tEurope/Paris\t\n"
                  "7\tBad population\tx\t\t1\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t12x\t\t\tEurope/Paris\t\n"
                  "0\tZero id\tx\t\t1\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t1\t\t\tEurope/Paris\t\n"
                  "\n"
                  "8\tBad \xFF name\tx\t\t1e999\t2.0\tP\tPPL\tFR\t\t11\t\t\t\t1\t\t\tEurope/Paris\t\n" +
                  good2 + "\n" + unknownZone); // no final line end
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    fs::path dir_;
};

TEST_F(GazetteerFixture, SkipsDamagedLinesAndKeepsTheRest) {
    const Gazetteer g(dir_.string());
    EXPECT_TRUE(g.error().empty()) << g.error();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g.skippedLines(), 10u); // 8 places, 1 country, 1 region
    const Place& paris = g.places()[0];
    EXPECT_EQ(paris.geonameId, 2988507u);
    EXPECT_EQ(paris.countryName, "France");
    EXPECT_EQ(paris.admin1Name, "Île-de-France");
    EXPECT_EQ(paris.alternateNames(), (std::vector<std::string_view>{"Paris", "Lutetia", "パリ"}));
    EXPECT_FALSE(paris.elevation);
    EXPECT_EQ(paris.dem, 42);
    const Place& longyearbyen = g.places()[1];
    EXPECT_EQ(longyearbyen.countryName, "Svalbard and Jan Mayen");
    EXPECT_EQ(longyearbyen.admin1Name, "");
    EXPECT_FALSE(longyearbyen.dem); // -9999: no data
    EXPECT_EQ(g.places()[2].timeZoneId, "Mars/Base");

    EXPECT_EQ(g.search("lutetia").at(0).place->name, "Paris");
    EXPECT_EQ(g.search("パリ").at(0).place->name, "Paris");
    EXPECT_EQ(g.nearest(78, 15)->place->name, "Longyearbyen");

    // A place whose zone is unknown gives the nautical zone rather than nothing.
    const GazetteerTimeZoneLookup lookup(std::make_shared<Gazetteer>(dir_.string()));
    EXPECT_EQ(lookup.timeZoneForCoordinate(-60.0, -45.0)->identifier(), "Etc/GMT+3");
    EXPECT_EQ(lookup.timeZoneForCoordinate(48.9, 2.4)->identifier(), "Europe/Paris");
}

TEST_F(GazetteerFixture, MissingFilesAreReportedNotFatal) {
    fs::remove(dir_ / "countryInfo.txt");
    const Gazetteer partial(dir_.string());
    EXPECT_EQ(partial.size(), 3u);
    EXPECT_NE(partial.error().find("countryInfo.txt"), std::string::npos);
    EXPECT_EQ(partial.places()[0].countryName, "");

    const Gazetteer none((dir_ / "absent").string());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_NE(none.error().find("cities15000.txt"), std::string::npos);
    EXPECT_FALSE(none.nearest(0, 0));
    EXPECT_TRUE(none.search("paris").empty());
    const GazetteerTimeZoneLookup lookup(std::make_shared<Gazetteer>((dir_ / "absent").string()));
    EXPECT_FALSE(lookup.timeZoneForCoordinate(48.85, 2.35));
    EXPECT_FALSE(GazetteerTimeZoneLookup(nullptr).timeZoneForCoordinate(0, 0));

    write("cities15000.txt", "");
    const Gazetteer empty(dir_.string());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_NE(empty.error().find("holds no usable place"), std::string::npos);

    // A directory given where the places file should be read is no crash either.
    fs::remove(dir_ / "cities15000.txt");
    fs::create_directories(dir_ / "cities15000.txt");
    EXPECT_TRUE(Gazetteer(dir_.string()).isEmpty());
}

// Places read from mapped files stay whole while those files change on disk: an update renames a
// new file over the old one, a removal unlinks it. A moved gazetteer keeps its places where they were.
TEST_F(GazetteerFixture, PlacesOutliveChangesToTheirFiles) {
    Gazetteer loaded(dir_.string());
    ASSERT_EQ(loaded.size(), 3u);
    const Place* paris = &loaded.places()[0];
    const Gazetteer g(std::move(loaded));
    EXPECT_EQ(&g.places()[0], paris);

    write("cities15000.new", "9\tElsewhere\tElsewhere\t\t1\t2\tP\tPPL\tFR\t\t11\t\t\t\t5\t\t\tEurope/Paris\t\n");
    fs::rename(dir_ / "cities15000.new", dir_ / "cities15000.txt");
    fs::remove(dir_ / "countryInfo.txt");
    fs::remove(dir_ / "admin1Codes.txt");
    EXPECT_EQ(paris->name, "Paris");
    EXPECT_EQ(paris->countryName, "France");
    EXPECT_EQ(paris->admin1Name, "Île-de-France");
    EXPECT_EQ(paris->timeZoneId, "Europe/Paris");
    EXPECT_EQ(g.search("lutetia").at(0).place, paris);
    const Gazetteer updated(dir_.string());
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated.places()[0].name, "Elsewhere");
}

// The places as the program reads them at start (the index made by the build) are those of the
// GeoNames files, field by field, and give the same answers to searches and nearest-place look-ups.
TEST(GazetteerIndex, GivesThePlacesOfTheFiles) {
    const Gazetteer files(Gazetteer::defaultDirectory());
    const Gazetteer index = Gazetteer::fromIndex(Gazetteer::defaultIndexFile());
    ASSERT_TRUE(index.error().empty()) << index.error();
    ASSERT_EQ(index.size(), files.size());
    EXPECT_EQ(index.skippedLines(), files.skippedLines());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Place& a = files.places()[i];
        const Place& b = index.places()[i];
        ASSERT_EQ(std::tie(a.name, a.asciiName, a.alternateNamesField, a.featureCode, a.countryCode, a.countryName,
                           a.admin1Code, a.admin1Name, a.timeZoneId, a.population, a.elevation, a.dem, a.geonameId),
                  std::tie(b.name, b.asciiName, b.alternateNamesField, b.featureCode, b.countryCode, b.countryName,
                           b.admin1Code, b.admin1Name, b.timeZoneId, b.population, b.elevation, b.dem, b.geonameId))
            << a.name;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.latitude), std::bit_cast<std::uint64_t>(b.latitude)) << a.name;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.longitude), std::bit_cast<std::uint64_t>(b.longitude)) << a.name;
        const Place* cityA = files.cityOf(a);
        const Place* cityB = index.cityOf(b);
        ASSERT_EQ(cityA ? cityA->geonameId : 0, cityB ? cityB->geonameId : 0) << a.name;
    }
    const auto indexOf = [](const Gazetteer& g, const Place* p) { return p ? p - g.places().data() : -1; };
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> lat(-60.0, 70.0), lon(-180.0, 180.0);
    for (int i = 0; i < 2000; ++i) {
        const double la = lat(rng), lo = lon(rng);
        const auto a = files.nearest(la, lo, 100000.0), b = index.nearest(la, lo, 100000.0);
        ASSERT_EQ(indexOf(files, a ? a->place : nullptr), indexOf(index, b ? b->place : nullptr)) << la << ", " << lo;
    }
    for (const char* query : {"paris", "san", "Zürich", "s", "ngyearbye", "東京", "mitte"}) {
        const auto a = files.search(query, 15), b = index.search(query, 15);
        ASSERT_EQ(a.size(), b.size()) << query;
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_EQ(indexOf(files, a[k].place), indexOf(index, b[k].place)) << query << " #" << k;
    }
}

// Region names the files write in a Dutch transliteration read in English; others stay as written.
TEST(Gazetteer, RegionsReadInEnglish) {
    const Gazetteer& g = world();
    const std::pair<std::pair<double, double>, const char*> cases[] = {
        {{53.0444, 158.6508}, "Kamchatka"}, // Petropavlovsk-Kamchatsky
        {{51.6664, 39.1700}, "Voronezh"},   {{56.3287, 44.0020}, "Nizhny Novgorod"},
        {{60.1699, 24.9384}, "Uusimaa"},    {{48.8566, 2.3522}, "Île-de-France"},
    };
    for (const auto& [at, region] : cases) {
        const auto found = g.nearest(at.first, at.second);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->place->admin1Name, region) << found->place->name;
    }
}

// A section of a city (GeoNames' PPLX) belongs to its city; other places to none.
TEST(Gazetteer, SectionsOfCitiesKnowTheirCity) {
    const Gazetteer& g = world();
    const std::pair<std::pair<double, double>, const char*> cases[] = {
        {{52.52003, 13.40489}, "Berlin"}, // Mitte
        {{52.5511, 13.19921}, "Berlin"},  // Spandau, at the city's edge
        {{40.41317, -3.68307}, "Madrid"}, // Retiro
        {{-34.58333, -58.38333}, "Buenos Aires"},
    };
    for (const auto& [at, city] : cases) {
        const Place* section = g.nearest(at.first, at.second)->place;
        EXPECT_EQ(section->featureCode, "PPLX") << section->name;
        const Place* found = g.cityOf(*section);
        ASSERT_NE(found, nullptr) << section->name;
        EXPECT_EQ(found->name, city) << section->name;
        EXPECT_EQ(g.cityOf(*found), nullptr);
    }
    const Place unknown;
    EXPECT_EQ(g.cityOf(unknown), nullptr);
}

// An index that is damaged, cut short, of another version or not an index at all is refused whole,
// with a reason; nothing of it is used.
TEST_F(GazetteerFixture, DamagedIndexIsRefusedWhole) {
    const fs::path index = dir_ / "gazetteer.bin";
    std::string error;
    ASSERT_TRUE(Gazetteer(dir_.string()).writeIndex(index.string(), error)) << error;
    std::string good;
    {
        std::ifstream in(index, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Gazetteer read = Gazetteer::fromIndex(index.string());
    ASSERT_TRUE(read.error().empty()) << read.error();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.places()[0].alternateNames(), (std::vector<std::string_view>{"Paris", "Lutetia", "パリ"}));
    EXPECT_EQ(read.nearest(78, 15)->place->name, "Longyearbyen");

    const auto flipped = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a bit of a name", flipped(good.size() - 30), "checksum"},
        {"a bit of a coordinate", flipped(60), "checksum"},
        {"cut short", good.substr(0, good.size() / 2), "checksum"},
        {"cut to its header", good.substr(0, 48), "checksum"},
        {"empty", "", "wrong size"},
        {"another version", flipped(7), "version"},
        {"not an index", std::string(4096, 'x'), "not a places index"},
    };
    for (const Case& c : cases) {
        write("gazetteer.bin", c.bytes);
        const Gazetteer g = Gazetteer::fromIndex(index.string());
        EXPECT_TRUE(g.isEmpty()) << c.what;
        EXPECT_NE(g.error().find(c.reason), std::string::npos) << c.what << ": " << g.error();
        EXPECT_FALSE(g.nearest(48.85, 2.35)) << c.what;
        EXPECT_TRUE(g.search("paris").empty()) << c.what;
    }
    EXPECT_NE(Gazetteer::fromIndex((dir_ / "absent.bin").string()).error().find("cannot read"), std::string::npos);
    // A FIFO where the index should be is refused, not waited on.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.bin").c_str(), 0600), 0);
    EXPECT_NE(Gazetteer::fromIndex((dir_ / "fifo.bin").string()).error().find("not a regular file"), std::string::npos);
}

// The files are read into memory, not mapped: cutting them short or rewriting them in place while
// places are looked up (as `cp` over an installed file does) changes nothing the program holds.
TEST_F(GazetteerFixture, FilesCutShortOrRewrittenInPlaceChangeNothingRead) {
    const fs::path index = dir_ / "real.bin";
    fs::copy_file(Gazetteer::defaultIndexFile(), index);
    const Gazetteer fromIndex = Gazetteer::fromIndex(index.string());
    const Gazetteer fromFiles(dir_.string());
    ASSERT_TRUE(fromIndex.error().empty()) << fromIndex.error();
    ASSERT_EQ(fromFiles.size(), 3u);
    const std::size_t berlin =
        static_cast<std::size_t>(fromIndex.nearest(52.52437, 13.41053)->place - fromIndex.places().data());
    for (const std::uintmax_t size : {std::uintmax_t{4096}, std::uintmax_t{0}}) {
        fs::resize_file(index, size);
        for (const char* name : {"cities15000.txt", "admin1Codes.txt", "countryInfo.txt"})
            fs::resize_file(dir_ / name, size == 0 ? 0 : fs::file_size(dir_ / name) / 2);
        // Every place made after the cut (they are made on first use) and every text read.
        std::size_t bytes = 0;
        for (const Place& p : fromIndex.places())
            bytes += p.name.size() + p.alternateNamesField.size() + p.countryName.size() + p.admin1Name.size();
        EXPECT_GT(bytes, 1000000u);
        EXPECT_EQ(fromIndex.places()[berlin].name, "Berlin");
        EXPECT_EQ(fromIndex.search("berlin", 1).at(0).place->countryName, "Germany");
        EXPECT_EQ(fromFiles.search("lutetia").at(0).place->admin1Name, "Île-de-France");
        EXPECT_EQ(fromFiles.nearest(78, 15)->place->countryName, "Svalbard and Jan Mayen");
    }
    write("cities15000.txt", std::string(100000, '\t')); // rewritten in place, longer
    EXPECT_EQ(fromFiles.places()[0].name, "Paris");
}

// Without an index the program still has its places, from the GeoNames files, and says why.
TEST_F(GazetteerFixture, SharedGazetteerReadsTheFilesWhenTheIndexIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, with no shared gazetteer loaded yet
    const std::string missing = (dir_ / "absent.bin").string();
    EXPECT_EXIT(
        {
            ::unsetenv(Gazetteer::kDirectoryVariable);
            ::setenv(Gazetteer::kIndexVariable, missing.c_str(), 1);
            std::exit(Gazetteer::shared().size() > 20000 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "absent.bin.*reading the GeoNames files instead");
}

TEST_F(GazetteerFixture, SharedGazetteerFollowsTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, with no shared gazetteer loaded yet
    const std::string dir = dir_.string();
    EXPECT_EXIT(
        {
            ::setenv(Gazetteer::kDirectoryVariable, dir.c_str(), 1);
            std::exit(Gazetteer::shared().size() == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Gazetteer, FirstSearchesFromSeveralThreads) {
    const Gazetteer g(Gazetteer::defaultDirectory());
    const GazetteerTimeZoneLookup lookup(std::make_shared<Gazetteer>(Gazetteer::defaultDirectory()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            const auto found = g.search("paris", 1);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].place->countryCode, "FR");
            EXPECT_EQ(lookup.timeZoneForCoordinate(48.85, 2.35)->identifier(), "Europe/Paris");
        });
    for (auto& t : threads)
        t.join();
}

} // namespace
} // namespace tarvo
