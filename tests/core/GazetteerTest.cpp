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
#include <string>
#include <unordered_map>
#include <thread>
#include <vector>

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
        points.emplace_back(std::asin(unit(rng)) * 180.0 / std::numbers::pi, lon(rng));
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
