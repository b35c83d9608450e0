// What the location header and popup print for a place, and the coordinate fields' rules.
#include "LocationTestSupport.h"
#include "platform/core/Calendar.h"
#include "shell/LocationTexts.h"

#include "platform/core/Gazetteer.h"
#include "platform/system/Geocoder.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

// A place at 48.856613, 2.352222 in the given address state, with an optional nickname.
std::shared_ptr<TRLocation> parisAt(TRPlacemarkStatus status, std::optional<std::string> nickname,
                                    std::shared_ptr<Placemark> address = nullptr) {
    auto place = TRLocation::initWithPlacemark(std::make_shared<Placemark>(Location(48.856613, 2.352222)));
    place->setPlacemark(std::move(address));
    place->setPlacemarkStatus(status);
    place->setNickname(std::move(nickname));
    return place;
}

std::shared_ptr<Placemark> address(std::optional<std::string> locality, std::optional<std::string> name,
                                   std::optional<std::string> number, std::optional<std::string> street,
                                   std::optional<std::string> district) {
    auto p = std::make_shared<Placemark>(Location(48.856613, 2.352222));
    p->locality = std::move(locality);
    p->name = std::move(name);
    p->subThoroughfare = std::move(number);
    p->thoroughfare = std::move(street);
    p->subLocality = std::move(district);
    return p;
}

} // namespace

TEST(LocationHeaderTexts, StatusAndNicknameTable) {
    const auto full = address("Paris", "Hôtel de Ville", "29", "Rue de Rivoli", "4e");
    struct Case {
        TRPlacemarkStatus status;
        std::optional<std::string> nickname;
        std::shared_ptr<Placemark> address;
        const char* city;
        const char* line;
    };
    const Case cases[] = {
        {TRPlacemarkStatusPending, std::nullopt, nullptr, "---", "48.856613, 2.352222"},
        {TRPlacemarkStatusPending, "Home", full, "---", "48.856613, 2.352222"},
        {TRPlacemarkStatusFailed, std::nullopt, nullptr, "Unavailable", "48.856613, 2.352222"},
        {TRPlacemarkStatusFailed, "", nullptr, "Unavailable", "48.856613, 2.352222"},
        {TRPlacemarkStatusFailed, "Home", nullptr, "Home", "48.856613, 2.352222"},
        {TRPlacemarkStatusFound, std::nullopt, full, "Paris", "Hôtel de Ville"},
        {TRPlacemarkStatusFound, "", full, "Paris", "Hôtel de Ville"},
        {TRPlacemarkStatusFound, "Home", full, "Home", "Hôtel de Ville"},
        {TRPlacemarkStatusFound, std::nullopt, address(std::nullopt, std::nullopt, "29", "Rue de Rivoli", std::nullopt),
         "Unknown", "29 Rue de Rivoli"},
        {TRPlacemarkStatusFound, std::nullopt, address("Paris", std::nullopt, std::nullopt, "Rue de Rivoli", "4e"),
         "Paris", "Rue de Rivoli"},
        // A street number without a street is no address line: on to the district, then the coordinates.
        {TRPlacemarkStatusFound, std::nullopt, address("Paris", std::nullopt, "29", std::nullopt, "4e"), "Paris", "4e"},
        {TRPlacemarkStatusFound, std::nullopt, address("Paris", std::nullopt, "29", std::nullopt, std::nullopt),
         "Paris", "48.856613, 2.352222"},
        {TRPlacemarkStatusFound, std::nullopt, nullptr, "Unknown", "48.856613, 2.352222"},
        // A town named after itself says its name once: the coordinates stand under it.
        {TRPlacemarkStatusFound, std::nullopt, address("Paris", "Paris", std::nullopt, std::nullopt, std::nullopt),
         "Paris", "48.856613, 2.352222"},
        {TRPlacemarkStatusFound, "Paris", full, "Paris", "Hôtel de Ville"},
    };
    for (const auto& c : cases) {
        auto place = parisAt(c.status, c.nickname, c.address);
        auto texts = locationHeaderTexts(*place);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->cityLine.toStdString(), c.city)
            << "status " << c.status << " nickname " << c.nickname.value_or("<none>");
        EXPECT_EQ(texts->addressLine.toStdString(), c.line) << "status " << c.status;
    }
    EXPECT_FALSE(locationHeaderTexts(*parisAt(static_cast<TRPlacemarkStatus>(7), "Home")).has_value());
}

