/*
 * Tests the keyed archiver and unarchiver on small Codable records. The round trips cover binary
 * and XML property lists, and one test checks the layout written: $archiver, $version, $objects
 * with "$null" at index 0, and $top. Helpers build archives by hand from an $objects array in
 * which each PropertyUID is an index into that array, so tests can point references out of range,
 * into cycles or at the wrong class. Damaged or hostile input must fail with a specific code in
 * the archive error domain. Secure mode refuses a value of the wrong class or type, while lenient
 * mode reads it as absent or zero.
 */
#include "platform/system/KeyedArchive.h"
#include "platform/system/Placemark.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace tarvo;

namespace {

// A small record like the place model: nested object, scalars, optional strings.
struct Note : Codable {
    // This name is written into the class dictionary and matched on decode; hand-built archives
    // address this record as "TestNote".
    static constexpr const char* kCoderClassName = "TestNote";
    std::optional<std::string> text;
    std::int64_t status = 0;
    double weight = 0;
    bool flag = false;
    std::optional<PropertyData> blob;
    std::optional<Location> fix;
    std::shared_ptr<Placemark> placemark;
    // When both members point to one object, decoding gives back one shared pointer for both keys,
    // as the round trip checks.
    std::shared_ptr<Placemark> samePlacemark; // the same object as `placemark`, or another
    std::optional<PropertyValue> extra;

    std::string classNameForCoder() const override { return kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeObject(placemark, "placemark");
        c.encodeObject(samePlacemark, "again");
        c.encodeString(text, "text");
        c.encodeInteger(status, "status");
        c.encodeDouble(weight, "weight");
        c.encodeBool(flag, "flag");
        c.encodeData(blob, "blob");
        c.encodeLocation(fix, "fix");
        c.encodeValue(extra, "extra");
    }
    // Runs when an object of class TestNote is decoded; nested placemarks go through
    // decodeObjectOfClass, which refuses another class in secure mode.
    static std::shared_ptr<Note> initWithCoder(KeyedUnarchiver& c) {
        auto n = std::make_shared<Note>();
        n->placemark = c.decodeObjectOfClass<Placemark>("placemark");
        n->samePlacemark = c.decodeObjectOfClass<Placemark>("again");
        n->text = c.decodeString("text");
        n->status = c.decodeInteger("status");
        n->weight = c.decodeDouble("weight");
        n->flag = c.decodeBool("flag");
        n->blob = c.decodeData("blob");
        n->fix = c.decodeLocation("fix");
        n->extra = c.decodeValue("extra");
        return n;
    }
};

// A record that holds a record of its own kind (to build cycles and deep chains).
struct Chain : Codable {
    static constexpr const char* kCoderClassName = "TestChain";
    std::shared_ptr<Chain> next;
    std::string classNameForCoder() const override { return kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObject(next, "next"); }
    // With next pointing back up the chain or down a long run of links, decoding recurses through
    // decodeObjectOfClass, which is where the cycle and depth checks apply.
    static std::shared_ptr<Chain> initWithCoder(KeyedUnarchiver& c) {
        auto n = std::make_shared<Chain>();
        n->next = c.decodeObjectOfClass<Chain>("next");
        return n;
    }
};

// Fills the name, address parts, zone and address lines, so the round trip compares real values.
std::shared_ptr<Placemark> paris() {
    auto p = std::make_shared<Placemark>(Location({48.8566, 2.3522}, 35.0, 5.0, 3.0, Instant(1.7e9)));
    p->name = "Paris";
    p->locality = "Paris";
    p->administrativeArea = "Île-de-France";
    p->country = "France";
    p->ISOcountryCode = "FR";
    p->timeZone = TimeZone::named("Europe/Paris");
    p->formattedAddressLines = {"Paris", "Île-de-France", "France"};
    return p;
}

// A reference into $objects; uid(0) is the "$null" slot, an absent object, as the written layout
// shows for an empty next.
PropertyValue uid(std::uint64_t v) { return PropertyValue(PropertyUID{v}); }

// A keyed archive from hand-made $objects and $top.
PropertyData archive(PropertyArray objects, PropertyDictionary top = {{"root", uid(1)}}) {
    // The $archiver name and $version 100000 match what the archiver writes; the default $top
    // points root at $objects[1], the first entry after "$null".
    PropertyDictionary root{{"$archiver", PropertyValue("NSKeyedArchiver")},
                            {"$version", PropertyValue(100000)},
                            {"$objects", PropertyValue(std::move(objects))},
                            {"$top", PropertyValue(std::move(top))}};
    return *serializePropertyList(PropertyValue(std::move(root)));
}

// $classes lists only the name itself; the archiver also adds NSObject, but these hand-built
// archives still decode without it.
PropertyValue classInfo(const std::string& name) {
    return PropertyValue(PropertyDictionary{{"$classname", PropertyValue(name)},
                                            {"$classes", PropertyValue(PropertyArray{PropertyValue(name)})}});
}

} // namespace

