#pragma once
// Keyed archives: object graphs written as property lists in the keyed-archive layout
// ($archiver "NSKeyedArchiver", $version 100000, $objects, $top with the root under "root"; objects
// refer to each other by UID; object dictionaries carry a $class reference to a
// {$classname, $classes} dictionary; UID 0 is "$null", the absent object).
//
// Reading refuses, with an error and never a crash: inputs over kMaxArchiveBytes, anything that is
// not such a property list, UIDs outside $objects, reference cycles, nesting deeper than
// kMaxObjectDepth, and values of the wrong type or class. With secure coding required every object
// read must be of the class asked for (strings, numbers, data, dates, arrays and dictionaries of
// those for the generic readers); without it a mismatch reads as absent.
#include "platform/core/Location.h"
#include "platform/system/PlatformError.h"
#include "platform/system/PropertyList.h"
#include <any>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class KeyedArchiver;
class KeyedUnarchiver;

enum ArchiveErrorCode : int {
    ArchiveErrorTooLarge = 1,     // input over the size limit
    ArchiveErrorMalformed = 2,    // not a property list, or not a keyed archive
    ArchiveErrorBadReference = 3, // a UID that points outside $objects, or at the wrong kind of entry
    ArchiveErrorCycle = 4,        // an object that (indirectly) contains itself
    ArchiveErrorWrongClass = 5,   // an object of a class other than the one asked for
    ArchiveErrorWrongType = 6,    // a value of the wrong type (text where a number is expected...)
    ArchiveErrorNoRoot = 7,       // no root object
    ArchiveErrorTooDeep = 8,      // objects nested deeper than kMaxObjectDepth
    ArchiveErrorRefused = 9,      // an object's own decoding refused its contents
    ArchiveErrorEncode = 10,      // the archive could not be written
};

// An object that can write itself into a keyed archive.
class Codable {
public:
    virtual ~Codable() = default;
    // The class name stored as $classname.
    virtual std::string classNameForCoder() const = 0;
    // $classes: the class and its ancestors, most derived first. Default: {name, "NSObject"}.
    virtual std::vector<std::string> classHierarchyForCoder() const;
    // Writes the object's keys with the coder's encode calls.
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// A type readable with decodeObjectOfClass<T>: its stored class name, and a factory that reads
// the current object's keys (nullptr, or coder.failWithError, refuses it).
template <class T>
concept KeyedDecodable = requires(KeyedUnarchiver& coder) {
    { T::kCoderClassName } -> std::convertible_to<std::string>;
    { T::initWithCoder(coder) } -> std::convertible_to<std::shared_ptr<T>>;
};

class KeyedArchiver {
public:
    explicit KeyedArchiver(bool requiresSecureCoding = false);
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    bool requiresSecureCoding() const;

