/*
 * Tests for TRLocation, a place built either from a bare coordinate fix or from a placemark that
 * was already found. The tests cover the coordinate hash, the refusal of off-globe input, and the
 * fallback order of the formatted address. They also cover the geocoding lifecycle (Pending,
 * Found, Failed) with its observers, copying, and keyed-archive round trips. FakeGeocoding records
 * each lookup request, so tests count the requests and answer them by index or answer the most
 * recent one. Places built from fixes start their lookup at once, so most tests create the fake
 * before building any place.
 */
#include "services/TRLocation.h"

#include "ServicesTestSupport.h"

#include "platform/core/TimeZoneLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvo {
namespace {

using testing::FakeGeocoding;
using testing::makePlacemark;

// Builds a place from a bare fix. It returns null for coordinates off the globe and otherwise
// starts a lookup at once.
std::shared_ptr<TRLocation> placeAt(double latitude, double longitude) {
    return TRLocation::initWithCLLocation(Location(latitude, longitude));
}

// The hash joins the digits of both six-decimal coordinates, with sign and point removed. For
// example, 51.5 and -0.123 become "51500000" and "0123000", and joined they read 515000000123000.
// A leading zero vanishes in the integer: 0.5 and 1.0 give 05000001000000, which is 5000001000000.
TEST(TRLocationHash, DigitsOfTheSixDecimalCoordinateText) {
    struct Case {
        double latitude, longitude;
        std::uint64_t hash;
    };
    // The longest case has 17 digits, which still fits in a uint64_t.
    const Case cases[] = {
        {51.5, -0.123, 515000000123000ULL},
        {0.5, 1.0, 5000001000000ULL},
        {48.8566, 2.3522, 488566002352200ULL},
        {10, 20, 1000000020000000ULL},
        {-10, -20, 1000000020000000ULL}, // signs are dropped: these three share one name
        {10, -20, 1000000020000000ULL},
        {1.5, 23.0, 150000023000000ULL}, // and so do these two
        {15.000002, 3.0, 150000023000000ULL},
        {-90, -180, 90000000180000000ULL}, // the longest text: 17 digits
        {0, 0, 0ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.latitude << ", " << c.longitude);
        EXPECT_EQ(TRLocationHashForCoordinate(c.latitude, c.longitude), c.hash);
    }
    // The fake is created only here because placeAt starts a lookup, and the free function does
    // not need one.
    FakeGeocoding geocoding;
    // A place's hash() gives the same value as the free function for its coordinate.
    EXPECT_EQ(placeAt(51.5, -0.123)->hash(), 515000000123000ULL);
}

// NaN, infinity, latitudes beyond ±90 and longitudes beyond ±180 are refused by both factories.
TEST(TRLocation, RefusesCoordinatesOutsideTheGlobe) {
    FakeGeocoding geocoding;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [lat, lon] : {std::pair{nan, 0.0}, {0.0, inf}, {90.5, 0.0}, {-91.0, 0.0}, {0.0, 180.01}, {0.0, -200.0}}) {
        SCOPED_TRACE(::testing::Message() << lat << ", " << lon);
        EXPECT_EQ(placeAt(lat, lon), nullptr);
        EXPECT_EQ(TRLocation::initWithPlacemark(std::make_shared<Placemark>(Location(lat, lon))), nullptr);
    }
    // A null placemark is refused in the same way.
    EXPECT_EQ(TRLocation::initWithPlacemark(nullptr), nullptr);
    // A refused coordinate never reaches the geocoder.
    EXPECT_EQ(geocoding.count(), 0u);
    // The bounds are inclusive: 90, -180 is accepted.
    EXPECT_NE(placeAt(90, -180), nullptr);
}