TEST(KeyedArchive, RoundTripOfScalarsObjectsAndValuesInBothFormats) {
    Note note;
    note.text = "Notes with ünïcode";
    note.status = -2;
    note.weight = 0.1;
    note.flag = true;
    // Bytes 0 and 254 check that data survive as raw bytes, not text.
    note.blob = PropertyData{0, 1, 254};
    note.fix = Location({-33.8688, 151.2093}, 12.5, 10.0, -1.0, Instant(1.6e9 + 0.25));
    note.placemark = paris();
    note.samePlacemark = note.placemark;
    note.extra = PropertyValue(PropertyDictionary{
        {"list", PropertyValue(PropertyArray{PropertyValue(1), PropertyValue("two"), PropertyValue(3.5)})},
        {"when", PropertyValue(Instant(1e9))}});

    for (auto format : {PropertyListFormat::Binary, PropertyListFormat::XML}) {
        PlatformError error;
        auto data = KeyedArchiver::archivedDataWithRootObject(note, true, &error, format);
        ASSERT_TRUE(data) << error.message;
        auto back = KeyedUnarchiver::unarchivedObjectOfClass<Note>(*data, true, &error);
        ASSERT_TRUE(back) << error.message;
        EXPECT_EQ(back->text, note.text);
        EXPECT_EQ(back->status, -2);
        // 0.1 has no exact binary form, so exact equality shows the double survives bit for bit in
        // both formats.
        EXPECT_EQ(back->weight, 0.1);
        EXPECT_TRUE(back->flag);
        EXPECT_EQ(back->blob, note.blob);
        EXPECT_EQ(back->fix, note.fix);
        ASSERT_TRUE(back->placemark);
        EXPECT_EQ(*back->placemark, *note.placemark);
        EXPECT_EQ(back->placemark->timeZone->identifier(), "Europe/Paris");
        EXPECT_EQ(back->samePlacemark, back->placemark); // one object, decoded once
        EXPECT_EQ(back->extra, note.extra);
    }

    // Absent objects read as absent; missing scalar keys read as zero.
    Note empty;
    // A default Note: every optional empty and placemark null.
    auto data = KeyedArchiver::archivedDataWithRootObject(empty, true);
    auto back = KeyedUnarchiver::unarchivedObjectOfClass<Note>(*data, true);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->text || back->blob || back->fix || back->placemark || back->extra);
}

TEST(KeyedArchive, WritesTheKeyedArchiveLayout) {
    Chain chain;
    auto data = KeyedArchiver::archivedDataWithRootObject(chain, false);
    auto plist = parsePropertyList(*data);
    ASSERT_TRUE(plist);
    const auto& root = *plist->get<PropertyDictionary>();
    EXPECT_EQ(*root.at("$archiver").get<std::string>(), "NSKeyedArchiver");
    EXPECT_EQ(*root.at("$version").get<std::int64_t>(), 100000);
    const auto& objects = *root.at("$objects").get<PropertyArray>();
    EXPECT_EQ(*objects[0].get<std::string>(), "$null");
    EXPECT_EQ(root.at("$top").get<PropertyDictionary>()->at("root"), uid(1));
    const auto& object = *objects[1].get<PropertyDictionary>();
    // next was null, so it is stored as uid(0), pointing at "$null".
    EXPECT_EQ(object.at("next"), uid(0));
    // $class holds a UID whose value indexes $objects, where the class dictionary sits.
    const auto& cls = *objects[object.at("$class").get<PropertyUID>()->value].get<PropertyDictionary>();
    EXPECT_EQ(*cls.at("$classname").get<std::string>(), "TestChain");
    EXPECT_EQ(cls.at("$classes"), PropertyValue(PropertyArray{PropertyValue("TestChain"), PropertyValue("NSObject")}));
}