    // Scalars, stored in the current object's dictionary.
    void encodeBool(bool value, const std::string& key);
    void encodeInteger(std::int64_t value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    // Objects, stored in $objects and referenced by UID; nullopt / nullptr stores "$null".
    void encodeString(const std::optional<std::string>& value, const std::string& key);
    void encodeData(const std::optional<PropertyData>& value, const std::string& key);
    void encodeDate(const std::optional<Instant>& value, const std::string& key);
    // A string, number, data, date, array or string-keyed dictionary of those (as NSString,
    // NSNumber, NSData, NSDate, NSArray, NSDictionary). UIDs are not encodable.
    void encodeValue(const std::optional<PropertyValue>& value, const std::string& key);
    // A location fix (class "CLLocation": latitude, longitude, altitude, horizontalAccuracy,
    // verticalAccuracy, timestamp).
    void encodeLocation(const std::optional<Location>& value, const std::string& key);
    // An object; the same object (by address) encoded twice is stored once.
    void encodeObject(const Codable* object, const std::string& key);
    template <class T> void encodeObject(const std::shared_ptr<T>& object, const std::string& key) {
        encodeObject(static_cast<const Codable*>(object.get()), key);
    }

    // Ends the archive: the objects encoded at top level so far become $top ("root" for the root
    // object), and the property list is returned. The archiver is spent afterwards.
    PropertyData encodedData(PropertyListFormat format = PropertyListFormat::Binary);

    // One call: an archive whose root object is `root`.
    static std::optional<PropertyData>
    archivedDataWithRootObject(const Codable& root, bool requiringSecureCoding, PlatformError* error = nullptr,
                               PropertyListFormat format = PropertyListFormat::Binary);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class KeyedUnarchiver {
public:
    static constexpr std::size_t kMaxArchiveBytes = 1u << 20;
    static constexpr int kMaxObjectDepth = 32;

    // Parses and checks the archive's frame; see error(). The top level is the current object.
    explicit KeyedUnarchiver(const PropertyData& data, bool requiresSecureCoding = false);
    KeyedUnarchiver(const std::uint8_t* data, std::size_t size, bool requiresSecureCoding = false);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool requiresSecureCoding() const;
    // The first failure; once set, every decode returns absent / zero.
    const std::optional<PlatformError>& error() const;
    // Makes the whole decode fail (for initWithCoder implementations that refuse their input).
    void failWithError(const std::string& message, int code = ArchiveErrorRefused);

    // Keys of the current object.
    bool containsValueForKey(const std::string& key) const;
    // Scalars: missing -> false / 0. A value of another type is an error under secure coding and
    // reads as false / 0 otherwise. Integers accept whole numbers only; doubles accept integers.
    bool decodeBool(const std::string& key);
    std::int64_t decodeInteger(const std::string& key);
    double decodeDouble(const std::string& key);
    // Objects: missing or "$null" -> nullopt.
    std::optional<std::string> decodeString(const std::string& key);
    std::optional<PropertyData> decodeData(const std::string& key);
    std::optional<Instant> decodeDate(const std::string& key);
    std::optional<PropertyValue> decodeValue(const std::string& key);
    std::optional<Location> decodeLocation(const std::string& key);

    // An object of class T under `key` (nullptr when absent, of another class, or refused).
    // Objects referenced twice are decoded once and shared.
    template <KeyedDecodable T> std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        const std::any* cached = nullptr;
        auto uid = beginObject(key, std::string(T::kCoderClassName), &cached);
        if (cached) {
            auto p = std::any_cast<std::shared_ptr<T>>(cached);
            return p ? *p : nullptr;
        }
        if (!uid)
            return nullptr;
        std::shared_ptr<T> object = T::initWithCoder(*this);
        endObject(*uid, object ? std::any(object) : std::any());
        return error() ? nullptr : object;
    }

    // The root object of the archive.
    template <KeyedDecodable T> std::shared_ptr<T> decodeRootObjectOfClass() { return decodeObjectOfClass<T>("root"); }

    // One call: the root object of `data`, or nullptr with `error` set.
    template <KeyedDecodable T>
    static std::shared_ptr<T> unarchivedObjectOfClass(const PropertyData& data, bool requiresSecureCoding,
                                                      PlatformError* error = nullptr) {
        KeyedUnarchiver coder(data, requiresSecureCoding);
        std::shared_ptr<T> root = coder.error() ? nullptr : coder.decodeRootObjectOfClass<T>();
        if (!root && !coder.error())
            coder.failWithError("the archive holds no root object of the class asked for", ArchiveErrorNoRoot);
        if (error && coder.error())
            *error = *coder.error();
        return coder.error() ? nullptr : root;
    }

private:
    // The value under `key` when it is of property-list kind T; a value of another kind is a
    // wrong-class mismatch whose message says the value "is not <what>".
    template <typename T> std::optional<T> decodeKind(const std::string& key, const char* what);
    // Finds the object under `key` of the current object and checks its class. Returns its UID and
    // makes it the current object, or nullopt (absent / refused). When the object was decoded
    // before, `*cached` points at it and nothing is entered.
    std::optional<std::uint64_t> beginObject(const std::string& key, const std::string& className,
                                             const std::any** cached);
    // Leaves the object entered by beginObject and remembers what it decoded to.
    void endObject(std::uint64_t uid, std::any decoded);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
