/*
 * Gives the fuzzer a single Codable whose fields cover each keyed-archive encode/decode pair:
 * object, location, integer, string, double, bool, data, date and generic value. A child of the
 * same type makes decoding recurse. encodeWithCoder and initWithCoder use the same keys, so
 * whatever the reader accepts can be archived again and read back.
 */
#pragma once
// A record that reads every kind of key the keyed-archive reader offers, and can hold itself, so
// that fuzzed archives reach every decoding path (nesting, sharing, cycles).
#include "platform/system/KeyedArchive.h"
#include "platform/system/Placemark.h"

namespace tarvo::fuzz {

struct FuzzRecord : Codable {
    // The class name written into archives for this record and returned by classNameForCoder.
    static constexpr const char* kCoderClassName = "TRLocation";
    std::shared_ptr<Placemark> placemark;
    std::optional<Location> clLocation;
    std::int64_t placemarkStatus = 0;
    std::optional<std::string> nickname;
    std::optional<std::string> notes;
    double weight = 0;
    bool flag = false;
    std::optional<PropertyData> blob;
    std::optional<Instant> when;
    std::optional<PropertyValue> extra;
    // Holding its own type lets archives nest records, and through shared pointers a record can
    // reach one already decoded or itself.
    std::shared_ptr<FuzzRecord> child;

    std::string classNameForCoder() const override { return kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeObject(placemark, "placemark");
        c.encodeLocation(clLocation, "clLocation");
        c.encodeInteger(placemarkStatus, "placemarkStatus");
        c.encodeString(nickname, "nickname");
        c.encodeString(notes, "notes");
        c.encodeDouble(weight, "weight");
        c.encodeBool(flag, "flag");
        c.encodeData(blob, "blob");
        c.encodeDate(when, "when");
        c.encodeValue(extra, "extra");
        c.encodeObject(child, "child");
    }
    static std::shared_ptr<FuzzRecord> initWithCoder(KeyedUnarchiver& c) {
        auto r = std::make_shared<FuzzRecord>();
        r->placemark = c.decodeObjectOfClass<Placemark>("placemark");
        r->clLocation = c.decodeLocation("clLocation");
        r->placemarkStatus = c.decodeInteger("placemarkStatus");
        r->nickname = c.decodeString("nickname");
        r->notes = c.decodeString("notes");
        r->weight = c.decodeDouble("weight");
        r->flag = c.decodeBool("flag");
        r->blob = c.decodeData("blob");
        r->when = c.decodeDate("when");
        r->extra = c.decodeValue("extra");
        r->child = c.decodeObjectOfClass<FuzzRecord>("child");
        return r;
    }
};

} // namespace tarvo::fuzz