TEST(KeyedArchive, RefusesMalformedInputWithAnError) {
    const PropertyValue chainClass = classInfo("TestChain");
    PropertyData deep;
    {
        PropertyArray objects{PropertyValue("$null")};
        // Object i (1 to 100) links to i + 1 and the last to 0 ("$null"); all share the class at
        // index 101, just past the links. A chain of 100 nested objects already passes the
        // unarchiver's depth limit.
        for (std::uint64_t i = 1; i <= 100; ++i) {
            PropertyDictionary link;
            link.emplace("$class", PropertyUID{101});
            link.emplace("next", PropertyUID{i < 100 ? i + 1 : 0});
            objects.emplace_back(std::move(link));
        }
        objects.push_back(chainClass);
        deep = archive(objects);
    }
    // A text with a NUL inside (which the property-list library cannot hand out safely).
    PropertyData nulInText = archive({PropertyValue("$null"), PropertyValue("xQy")});
    // 'Q' appears nowhere else in this archive's keys and strings, so zeroing it puts one NUL in
    // the middle of "xQy".
    for (auto& byte : nulInText)
        if (byte == 'Q')
            byte = 0;
    // &#x0; is an XML character reference to NUL, placed inside the $archiver string.
    const std::string xmlText = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>$archiver</key>"
                                "<string>NSKeyedArchiver&#x0;</string></dict></plist>";
    const PropertyData xmlWithNul(xmlText.begin(), xmlText.end());
    struct Case {
        const char* what;
        PropertyData data;
        int code;
    };
    // A root UID of 9 or a $class UID of 7 with too few objects is BadReference; a $class pointing
    // at the integer 5 has no name; objects 1 and 2 pointing at each other form a Cycle; a class
    // named Other where TestChain is wanted is WrongClass in secure mode; an empty $top has no
    // root; one byte over kMaxArchiveBytes is TooLarge.
    const Case cases[] = {
        {"empty", {}, ArchiveErrorMalformed},
        {"text", PropertyData{'h', 'i'}, ArchiveErrorMalformed},
        {"oversized", PropertyData(KeyedUnarchiver::kMaxArchiveBytes + 1, 'x'), ArchiveErrorTooLarge},
        {"plain plist", *serializePropertyList(PropertyValue(PropertyDictionary{{"a", PropertyValue(1)}})),
         ArchiveErrorMalformed},
        {"root uid out of range", archive({PropertyValue("$null")}, {{"root", uid(9)}}), ArchiveErrorBadReference},
        {"class uid out of range",
         archive({PropertyValue("$null"), PropertyValue(PropertyDictionary{{"$class", uid(7)}})}),
         ArchiveErrorBadReference},
        {"class without name",
         archive({PropertyValue("$null"), PropertyValue(PropertyDictionary{{"$class", uid(2)}}), PropertyValue(5)}),
         ArchiveErrorMalformed},
        {"self cycle",
         archive({PropertyValue("$null"), PropertyValue(PropertyDictionary{{"$class", uid(3)}, {"next", uid(2)}}),
                  PropertyValue(PropertyDictionary{{"$class", uid(3)}, {"next", uid(1)}}), chainClass}),
         ArchiveErrorCycle},
        {"too deep", deep, ArchiveErrorTooDeep},
        {"wrong class in secure mode",
         archive({PropertyValue("$null"), PropertyValue(PropertyDictionary{{"$class", uid(2)}}), classInfo("Other")}),
         ArchiveErrorWrongClass},
        {"no root", archive({PropertyValue("$null")}, {}), ArchiveErrorNoRoot},
        {"NUL in text", nulInText, ArchiveErrorMalformed},
        {"NUL in XML text", xmlWithNul, ArchiveErrorMalformed},
    };
    for (const auto& c : cases) {
        PlatformError error;
        auto object = KeyedUnarchiver::unarchivedObjectOfClass<Chain>(c.data, true, &error);
        EXPECT_FALSE(object) << c.what;
        EXPECT_EQ(error.domain, kArchiveErrorDomain) << c.what;
        EXPECT_EQ(error.code, c.code) << c.what << ": " << error.message;
        // The NUL cases must also name NUL in the message.
        if (std::string(c.what).find("NUL") != std::string::npos) {
            EXPECT_NE(error.message.find("NUL"), std::string::npos) << c.what;
        }
    }
}