// Address lines win when present: up to three are joined by newlines, and a fourth is appended to
// the third after a comma. Without lines, the order is the name, then the number with the street,
// then the street alone. A number without a street falls through to the sub-locality. When nothing
// is set, the coordinate is printed with six decimals.
TEST(TRLocation, FormattedAddress) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::optional<std::string> name, subThoroughfare, thoroughfare, subLocality;
        std::string expected;
    };
    const Case cases[] = {
        {"one line", {"A"}, "N", {}, {}, {}, "A"},
        {"two lines", {"A", "B"}, {}, {}, {}, {}, "A\nB"},
        {"three lines", {"A", "B", "C"}, {}, {}, {}, {}, "A\nB\nC"},
        {"four lines", {"A", "B", "C", "D"}, {}, {}, {}, {}, "A\nB\nC, D"},
        {"name", {}, "Opera", "1", "Rue", "9e", "Opera"},
        {"number and street", {}, {}, "12", "Main St", "Soho", "12 Main St"},
        {"street", {}, {}, {}, "Main St", "Soho", "Main St"},
        {"number without street", {}, {}, "12", {}, "Soho", "Soho"},
        {"nothing", {}, {}, {}, {}, {}, "-33.868800, 151.209300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The placemark has no locality, so only the fields set below can shape the address.
        auto placemark = makePlacemark(-33.8688, 151.2093, std::nullopt);
        placemark->formattedAddressLines = c.lines;
        placemark->name = c.name;
        placemark->subThoroughfare = c.subThoroughfare;
        placemark->thoroughfare = c.thoroughfare;
        placemark->subLocality = c.subLocality;
        EXPECT_EQ(TRLocation::initWithPlacemark(placemark)->formattedAddress(), c.expected);
    }
    FakeGeocoding geocoding;
    // A fix whose lookup is still pending also falls back to its coordinate text.
    EXPECT_EQ(placeAt(48.8566, 2.3522)->formattedAddress(), "48.856600, 2.352200");
}

// A place made from a placemark is Found at once. It takes its location from that placemark, is
// not saved, and asks the geocoder nothing.
TEST(TRLocation, SearchResultIsFoundAtOnceWithoutLookup) {
    FakeGeocoding geocoding;
    auto placemark = makePlacemark(48.8566, 2.3522, "Paris");
    auto place = TRLocation::initWithPlacemark(placemark);
    EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusFound);
    EXPECT_EQ(place->placemark(), placemark);
    EXPECT_EQ(place->clLocation(), placemark->location);
    EXPECT_FALSE(place->isSaved());
    EXPECT_EQ(geocoding.count(), 0u);
}

// Each block answers the newest request, so earlier blocks must leave no request unanswered that a
// later index would hit.
TEST(TRLocation, LookupOutcomes) {
    FakeGeocoding geocoding;

    // A fix starts its lookup at once; the place is kept alive by the pending request.
    std::weak_ptr<TRLocation> weak;
    {
        auto place = placeAt(1, 2);
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending);
        ASSERT_EQ(geocoding.count(), 1u);
        EXPECT_EQ(geocoding.last().location, Location(1, 2));
        weak = place;
    }
    // The pending request holds a strong reference, so the place outlives its last shared_ptr.
    ASSERT_FALSE(weak.expired());
    // Answering the request releases that reference.
    geocoding.failLast();
    // Failure with nothing to keep: status Failed, no placemark.
    {
        auto place = placeAt(1, 2);
        geocoding.failLast();
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusFailed);
        EXPECT_EQ(place->placemark(), nullptr);
    }
    // An empty answer without an error is a failure too.
    {
        auto place = placeAt(1, 2);
        // The newest request is answered with no placemarks and no error.
        geocoding.answer(geocoding.count() - 1, {}, std::nullopt);
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusFailed);
    }
    // Success, then a refresh that fails: the old address stays, readable during the lookup too.
    {
        auto place = placeAt(1, 2);
        auto first = makePlacemark(1, 2, "Town");
        std::vector<std::pair<TRPlacemarkStatus, std::shared_ptr<Placemark>>> seen;
        // The observer reads placemark() inside its callback to check that the placemark is stored
        // before the status changes.
        auto token = place->observePlacemarkStatus([&](const PropertyChange<TRPlacemarkStatus>& change) {
            seen.emplace_back(change.newValue, place->placemark());
        });
        geocoding.succeedLast(first);
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusFound);
        EXPECT_EQ(place->placemark(), first);
        // The placemark is stored before observers hear of status Found.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, TRPlacemarkStatusFound);
        EXPECT_EQ(seen[0].second, first);

        // A refresh sets the status to Pending but keeps the earlier placemark readable.
        place->refreshPlacemark();
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending);
        EXPECT_EQ(place->placemark(), first);
        geocoding.failLast();
        // Because a placemark is still held, a failed refresh returns to Found rather than Failed.
        EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusFound);
        EXPECT_EQ(place->placemark(), first);

        auto second = makePlacemark(1, 2, "Other");
        place->refreshPlacemark();
        geocoding.succeedLast(second);
        EXPECT_EQ(place->placemark(), second);
    }
}