// A town chosen from the place search (the real gazetteer) is named once in the header, and a spot
// inside a city by its city with the district under it.
TEST(LocationHeaderTexts, SearchedTownsAndCityDistrictsAreNamedAsAPersonExpects) {
    if (Gazetteer::shared().isEmpty())
        GTEST_SKIP() << "no gazetteer data: " << Gazetteer::shared().error();
    const auto sydney = PlaceSearch::placemarksForQuery("Sydney", 1);
    ASSERT_EQ(sydney.size(), 1u);
    auto texts = locationHeaderTexts(*TRLocation::initWithPlacemark(sydney[0]));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->cityLine.toStdString(), "Sydney");
    EXPECT_NE(texts->addressLine, texts->cityLine);

    const auto mitte = ReverseGeocoder::placemarksForLocation(Location(52.5200, 13.4050));
    ASSERT_EQ(mitte.size(), 1u);
    texts = locationHeaderTexts(*TRLocation::initWithPlacemark(mitte[0]));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->cityLine.toStdString(), "Berlin");
    EXPECT_EQ(texts->addressLine.toStdString(), "Mitte");
}

TEST(LocationHeaderTexts, CoordinatesKeepSixDecimalsAndSigns) {
    EXPECT_EQ(coordinatePairText(Location(-33.8688, 151.2093)).toStdString(), "-33.868800, 151.209300");
    EXPECT_EQ(coordinatePairText(Location(0.0000004, -0.5)).toStdString(), "0.000000, -0.500000");
    EXPECT_EQ(degreesText(-90).toStdString(), "-90.000000°");
}

TEST(LocationPopupTexts, ElevationInMetresOrFeet) {
    EXPECT_EQ(elevationText(100, true).toStdString(), "100.0 m");
    EXPECT_EQ(elevationText(100, false).toStdString(), "328.0 ft"); // 3.28 feet to the metre
    EXPECT_EQ(elevationText(-28.04, true).toStdString(), "-28.0 m");
    EXPECT_EQ(elevationText(std::nan(""), false).toStdString(), "---");
}

TEST(LocationPopupTexts, AddressAndZoneByStatus) {
    auto lines = address("Paris", "Paris", std::nullopt, std::nullopt, std::nullopt);
    lines->formattedAddressLines = {"Paris", "Île-de-France", "France"};
    auto zoned = lines->copy();
    zoned->timeZone = TimeZone::named("Europe/Paris");

    auto pending = locationPopupAddressTexts(*parisAt(TRPlacemarkStatusPending, std::nullopt, zoned));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->address.toStdString(), "---");
    EXPECT_EQ(pending->timeZone.toStdString(), "---");

    auto failed = locationPopupAddressTexts(*parisAt(TRPlacemarkStatusFailed, "Home"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->address.toStdString(), "Unavailable");
    EXPECT_EQ(failed->timeZone.toStdString(), "Unavailable");

    auto noZone = locationPopupAddressTexts(*parisAt(TRPlacemarkStatusFound, std::nullopt, lines));
    ASSERT_TRUE(noZone);
    EXPECT_EQ(noZone->address.toStdString(), "Paris\nÎle-de-France\nFrance");
    EXPECT_EQ(noZone->timeZone.toStdString(), "Unknown");

    auto found = locationPopupAddressTexts(*parisAt(TRPlacemarkStatusFound, std::nullopt, zoned));
    ASSERT_TRUE(found);
    // The generic name, without standard or summer time in it.
    EXPECT_EQ(found->timeZone, timeZoneDisplayName(*TimeZone::named("Europe/Paris")));
    EXPECT_FALSE(found->timeZone.isEmpty());
    EXPECT_FALSE(found->timeZone.contains(QStringLiteral("Summer"))) << found->timeZone.toStdString();
    EXPECT_FALSE(found->timeZone.contains(QStringLiteral("Standard"))) << found->timeZone.toStdString();

    EXPECT_FALSE(locationPopupAddressTexts(*parisAt(static_cast<TRPlacemarkStatus>(-1), std::nullopt)).has_value());
}

TEST(CoordinateFields, TypingFilter) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},     {"-33.8688", true}, {"151.2093", true}, {"--5", false}, {"-", true},   {".", true},
        {"5-", false},  {"1.2.3", false},   {"1..", false},     {"12a", false}, {"+5", false}, {" 5", false},
        {"1e5", false}, {"4,5", true},      {"4,5.", false},    {"4,,", false}, {"٣", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coordinateFieldAccepts(QString::fromUtf8(c.text)), c.accepted) << '"' << c.text << '"';
}