TEST(KeyedArchive, SecureCodingChecksEveryTypeWhileLenientModeReadsAbsent) {
    // A note whose "text" holds a number and whose "placemark" is of another class.
    auto data = archive({PropertyValue("$null"),
                         PropertyValue(PropertyDictionary{{"$class", uid(2)}, {"text", uid(3)}, {"placemark", uid(4)}}),
                         classInfo("TestNote"), PropertyValue(42),
                         PropertyValue(PropertyDictionary{{"$class", uid(5)}}), classInfo("TestChain")});
    PlatformError error;
    // In secure mode the integer under "text" and the TestChain under "placemark" make the whole
    // decode fail as WrongClass.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<Note>(data, true, &error));
    EXPECT_EQ(error.code, ArchiveErrorWrongClass);

    // Lenient mode still returns the note, with both mismatched members read as absent.
    auto lenient = KeyedUnarchiver::unarchivedObjectOfClass<Note>(data, false, &error);
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->text);
    EXPECT_FALSE(lenient->placemark);

    // Scalars of the wrong type: text where a number belongs.
    auto wrongScalar = archive({PropertyValue("$null"),
                                PropertyValue(PropertyDictionary{{"$class", uid(2)}, {"status", PropertyValue("1")}}),
                                classInfo("TestNote")});
    // The string "1" under an integer key is WrongType in secure mode; lenient mode does not
    // convert it, so status stays 0.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<Note>(wrongScalar, true, &error));
    EXPECT_EQ(error.code, ArchiveErrorWrongType);
    auto lenientScalar = KeyedUnarchiver::unarchivedObjectOfClass<Note>(wrongScalar, false);
    ASSERT_TRUE(lenientScalar);
    EXPECT_EQ(lenientScalar->status, 0);
}

TEST(KeyedArchive, PlacemarkRefusesAnInvalidLocationAndForgetsUnknownZones) {
    auto bad = paris();
    // Latitude 95 is out of range; Placemark's own decoder refuses it, reported as Refused rather
    // than as a format error.
    bad->location = Location(95.0, 2.0);
    bad->timeZone.reset();
    auto data = KeyedArchiver::archivedDataWithRootObject(*bad, true);
    PlatformError error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<Placemark>(*data, true, &error));
    EXPECT_EQ(error.code, ArchiveErrorRefused);

    // An archive naming a zone this machine does not know keeps the rest of the address.
    KeyedArchiver archiver(true);
    // Writes under Placemark's class name, so the real Placemark decoder reads it, with a zone
    // identifier no zone database has.
    struct OddZone : Codable {
        std::string classNameForCoder() const override { return Placemark::kCoderClassName; }
        void encodeWithCoder(KeyedArchiver& c) const override {
            c.encodeLocation(Location(10, 20), "location");
            c.encodeString("Mars/Olympus_Mons", "timeZone");
            c.encodeString("Somewhere", "locality");
        }
    } odd;
    auto back = KeyedUnarchiver::unarchivedObjectOfClass<Placemark>(
        *KeyedArchiver::archivedDataWithRootObject(odd, true), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->locality, "Somewhere");
    // The unknown zone reads as no timeZone while the decode succeeds and locality stays.
    EXPECT_FALSE(back->timeZone);
}

namespace tarvo {
namespace {

// The fuzzer's hostile property lists (shared references fanning out, a cycle, and containers shared
// across levels that once took seconds to expand) are refused as damaged. (The chain of shared objects
// in a place's nickname is read as a place by the saved-place tests.)
TEST(KeyedArchive, HostileSeedsAreRefused) {
    // Seeds come from the fuzz corpus under TARVO_SOURCE_DIR, or under the working directory when
    // it is unset.
    const std::string dir = std::string(std::getenv("TARVO_SOURCE_DIR") ? std::getenv("TARVO_SOURCE_DIR") : ".") +
                            "/fuzz/corpus/keyed_archive/";
    for (const char* name : {"fan_out_bomb.bplist", "cycle.bplist", "shared_containers.bplist"}) {
        SCOPED_TRACE(name);
        std::ifstream in(dir + name, std::ios::binary);
        ASSERT_TRUE(in) << dir + name;
        const PropertyData bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Lenient mode, which reads a wrong class as absent, so a refusal here must come from the
        // structural checks.
        KeyedUnarchiver coder(bytes, false);
        // The constructor may already report the damage; decodeValue runs only when it did not,
        // and either way an error and no value must result.
        auto value = coder.error() ? std::nullopt : coder.decodeValue("root");
        EXPECT_TRUE(coder.error().has_value());
        EXPECT_FALSE(value.has_value());
    }
}

} // namespace
} // namespace tarvo