namespace {
// Gives the Tokyo zone to any longitude above 100, ignoring latitude, and no zone otherwise.
class OffsetLookup : public TimeZoneLookup {
public:
    std::optional<TimeZone> timeZoneForCoordinate(double, double longitude) const override {
        return longitude > 100 ? TimeZone::named("Asia/Tokyo") : std::nullopt;
    }
};
} // namespace

// Before the towns are read, a place holds its spot's zone at once but stays pending (no "found" with
// no name: its header says "---", not "Unknown") and gets its names when they are in; the location
// service gives the process that zone at once.
TEST(TRLocation, ZoneAtOnceWhileTheTownsAreReadNamesLater) {
    FakeGeocoding geocoding;
    // Lookups are held back until namesArrive, so no request is counted before then.
    geocoding.holdNames();
    // The shared lookup is saved here and put back at the end of the test.
    const auto previous = TimeZoneLookup::shared();
    TimeZoneLookup::setShared(std::make_shared<OffsetLookup>());

    auto tokyo = TRLocation::initWithCLLocation(Location(35.6762, 139.6503));
    ASSERT_NE(tokyo, nullptr);
    EXPECT_EQ(tokyo->placemarkStatus(), TRPlacemarkStatusPending);
    // Even while pending, the place already carries a placemark with the zone but no locality.
    ASSERT_TRUE(tokyo->placemark() && tokyo->placemark()->timeZone);
    EXPECT_EQ(tokyo->placemark()->timeZone->identifier(), "Asia/Tokyo");
    EXPECT_FALSE(tokyo->placemark()->locality);
    // A spot with no zone still stays Pending.
    auto nowhere = TRLocation::initWithCLLocation(Location(10.0, -30.0));
    EXPECT_EQ(nowhere->placemarkStatus(), TRPlacemarkStatusPending);
    EXPECT_EQ(geocoding.count(), 0u);

    std::vector<TRPlacemarkStatus> heard;
    auto token =
        tokyo->observePlacemarkStatus([&](const PropertyChange<TRPlacemarkStatus>& c) { heard.push_back(c.newValue); });
    // Releasing the names sends both queued lookups, and observers hear Pending again.
    geocoding.namesArrive();
    ASSERT_EQ(geocoding.count(), 2u);
    EXPECT_EQ(tokyo->placemarkStatus(), TRPlacemarkStatusPending);
    EXPECT_EQ(tokyo->placemark()->timeZone->identifier(), "Asia/Tokyo"); // kept while the names come
    // Request 0 belongs to Tokyo because it was created first.
    geocoding.succeed(0, makePlacemark(35.6762, 139.6503, "Tokyo", "Asia/Tokyo"));
    EXPECT_EQ(tokyo->placemarkStatus(), TRPlacemarkStatusFound);
    EXPECT_EQ(tokyo->placemark()->locality, "Tokyo");
    EXPECT_EQ(heard, (std::vector<TRPlacemarkStatus>{TRPlacemarkStatusPending, TRPlacemarkStatusFound}));
    TimeZoneLookup::setShared(previous);
}

// No fake is needed, since a placemark-built place starts no lookup.
TEST(TRLocation, ObserversHearEverySetAndPriorWhenAsked) {
    auto place = TRLocation::initWithPlacemark(makePlacemark(1, 2, "Town"));
    std::vector<std::string> events;
    // The true argument asks for a Prior call before each set as well as the After call. Both
    // report the new value, and at both times the status is Found, which prints as 1.
    auto status = place->observePlacemarkStatus(
        [&](const PropertyChange<TRPlacemarkStatus>& c) {
            events.push_back((c.phase == ChangePhase::Prior ? "prior " : "after ") + std::to_string(c.newValue) +
                             " now " + std::to_string(place->placemarkStatus()));
        },
        true);
    auto nickname = place->observeNickname([&](const PropertyChange<std::optional<std::string>>& c) {
        events.push_back("name " + c.newValue.value_or("-"));
    });
    // Setters notify even when the value does not change.
    place->setPlacemarkStatus(TRPlacemarkStatusFound); // same value: still told
    place->setNickname("Home");
    place->setNickname("Home");
    // Notes have no observer here, so no event is expected.
    place->setNotes("not observed");
    EXPECT_EQ(events, (std::vector<std::string>{"prior 1 now 1", "after 1 now 1", "name Home", "name Home"}));
}

