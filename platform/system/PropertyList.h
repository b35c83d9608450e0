#pragma once
// Property-list values and their binary / XML file forms.
#include "platform/core/Instant.h"
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvo {

struct PropertyValue;
using PropertyData = std::vector<std::uint8_t>;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;

// A reference to another object of a keyed archive (the property-list UID type).
struct PropertyUID {
    std::uint64_t value = 0;
    bool operator==(const PropertyUID&) const = default;
};

// One property-list value. Integers are signed 64-bit (unsigned values above INT64_MAX wrap).
struct PropertyValue {
    using Storage = std::variant<bool, std::int64_t, double, std::string, PropertyData, Instant, PropertyArray,
                                 PropertyDictionary, PropertyUID>;
    Storage storage;

    PropertyValue() : storage(false) {}
    PropertyValue(bool v) : storage(v) {}
    PropertyValue(int v) : storage(static_cast<std::int64_t>(v)) {}
    PropertyValue(long v) : storage(static_cast<std::int64_t>(v)) {}
    PropertyValue(long long v) : storage(static_cast<std::int64_t>(v)) {}
    PropertyValue(double v) : storage(v) {}
    PropertyValue(const char* v) : storage(std::string(v)) {}
    PropertyValue(std::string v) : storage(std::move(v)) {}
    PropertyValue(PropertyData v) : storage(std::move(v)) {}
    PropertyValue(Instant v) : storage(v) {}
    PropertyValue(PropertyArray v) : storage(std::move(v)) {}
    PropertyValue(PropertyDictionary v) : storage(std::move(v)) {}
    PropertyValue(PropertyUID v) : storage(v) {}

    template <class T> bool is() const { return std::holds_alternative<T>(storage); }
    template <class T> const T* get() const { return std::get_if<T>(&storage); }
    template <class T> T* get() { return std::get_if<T>(&storage); }

    bool operator==(const PropertyValue& other) const { return storage == other.storage; }

    // Loose readings used by preference getters. A number or numeric text ("1", " 2.5 ") reads as
    // that number; bool reads as 0/1; anything else is nullopt.
    std::optional<double> asNumber() const;
    // bool; non-zero number; "YES"/"true" (any case) or non-zero numeric text. Otherwise nullopt
    // for non-scalar values and false for other text.
    std::optional<bool> asBool() const;
};

enum class PropertyListFormat { Binary, XML };

struct PropertyListLimits {
    std::size_t maxBytes = 16u << 20; // larger inputs are refused before parsing
    int maxDepth = 64;                // deeper nesting of arrays/dictionaries is refused
};

// Parses binary ("bplist00") or XML property-list bytes. nullopt with `error` set on failure.
std::optional<PropertyValue> parsePropertyList(const std::uint8_t* bytes, std::size_t size,
                                               std::string* error = nullptr, PropertyListLimits limits = {});
std::optional<PropertyValue> parsePropertyList(const PropertyData& bytes, std::string* error = nullptr,
                                               PropertyListLimits limits = {});
// Serialises a value; nullopt (with `error`) when libplist cannot encode it.
std::optional<PropertyData> serializePropertyList(const PropertyValue& value,
                                                  PropertyListFormat format = PropertyListFormat::Binary,
                                                  std::string* error = nullptr);

} // namespace tarvo