TEST(CoordinateFields, ReadingRefusesWhatIsNoCoordinate) {
    struct Case {
        const char* text;
        double limit;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"-33.8688", 90, -33.8688},
        {"90", 90, 90.0},
        {"-180", 180, -180.0},
        {"0", 90, 0.0},
        {".5", 90, 0.5},
        {"5.", 90, 5.0},
        {"", 90, std::nullopt},
        {"-", 90, std::nullopt},
        {".", 90, std::nullopt},
        {"--5", 90, std::nullopt},
        {"5-", 90, std::nullopt},
        {"-.", 180, std::nullopt},
        {"90.000001", 90, std::nullopt},
        {"-91", 90, std::nullopt},
        {"180.5", 180, std::nullopt},
        {"99999999999999999999999999999", 180, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = parseCoordinateField(QString::fromUtf8(c.text), c.limit);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (value && c.value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << '"' << c.text << '"';
        }
    }
}

// A zone's name is true for the offset the system's rules give it: where ICU's region name stands
// for another offset (Almaty: "East Kazakhstan Time" is UTC+6, its clock is UTC+5 since March 2024;
// Nuuk: "West Greenland Time" is UTC-3, its clock UTC-2 since October 2023), the place's own
// location name and offset are shown; a zone without such a change keeps its region's name.
TEST(LocationPopupTexts, ZoneNamesAreTrueForTheSystemsOffset) {
    const Instant winter2026 = Calendar(*TimeZone::named("UTC")).dateFromComponents({2026, 12, 14, 12, 0, 0});
    const QString almaty = timeZoneDisplayName(*TimeZone::named("Asia/Almaty"), winter2026);
    EXPECT_FALSE(almaty.contains(QStringLiteral("East Kazakhstan"))) << almaty.toStdString();
    EXPECT_TRUE(almaty.endsWith(QStringLiteral("GMT+05:00)")) || almaty == QStringLiteral("Kazakhstan Time"))
        << almaty.toStdString();
    const QString nuuk = timeZoneDisplayName(*TimeZone::named("America/Nuuk"), winter2026);
    EXPECT_FALSE(nuuk.contains(QStringLiteral("West Greenland"))) << nuuk.toStdString();
    EXPECT_TRUE(nuuk.endsWith(QStringLiteral("GMT-02:00)")) || nuuk.contains(QStringLiteral("Greenland Time")))
        << nuuk.toStdString();
    // before the change the region's name was true
    const Instant winter2020 = Calendar(*TimeZone::named("UTC")).dateFromComponents({2020, 12, 14, 12, 0, 0});
    EXPECT_EQ(timeZoneDisplayName(*TimeZone::named("Asia/Almaty"), winter2020), QStringLiteral("East Kazakhstan Time"));
    // no change: the region's name
    EXPECT_EQ(timeZoneDisplayName(*TimeZone::named("Europe/Paris"), winter2026),
              QStringLiteral("Central European Time"));
    EXPECT_EQ(timeZoneDisplayName(*TimeZone::named("Asia/Tokyo"), winter2026), QStringLiteral("Japan Time"));
}

// One naming style for every zone: the region's generic name, the same for a zone without summer
// time as for its neighbour with it, never a standard-time name; a zone with no region keeps ICU's.
TEST(LocationPopupTexts, ZoneNamesShareOneStyle) {
    const struct {
        const char* zone;
        const char* sameAs; // a zone of the same region, or nullptr
    } cases[] = {
        {"Australia/Brisbane", "Australia/Sydney"},
        {"Australia/Darwin", "Australia/Adelaide"},
        {"Australia/Eucla", nullptr},
        {"America/Phoenix", "America/Denver"},
        {"Asia/Kolkata", nullptr},
        {"Europe/Helsinki", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const QString name = timeZoneDisplayName(*TimeZone::named(c.zone));
        EXPECT_TRUE(name.endsWith(QStringLiteral(" Time"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QStringLiteral("Standard")) || name.contains(QStringLiteral("Daylight")) ||
                     name.contains(QStringLiteral("Summer")))
            << name.toStdString();
        if (c.sameAs) {
            EXPECT_EQ(name, timeZoneDisplayName(*TimeZone::named(c.sameAs)));
        }
    }
    EXPECT_FALSE(timeZoneDisplayName(*TimeZone::named("UTC")).isEmpty());
}