// A copy takes the placemark but drops the nickname, notes and saved flag.
TEST(TRLocation, CopyTakesThePlacemarkAndDropsTheUsersFields) {
    FakeGeocoding geocoding;
    auto place = placeAt(1, 2);
    // An address whose own location differs from the fix it was found for.
    auto placemark = makePlacemark(1.25, 2.5, "Town");
    geocoding.succeedLast(placemark);
    place->setNickname("Mine");
    place->setNotes("notes");
    place->setIsSaved(true);

    auto copy = place->copy();
    EXPECT_NE(copy, place);
    // The copy's location comes from the placemark (1.25, 2.5), not from the original fix.
    EXPECT_EQ(copy->clLocation(), Location(1.25, 2.5));
    EXPECT_EQ(copy->placemarkStatus(), TRPlacemarkStatusFound);
    ASSERT_NE(copy->placemark(), nullptr);
    // The copy holds its own placemark object, equal in value to the original's.
    EXPECT_NE(copy->placemark(), placemark);
    EXPECT_EQ(*copy->placemark(), *placemark);
    EXPECT_FALSE(copy->nickname());
    EXPECT_FALSE(copy->notes());
    EXPECT_FALSE(copy->isSaved());
    EXPECT_EQ(geocoding.count(), 1u);

    // Without a placemark the copy is made from the fix and looks its address up itself.
    auto failed = placeAt(3, 4);
    geocoding.failLast();
    auto fromFix = failed->copy();
    EXPECT_EQ(fromFix->clLocation(), Location(3, 4));
    EXPECT_EQ(fromFix->placemarkStatus(), TRPlacemarkStatusPending);
    // The requests are the first place's, the failed place's, and the copy's own lookup.
    EXPECT_EQ(geocoding.count(), 3u);
}

// Archive round trips and the rules applied when a place is read.
class TRLocationCoding : public ::testing::Test {
protected:
    // Archives under secure coding by default. The EXPECT flags a failed archive, which then
    // yields empty data.
    static PropertyData archive(const Codable& object, bool secure = true) {
        auto data = KeyedArchiver::archivedDataWithRootObject(object, secure);
        EXPECT_TRUE(data.has_value());
        return data.value_or(PropertyData{});
    }
    // Reads the data back as a TRLocation, secure by default.
    static std::shared_ptr<TRLocation> read(const PropertyData& data, bool secure = true) {
        return KeyedUnarchiver::unarchivedObjectOfClass<TRLocation>(data, secure);
    }
    FakeGeocoding geocoding;
};

TEST_F(TRLocationCoding, FoundPlaceRoundTripsWithoutLookup) {
    auto placemark = makePlacemark(48.8566, 2.3522, "Paris", "Europe/Paris");
    placemark->formattedAddressLines = {"Paris", "France"};
    auto place = TRLocation::initWithPlacemark(placemark);
    place->setNickname("Home");
    place->setNotes("Balcony faces west");

    auto back = read(archive(*place));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->clLocation().coordinate(), place->clLocation().coordinate());
    EXPECT_EQ(back->placemarkStatus(), TRPlacemarkStatusFound);
    ASSERT_NE(back->placemark(), nullptr);
    EXPECT_EQ(*back->placemark(), *placemark);
    EXPECT_EQ(back->nickname(), "Home");
    EXPECT_EQ(back->notes(), "Balcony faces west");
    // Reading marks a place as saved, even though it was never saved before archiving.
    EXPECT_TRUE(back->isSaved());
    EXPECT_EQ(geocoding.count(), 0u);
    // The hash survives the round trip because it depends only on the coordinate.
    EXPECT_EQ(back->hash(), place->hash());
}

TEST_F(TRLocationCoding, MissingNicknameAndUnfinishedLookups) {
    // Pending, no placemark, no nickname: named by coordinate, marked saved, looked up again.
    auto pending = placeAt(-33.8688, 151.2093);
    ASSERT_EQ(geocoding.count(), 1u);
    auto back = read(archive(*pending));
    ASSERT_NE(back, nullptr);
    // With no nickname and no locality, the coordinate in parentheses becomes the nickname.
    EXPECT_EQ(back->nickname(), "(-33.868800, 151.209300)");
    EXPECT_TRUE(back->isSaved());
    EXPECT_EQ(back->placemarkStatus(), TRPlacemarkStatusPending);
    // A place read while unresolved starts a new lookup.
    EXPECT_EQ(geocoding.count(), 2u);

    // Failed: the same.
    geocoding.fail(0);
    ASSERT_EQ(pending->placemarkStatus(), TRPlacemarkStatusFailed);
    back = read(archive(*pending));
    EXPECT_EQ(geocoding.count(), 3u);
    EXPECT_TRUE(back->isSaved());

    // A placemark with a locality names the place; stored while a refresh ran, it is looked up again.
    auto found = TRLocation::initWithPlacemark(makePlacemark(1, 2, "Town"));
    found->refreshPlacemark();
    const auto before = geocoding.count();
    back = read(archive(*found));
    // The placemark's locality becomes the nickname.
    EXPECT_EQ(back->nickname(), "Town");
    EXPECT_EQ(geocoding.count(), before + 1);
    // The lookup of a read place keeps the stored address if it fails.
    geocoding.failLast();
    EXPECT_EQ(back->placemarkStatus(), TRPlacemarkStatusFound);
    EXPECT_EQ(back->placemark()->locality, "Town");
}

// Writes whatever values a test wants under the place's keys.
class HandMadePlace : public Codable {
public:
    std::function<void(KeyedArchiver&)> write;
    std::string classNameForCoder() const override { return TRLocation::kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override { write(coder); }
};

TEST_F(TRLocationCoding, RefusesDamagedArchives) {
    HandMadePlace noFix;
    // An archive without a location is refused in both modes.
    noFix.write = [](KeyedArchiver& c) { c.encodeString("Home", TRLocationNicknameKey); };
    EXPECT_EQ(read(archive(noFix)), nullptr);
    EXPECT_EQ(read(archive(noFix, false), false), nullptr);

    HandMadePlace offGlobe;
    // A latitude of 95 is off the globe, so even a lenient read is refused.
    offGlobe.write = [](KeyedArchiver& c) { c.encodeLocation(Location(95, 0), TRLocationCLLocationKey); };
    EXPECT_EQ(read(archive(offGlobe, false), false), nullptr);

    // A number where the nickname text belongs: refused under secure coding, ignored otherwise.
    HandMadePlace wrongType;
    wrongType.write = [](KeyedArchiver& c) {
        c.encodeLocation(Location(1, 2), TRLocationCLLocationKey);
        c.encodeValue(PropertyValue(42), TRLocationNicknameKey);
        c.encodeInteger(TRPlacemarkStatusFound, TRLocationPlacemarkStatusKey);
    };
    // The data was archived without secure coding, but this read uses the secure default and
    // refuses it.
    EXPECT_EQ(read(archive(wrongType, false)), nullptr);
    auto lenient = read(archive(wrongType, false), false);
    ASSERT_NE(lenient, nullptr);
    // The bad nickname is dropped and replaced by the coordinate fallback.
    EXPECT_EQ(lenient->nickname(), "(1.000000, 2.000000)");
    // Status Found without a placemark is looked up again.
    EXPECT_EQ(lenient->placemarkStatus(), TRPlacemarkStatusPending);

    // Bytes that are not an archive at all give null.
    EXPECT_EQ(read(PropertyData{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}, false), nullptr);
    // Only the lenient read started a lookup. Refused archives never reach the geocoder.
    EXPECT_EQ(geocoding.count(), 1u);
}

} // namespace
} // namespace tarvo
