/*
 * Writes and reads keyed archives: property lists whose $objects array holds each archived entry,
 * with entries referring to one another by UID index and $top holding the root-level keys.
 * KeyedArchiver appends to that array as encode calls arrive, nesting each Codable's fields on a
 * stack while its encodeWithCoder runs; encodedData then wraps everything in the envelope, and
 * only once. KeyedUnarchiver parses and checks the envelope in its constructor, then answers
 * decode calls from the dictionary on top of its stack. beginObject and endObject push and pop one
 * object's dictionary and cache its decoded result by UID. Generic values are rebuilt recursively
 * under depth, cycle and expansion limits, and the first error sticks: after it, every decode
 * returns its default.
 */
#include "platform/system/KeyedArchive.h"

#include <cmath>
#include <set>

namespace tarvo {

namespace {

// The envelope's $archiver and $version values; the unarchiver refuses an archive whose values
// differ from these.
constexpr const char* kArchiverName = "NSKeyedArchiver";
constexpr std::int64_t kArchiveVersion = 100000;
// Entry 0 of $objects, so on both sides UID 0 stands for an absent value.
constexpr const char* kNull = "$null";

// Class names of the value classes and of the location fix.
constexpr const char* kNSString = "NSString";
constexpr const char* kNSMutableString = "NSMutableString";
constexpr const char* kNSData = "NSData";
constexpr const char* kNSMutableData = "NSMutableData";
constexpr const char* kNSDate = "NSDate";
constexpr const char* kNSArray = "NSArray";
constexpr const char* kNSMutableArray = "NSMutableArray";
constexpr const char* kNSDictionary = "NSDictionary";
constexpr const char* kNSMutableDictionary = "NSMutableDictionary";
constexpr const char* kLocationClass = "CLLocation";

// Keys of the coded location fix.
constexpr const char* kLatitudeKey = "latitude";
constexpr const char* kLongitudeKey = "longitude";
constexpr const char* kAltitudeKey = "altitude";
constexpr const char* kHorizontalAccuracyKey = "horizontalAccuracy";
constexpr const char* kVerticalAccuracyKey = "verticalAccuracy";
constexpr const char* kTimestampKey = "timestamp";

// Wraps an index into $objects as a UID, the only way one archived entry points at another.
PropertyValue uid(std::uint64_t v) { return PropertyValue(PropertyUID{v}); }

} // namespace

// Default hierarchy: the coder class name, then "NSObject". It is stored as the $classes of the
// class description.
std::vector<std::string> Codable::classHierarchyForCoder() const { return {classNameForCoder(), "NSObject"}; }

// ---------------------------------------------------------------------------------------------
// Writing

struct KeyedArchiver::Impl {
    // Only reported back by requiresSecureCoding; nothing in writing depends on it.
    bool secure = false;
    // Set by the first encodedData call, which moves objects and top into the envelope; later
    // calls return empty data.
    bool finished = false;
    // First reason the archive cannot be written; once set, encodedData returns empty data.
    std::optional<std::string> failure;
    // Starts with the $null string, so every real entry gets a UID of 1 or more.
    PropertyArray objects{PropertyValue(std::string(kNull))};
    PropertyDictionary top;
    std::vector<PropertyDictionary> stack; // objects being written; empty: the top level
    // Class descriptions by hierarchy, so each hierarchy is appended once however many objects use
    // it.
    std::map<std::vector<std::string>, std::uint64_t> classes;
    // Objects already written, by address: encoding the same object again, or from inside its own
    // encodeWithCoder, reuses its UID.
    std::map<const Codable*, std::uint64_t> written;

    // Encode calls write into the innermost object being encoded, or into $top when none is.
    PropertyDictionary& current() { return stack.empty() ? top : stack.back(); }

    // The new entry's index is its UID.
    std::uint64_t append(PropertyValue value) {
        objects.push_back(std::move(value));
        return objects.size() - 1;
    }

    // Example: the first object of a class appends {$classname, $classes} at some index, say 3;
    // later objects with the same hierarchy get 3 back without a new entry.
    std::uint64_t classUID(const std::vector<std::string>& hierarchy) {
        if (auto it = classes.find(hierarchy); it != classes.end())
            return it->second;
        PropertyArray names;
        for (const auto& n : hierarchy)
            names.emplace_back(n);
        PropertyDictionary dict{{"$classname", PropertyValue(hierarchy.front())},
                                {"$classes", PropertyValue(std::move(names))}};
        const std::uint64_t id = append(PropertyValue(std::move(dict)));
        classes.emplace(hierarchy, id);
        return id;
    }

    // An object dictionary of a value class: reserve its slot first so that it precedes its parts.
    std::uint64_t appendClassObject(PropertyDictionary fields, const std::vector<std::string>& hierarchy) {
        // The placeholder is replaced once the class description, appended after it, has its UID.
        const std::uint64_t id = append(PropertyValue());
        fields.insert_or_assign("$class", uid(classUID(hierarchy)));
        objects[id] = PropertyValue(std::move(fields));
        return id;
    }

    // Scalars become entries of their own and are not deduplicated, so the same string written
    // twice takes two entries. Dates, arrays and dictionaries become object dictionaries with a
    // $class.
    std::uint64_t encodeGeneric(const PropertyValue& value) {
        if (value.is<std::string>() || value.is<std::int64_t>() || value.is<double>() || value.is<bool>() ||
            value.is<PropertyData>())
            return append(value);
        // Stored as seconds since the reference date under NS.time, the key genericObject's NSDate
        // branch reads.
        if (auto date = value.get<Instant>())
            return appendClassObject({{"NS.time", PropertyValue(date->secondsSinceReferenceDate())}},
                                     {kNSDate, "NSObject"});
        if (auto array = value.get<PropertyArray>()) {
            // The array's slot is reserved before its items. Example: an array of two strings
            // written first into a fresh archive takes 1, its items 2 and 3, and its class
            // description 4.
            const std::uint64_t id = append(PropertyValue());
            PropertyArray refs;
            for (const auto& item : *array)
                refs.push_back(uid(encodeGeneric(item)));
            objects[id] = PropertyValue(PropertyDictionary{{"NS.objects", PropertyValue(std::move(refs))},
                                                           {"$class", uid(classUID({kNSArray, "NSObject"}))}});
            return id;
        }
        if (auto dict = value.get<PropertyDictionary>()) {
            const std::uint64_t id = append(PropertyValue());
            PropertyArray keys, values;
            // Each key becomes its own string entry, paired by position with its value's entry;
            // the reader requires NS.keys and NS.objects to have equal lengths.
            for (const auto& [k, v] : *dict) {
                keys.push_back(uid(append(PropertyValue(k))));
                values.push_back(uid(encodeGeneric(v)));
            }
            objects[id] = PropertyValue(PropertyDictionary{{"NS.keys", PropertyValue(std::move(keys))},
                                                           {"NS.objects", PropertyValue(std::move(values))},
                                                           {"$class", uid(classUID({kNSDictionary, "NSObject"}))}});
            return id;
        }
        // Any other kind of value: the returned UID 0 makes the slot read as absent, and the
        // failure makes encodedData refuse.
        failure = "a reference value cannot be archived";
        return 0;
    }
};

KeyedArchiver::KeyedArchiver(bool requiresSecureCoding) : impl_(std::make_unique<Impl>()) {
    impl_->secure = requiresSecureCoding;
}

KeyedArchiver::~KeyedArchiver() = default;

bool KeyedArchiver::requiresSecureCoding() const { return impl_->secure; }

// Booleans, integers and doubles go straight into the current dictionary, not into $objects.
void KeyedArchiver::encodeBool(bool value, const std::string& key) {
    impl_->current().insert_or_assign(key, PropertyValue(value));
}

void KeyedArchiver::encodeInteger(std::int64_t value, const std::string& key) {
    impl_->current().insert_or_assign(key, PropertyValue(static_cast<long long>(value)));
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
    impl_->current().insert_or_assign(key, PropertyValue(value));
}

// Absent text is written as UID 0, which decodeString reads back as nullopt; present text gets its
// own $objects entry.
void KeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& key) {
    const std::uint64_t id = value ? impl_->append(PropertyValue(*value)) : 0;
    impl_->current().insert_or_assign(key, uid(id));
}

void KeyedArchiver::encodeData(const std::optional<PropertyData>& value, const std::string& key) {
    const std::uint64_t id = value ? impl_->append(PropertyValue(*value)) : 0;
    impl_->current().insert_or_assign(key, uid(id));
}

// Dates go through encodeGeneric, so they become NSDate object dictionaries rather than scalars.
void KeyedArchiver::encodeDate(const std::optional<Instant>& value, const std::string& key) {
    encodeValue(value ? std::optional<PropertyValue>(PropertyValue(*value)) : std::nullopt, key);
}

void KeyedArchiver::encodeValue(const std::optional<PropertyValue>& value, const std::string& key) {
    const std::uint64_t id = value ? impl_->encodeGeneric(*value) : 0;
    impl_->current().insert_or_assign(key, uid(id));
}

// Written with the keys decodeLocation reads; the timestamp goes in as seconds since the reference
// date.
void KeyedArchiver::encodeLocation(const std::optional<Location>& value, const std::string& key) {
    if (!value) {
        impl_->current().insert_or_assign(key, uid(0));
        return;
    }
    PropertyDictionary fields{
        {kLatitudeKey, PropertyValue(value->latitude())},
        {kLongitudeKey, PropertyValue(value->longitude())},
        {kAltitudeKey, PropertyValue(value->altitude())},
        {kHorizontalAccuracyKey, PropertyValue(value->horizontalAccuracy())},
        {kVerticalAccuracyKey, PropertyValue(value->verticalAccuracy())},
        {kTimestampKey, PropertyValue(value->timestamp().secondsSinceReferenceDate())},
    };
    const std::uint64_t id = impl_->appendClassObject(std::move(fields), {kLocationClass, "NSObject"});
    impl_->current().insert_or_assign(key, uid(id));
}

// Reserves the object's slot, records it in written, then pushes a fresh dictionary for
// encodeWithCoder to fill. The class reference is added after the fields.
void KeyedArchiver::encodeObject(const Codable* object, const std::string& key) {
    if (!object) {
        impl_->current().insert_or_assign(key, uid(0));
        return;
    }
    if (auto it = impl_->written.find(object); it != impl_->written.end()) {
        impl_->current().insert_or_assign(key, uid(it->second));
        return;
    }
    const std::uint64_t id = impl_->append(PropertyValue());
    // Must come before encodeWithCoder: an object that encodes itself, directly or through its
    // children, gets this UID instead of recursing without end. The reader reports such a loop as
    // ArchiveErrorCycle.
    impl_->written.emplace(object, id);
    impl_->stack.emplace_back();
    object->encodeWithCoder(*this);
    // Take the fields before pop_back so that current() is the parent again when the key is stored
    // below.
    PropertyDictionary fields = std::move(impl_->stack.back());
    impl_->stack.pop_back();
    std::vector<std::string> hierarchy = object->classHierarchyForCoder();
    // An empty hierarchy falls back to the class name alone, since classUID needs a first element
    // for $classname.
    if (hierarchy.empty())
        hierarchy = {object->classNameForCoder()};
    fields.insert_or_assign("$class", uid(impl_->classUID(hierarchy)));
    impl_->objects[id] = PropertyValue(std::move(fields));
    impl_->current().insert_or_assign(key, uid(id));
}

// Yields data only once, because the object table and $top are moved into the envelope.
PropertyData KeyedArchiver::encodedData(PropertyListFormat format) {
    if (impl_->finished || impl_->failure)
        return {};
    impl_->finished = true;
    PropertyDictionary archive{
        {"$archiver", PropertyValue(std::string(kArchiverName))},
        {"$version", PropertyValue(static_cast<long long>(kArchiveVersion))},
        {"$objects", PropertyValue(std::move(impl_->objects))},
        {"$top", PropertyValue(std::move(impl_->top))},
    };
    std::string error;
    // A serialization failure is kept so archivedDataWithRootObject can report its message.
    auto bytes = serializePropertyList(PropertyValue(std::move(archive)), format, &error);
    if (!bytes) {
        impl_->failure = error;
        return {};
    }
    return std::move(*bytes);
}

// Archives one root object under the key "root"; every other written object is reached through it.
std::optional<PropertyData> KeyedArchiver::archivedDataWithRootObject(const Codable& root, bool requiringSecureCoding,
                                                                      PlatformError* error, PropertyListFormat format) {
    KeyedArchiver archiver(requiringSecureCoding);
    archiver.encodeObject(&root, "root");
    PropertyData data = archiver.encodedData(format);
    // Empty data is how encodedData signals failure; the stored failure text, when there is one,
    // becomes the error message.
    if (data.empty()) {
        if (error)
            *error = PlatformError{kArchiveErrorDomain, ArchiveErrorEncode,
                                   archiver.impl_->failure.value_or("the archive could not be written")};
        return std::nullopt;
    }
    return data;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct KeyedUnarchiver::Impl {
    // Under secure coding a wrong type or class is an error; otherwise the decode silently returns
    // its default.
    bool secure = false;
    // Only the first error is kept. Once it is set, field() answers nullptr, so every later decode
    // returns false, 0 or nullopt.
    std::optional<PlatformError> error;
    // Owns the parsed property list; objects and the stack point into it.
    PropertyValue archive;
    const PropertyArray* objects = nullptr;
    std::vector<const PropertyDictionary*> stack; // front: $top
    // UIDs whose decoding has begun but not ended. generic and beginObject share this set to
    // detect an object that contains itself.
    std::set<std::uint64_t> inProgress;
    // Results handed to endObject, by UID, so an object referenced twice is decoded once and
    // beginObject can offer the cached value.
    std::map<std::uint64_t, std::any> decoded;
    // Generic values decoded so far, by UID, with their size in nodes: an object referenced many
    // times is decoded once, and the nodes handed out are counted against kMaxExpandedNodes, so an
    // archive whose objects reference one another many times cannot expand exponentially.
    struct GenericEntry {
        PropertyValue value;
        std::uint64_t nodes = 1;
    };
    std::map<std::uint64_t, GenericEntry> genericCache;
    std::uint64_t nodesHandedOut = 0;
    // 1,048,576 nodes.
    static constexpr std::uint64_t kMaxExpandedNodes = 1u << 20;

    // Keeps the first error, so a later and less specific failure cannot replace the cause.
    void fail(int code, const std::string& message) {
        if (!error)
            error = PlatformError{kArchiveErrorDomain, code, message};
    }
    // A value of the wrong type or class: an error under secure coding, absent otherwise.
    void mismatch(int code, const std::string& message) {
        if (secure)
            fail(code, message);
    }

    // Looks only in the innermost dictionary: between beginObject and endObject that is the
    // object's own fields, otherwise $top.
    const PropertyValue* field(const std::string& key) const {
        if (error || stack.empty())
            return nullptr;
        auto it = stack.back()->find(key);
        return it == stack.back()->end() ? nullptr : &it->second;
    }

    // The entry of $objects a UID names; nullptr (with an error) when out of range.
    const PropertyValue* object(std::uint64_t id) {
        // UID 0 is in range here because it is $null; reference() and generic filter it out
        // beforehand.
        if (!objects || id >= objects->size()) {
            fail(ArchiveErrorBadReference, "an object reference points outside the archive");
            return nullptr;
        }
        return &(*objects)[id];
    }

    // The UID stored under `key`: nullopt when missing or $null (or on error).
    std::optional<std::uint64_t> reference(const std::string& key) {
        const PropertyValue* v = field(key);
        if (!v)
            return std::nullopt;
        auto ref = v->get<PropertyUID>();
        if (!ref) {
            mismatch(ArchiveErrorWrongType, "\"" + key + "\" does not hold an object reference");
            return std::nullopt;
        }
        // $null: the value was written as absent.
        if (ref->value == 0)
            return std::nullopt;
        if (!object(ref->value))
            return std::nullopt;
        return ref->value;
    }

    // The $classname of an object dictionary; nullopt (with an error) when it has no valid class.
    std::optional<std::string> className(const PropertyDictionary& dict) {
        // A dictionary without $class gives nullopt with no error, and each caller decides what
        // that means.
        auto it = dict.find("$class");
        if (it == dict.end())
            return std::nullopt;
        auto ref = it->second.get<PropertyUID>();
        if (!ref) {
            fail(ArchiveErrorMalformed, "an object's $class is not a reference");
            return std::nullopt;
        }
        // The class description is itself an entry of $objects, such as {$classname: "NSArray",
        // $classes: [...]}.
        const PropertyValue* cls = object(ref->value);
        if (!cls)
            return std::nullopt;
        auto clsDict = cls->get<PropertyDictionary>();
        const std::string* name = nullptr;
        if (clsDict) {
            if (auto n = clsDict->find("$classname"); n != clsDict->end())
                name = n->second.get<std::string>();
        }
        if (!name) {
            fail(ArchiveErrorMalformed, "an object's class description has no $classname");
            return std::nullopt;
        }
        return *name;
    }

    // Accepts any property-list number or boolean, for example true as 1.0 and 42 as 42.0.
    static std::optional<double> number(const PropertyValue& v) {
        if (auto d = v.get<double>())
            return *d;
        if (auto i = v.get<std::int64_t>())
            return static_cast<double>(*i);
        if (auto b = v.get<bool>())
            return *b ? 1.0 : 0.0;
        return std::nullopt;
    }

    // Generic values (strings, numbers, data, dates, arrays, dictionaries), with cycle checks.
    std::optional<PropertyValue> generic(std::uint64_t id, int depth) { return generic(id, depth, nullptr); }

    // Checks run in order: error, $null, depth, cache, then the entry itself. When nodes is given,
    // the size of each value handed out is added to it, so the collection being built counts its
    // items.
    std::optional<PropertyValue> generic(std::uint64_t id, int depth, std::uint64_t* nodes) {
        if (error)
            return std::nullopt;
        if (id == 0)
            return std::nullopt;
        if (depth > kMaxObjectDepth) {
            fail(ArchiveErrorTooDeep, "objects nested too deeply");
            return std::nullopt;
        }
        // The cache is consulted before the cycle check; a finished object is never in progress.
        if (auto it = genericCache.find(id); it != genericCache.end())
            return handOut(it->second, nodes);
        const PropertyValue* v = object(id);
        if (!v)
            return std::nullopt;
        // Scalars are cached with a size of one node.
        if (v->is<std::string>() || v->is<std::int64_t>() || v->is<double>() || v->is<bool>() || v->is<PropertyData>())
            return handOut(genericCache.insert_or_assign(id, GenericEntry{*v, 1}).first->second, nodes);
        auto dict = v->get<PropertyDictionary>();
        if (!dict) {
            fail(ArchiveErrorMalformed, "an archived object is neither a value nor an object dictionary");
            return std::nullopt;
        }
        auto cls = className(*dict);
        if (!cls) {
            // className has already set an error when $class is malformed; this line covers a
            // dictionary with no $class at all.
            if (!error)
                fail(ArchiveErrorMalformed, "an archived object has no class");
            return std::nullopt;
        }
        // Only an unfinished object can be met again here, for example an NSArray whose NS.objects
        // lists its own UID.
        if (inProgress.count(id)) {
            fail(ArchiveErrorCycle, "an archived object contains itself");
            return std::nullopt;
        }
        inProgress.insert(id);
        // Starts at 1 for the object itself; decodeRef adds each item's size to it.
        std::uint64_t size = 1;
        std::optional<PropertyValue> result = genericObject(*dict, *cls, depth, size);
        inProgress.erase(id);
        if (error || !result)
            return std::nullopt;
        return handOut(genericCache.insert_or_assign(id, GenericEntry{std::move(*result), size}).first->second, nodes);
    }

    // Every hand-out counts, including repeats from the cache and hand-outs nested in a collection
    // being built. Example: an array holding one string twice adds 1 + 1 while it is built and 3
    // when handed out, 5 in all.
    std::optional<PropertyValue> handOut(const GenericEntry& entry, std::uint64_t* nodes) {
        nodesHandedOut += entry.nodes;
        if (nodesHandedOut > kMaxExpandedNodes) {
            fail(ArchiveErrorTooLarge, "the archive's objects expand beyond the size limit");
            return std::nullopt;
        }
        if (nodes)
            *nodes += entry.nodes;
        return entry.value;
    }

    // The class decides which NS.* keys are read; anything else in the dictionary is ignored.
    std::optional<PropertyValue> genericObject(const PropertyDictionary& dict, const std::string& cls, int depth,
                                               std::uint64_t& nodes) {
        auto member = [&](const char* key) -> const PropertyValue* {
            auto it = dict.find(key);
            return it == dict.end() ? nullptr : &it->second;
        };
        auto refs = [&](const char* key) -> const PropertyArray* {
            const PropertyValue* v = member(key);
            auto array = v ? v->get<PropertyArray>() : nullptr;
            if (!array)
                fail(ArchiveErrorMalformed, std::string(cls) + " without " + key);
            return array;
        };
        // Items are decoded one level deeper, and their sizes are added to this object's node
        // count.
        auto decodeRef = [&](const PropertyValue& ref) -> std::optional<PropertyValue> {
            auto r = ref.get<PropertyUID>();
            if (!r) {
                fail(ArchiveErrorMalformed, "a collection holds something other than references");
                return std::nullopt;
            }
            // A $null item fails the whole collection instead of being dropped.
            if (r->value == 0) {
                fail(ArchiveErrorMalformed, "a collection holds an absent object");
                return std::nullopt;
            }
            return generic(r->value, depth + 1, &nodes);
        };
        if (cls == kNSString || cls == kNSMutableString) {
            const PropertyValue* s = member("NS.string");
            if (s && s->is<std::string>())
                return *s;
            fail(ArchiveErrorMalformed, "a string object without its text");
            return std::nullopt;
        }
        if (cls == kNSData || cls == kNSMutableData) {
            const PropertyValue* d = member("NS.data");
            if (d && d->is<PropertyData>())
                return *d;
            fail(ArchiveErrorMalformed, "a data object without its bytes");
            return std::nullopt;
        }
        if (cls == kNSDate) {
            const PropertyValue* t = member("NS.time");
            auto seconds = t ? number(*t) : std::nullopt;
            // Non-finite times such as NaN or infinity are refused.
            if (seconds && std::isfinite(*seconds))
                return PropertyValue(Instant::fromReferenceDate(*seconds));
            fail(ArchiveErrorMalformed, "a date object without a valid time");
            return std::nullopt;
        }
        if (cls == kNSArray || cls == kNSMutableArray) {
            const PropertyArray* items = refs("NS.objects");
            if (!items)
                return std::nullopt;
            PropertyArray out;
            for (const auto& ref : *items) {
                auto item = decodeRef(ref);
                // One undecodable item makes the whole array absent.
                if (!item)
                    return std::nullopt;
                out.push_back(std::move(*item));
            }
            return PropertyValue(std::move(out));
        }
        if (cls == kNSDictionary || cls == kNSMutableDictionary) {
            const PropertyArray* keys = refs("NS.keys");
            // NS.objects is looked up only when NS.keys exists, so the error names the first
            // missing member.
            const PropertyArray* values = keys ? refs("NS.objects") : nullptr;
            if (!keys || !values)
                return std::nullopt;
            if (keys->size() != values->size()) {
                fail(ArchiveErrorMalformed, "a dictionary with unequal key and value counts");
                return std::nullopt;
            }
            PropertyDictionary out;
            for (std::size_t i = 0; i < keys->size(); ++i) {
                auto k = decodeRef((*keys)[i]);
                if (!k)
                    return std::nullopt;
                auto text = k->get<std::string>();
                if (!text) {
                    fail(ArchiveErrorWrongType, "a dictionary key that is not text");
                    return std::nullopt;
                }
                auto v = decodeRef((*values)[i]);
                if (!v)
                    return std::nullopt;
                // A repeated key keeps the later value.
                out.insert_or_assign(*text, std::move(*v));
            }
            return PropertyValue(std::move(out));
        }
        // Not a value class. Without secure coding this returns nullopt with no error, and any
        // collection holding the object is then dropped whole.
        mismatch(ArchiveErrorWrongClass, "an object of class " + cls + " where a value was expected");
        return std::nullopt;
    }
};

KeyedUnarchiver::KeyedUnarchiver(const PropertyData& data, bool requiresSecureCoding)
    : KeyedUnarchiver(data.data(), data.size(), requiresSecureCoding) {}

KeyedUnarchiver::KeyedUnarchiver(const std::uint8_t* data, std::size_t size, bool requiresSecureCoding)
    : impl_(std::make_unique<Impl>()) {
    impl_->secure = requiresSecureCoding;
    // Checked before parsing, so an oversized input is refused without being read.
    if (size > kMaxArchiveBytes) {
        impl_->fail(ArchiveErrorTooLarge, "the archive is larger than " + std::to_string(kMaxArchiveBytes) + " bytes");
        return;
    }
    std::string parseError;
    PropertyListLimits limits;
    limits.maxBytes = kMaxArchiveBytes;
    limits.maxDepth = 2 * kMaxObjectDepth;
    auto parsed = parsePropertyList(data, size, &parseError, limits);
    if (!parsed) {
        impl_->fail(ArchiveErrorMalformed, "not a property list: " + parseError);
        return;
    }
    impl_->archive = std::move(*parsed);
    auto root = impl_->archive.get<PropertyDictionary>();
    if (!root) {
        impl_->fail(ArchiveErrorMalformed, "not a keyed archive");
        return;
    }
    auto entry = [&](const char* key) -> const PropertyValue* {
        auto it = root->find(key);
        return it == root->end() ? nullptr : &it->second;
    };
    const PropertyValue* archiver = entry("$archiver");
    const PropertyValue* version = entry("$version");
    const PropertyValue* objects = entry("$objects");
    const PropertyValue* top = entry("$top");
    auto archiverName = archiver ? archiver->get<std::string>() : nullptr;
    // Each envelope member must be present with the right type; any miss gives the same "not a
    // keyed archive" error.
    if (!archiverName || *archiverName != kArchiverName || !version || !version->is<std::int64_t>() || !objects ||
        !objects->is<PropertyArray>() || !top || !top->is<PropertyDictionary>()) {
        impl_->fail(ArchiveErrorMalformed, "not a keyed archive");
        return;
    }
    // Kept apart from the envelope check, so a well-formed archive of another version gets its own
    // message.
    if (*version->get<std::int64_t>() != kArchiveVersion) {
        impl_->fail(ArchiveErrorMalformed, "unsupported keyed-archive version");
        return;
    }
    impl_->objects = objects->get<PropertyArray>();
    // References need at least entry 0, the $null slot.
    if (impl_->objects->empty()) {
        impl_->fail(ArchiveErrorMalformed, "the archive holds no objects");
        return;
    }
    // $top sits at the bottom of the stack and stays there, since endObject never pops below it.
    impl_->stack.push_back(top->get<PropertyDictionary>());
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::requiresSecureCoding() const { return impl_->secure; }

const std::optional<PlatformError>& KeyedUnarchiver::error() const { return impl_->error; }

// Lets a Codable's decoding report its own error; it is ignored when an error is already set.
void KeyedUnarchiver::failWithError(const std::string& message, int code) { impl_->fail(code, message); }

// Also false once an error is set, since field() then answers nullptr.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return impl_->field(key) != nullptr; }

// Any number counts, and nonzero is true: 2.5 gives true, 0 gives false.
bool KeyedUnarchiver::decodeBool(const std::string& key) {
    const PropertyValue* v = impl_->field(key);
    if (!v)
        return false;
    if (auto n = Impl::number(*v))
        return *n != 0.0;
    impl_->mismatch(ArchiveErrorWrongType, "\"" + key + "\" is not a boolean");
    return false;
}

std::int64_t KeyedUnarchiver::decodeInteger(const std::string& key) {
    const PropertyValue* v = impl_->field(key);
    if (!v)
        return 0;
    if (auto i = v->get<std::int64_t>())
        return *i;
    if (auto b = v->get<bool>())
        return *b ? 1 : 0;
    // Only whole doubles within the int64 range convert, from -2^63 inclusive to 2^63 exclusive,
    // since a cast outside it is undefined. Example: 3.0 gives 3, while 3.5 is a mismatch and
    // gives 0.
    if (auto d = v->get<double>()) {
        if (std::isfinite(*d) && *d >= -9.2233720368547758e18 && *d < 9.2233720368547758e18 && std::trunc(*d) == *d)
            return static_cast<std::int64_t>(*d);
        impl_->mismatch(ArchiveErrorWrongType, "\"" + key + "\" is not a whole number");
        return 0;
    }
    impl_->mismatch(ArchiveErrorWrongType, "\"" + key + "\" is not a number");
    return 0;
}

double KeyedUnarchiver::decodeDouble(const std::string& key) {
    const PropertyValue* v = impl_->field(key);
    if (!v)
        return 0.0;
    if (auto n = Impl::number(*v))
        return *n;
    impl_->mismatch(ArchiveErrorWrongType, "\"" + key + "\" is not a number");
    return 0.0;
}

// Follows the UID under the key and rebuilds its value with generic at depth 0; an absent value,
// $null and errors all give nullopt.
std::optional<PropertyValue> KeyedUnarchiver::decodeValue(const std::string& key) {
    auto id = impl_->reference(key);
    if (!id)
        return std::nullopt;
    return impl_->generic(*id, 0);
}

// A value of another kind, such as a number where text was asked for, counts as a class mismatch.
template <typename T> std::optional<T> KeyedUnarchiver::decodeKind(const std::string& key, const char* what) {
    auto value = decodeValue(key);
    if (!value)
        return std::nullopt;
    if (auto v = value->get<T>())
        return *v;
    impl_->mismatch(ArchiveErrorWrongClass, "\"" + key + "\" is not " + what);
    return std::nullopt;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) {
    return decodeKind<std::string>(key, "text");
}

std::optional<PropertyData> KeyedUnarchiver::decodeData(const std::string& key) {
    return decodeKind<PropertyData>(key, "data");
}

std::optional<Instant> KeyedUnarchiver::decodeDate(const std::string& key) {
    return decodeKind<Instant>(key, "a date");
}

// Not cached or cycle-checked: the location dictionary holds only numbers, which are read in
// place.
std::optional<Location> KeyedUnarchiver::decodeLocation(const std::string& key) {
    auto id = impl_->reference(key);
    if (!id)
        return std::nullopt;
    // reference() has already checked that the UID is in range, so object() is not null here.
    auto dict = impl_->object(*id)->get<PropertyDictionary>();
    auto cls = dict ? impl_->className(*dict) : std::nullopt;
    if (!cls || *cls != kLocationClass) {
        impl_->mismatch(ArchiveErrorWrongClass, "\"" + key + "\" is not a location fix");
        return std::nullopt;
    }
    // A missing field takes the fallback, while a present field that is not a number gives nullopt
    // and then an error even without secure coding.
    auto num = [&](const char* name, double fallback) -> std::optional<double> {
        auto it = dict->find(name);
        if (it == dict->end())
            return fallback;
        return Impl::number(it->second);
    };
    // A missing latitude or longitude becomes NaN, leaving the verdict to the coordinate check
    // below; a missing vertical accuracy becomes -1.
    auto lat = num(kLatitudeKey, NAN), lon = num(kLongitudeKey, NAN), alt = num(kAltitudeKey, 0.0),
         hacc = num(kHorizontalAccuracyKey, 0.0), vacc = num(kVerticalAccuracyKey, -1.0),
         time = num(kTimestampKey, 0.0);
    if (!lat || !lon || !alt || !hacc || !vacc || !time) {
        impl_->fail(ArchiveErrorWrongType, "a location fix with a value that is not a number");
        return std::nullopt;
    }
    Coordinate2D coordinate{*lat, *lon};
    if (!coordinate.isValid()) {
        // Refused even without secure coding.
        impl_->fail(ArchiveErrorRefused, "a location fix with an invalid coordinate");
        return std::nullopt;
    }
    return Location(coordinate, *alt, *hacc, *vacc, Instant::fromReferenceDate(*time));
}

// With *cached null and a UID returned, the object's dictionary has been pushed and its UID marked
// in progress; the caller decodes the fields and then calls endObject with that UID. With *cached
// set, the object was decoded before and nothing was pushed.
std::optional<std::uint64_t> KeyedUnarchiver::beginObject(const std::string& key, const std::string& className,
                                                          const std::any** cached) {
    *cached = nullptr;
    auto id = impl_->reference(key);
    if (!id)
        return std::nullopt;
    // The cache is checked before the cycle check, so an object referenced again after its
    // endObject is not taken for a cycle.
    if (auto it = impl_->decoded.find(*id); it != impl_->decoded.end()) {
        *cached = &it->second;
        return id;
    }
    // Met again before its endObject, for example an object written while encoding itself (see
    // KeyedArchiver::encodeObject).
    if (impl_->inProgress.count(*id)) {
        impl_->fail(ArchiveErrorCycle, "an archived object contains itself");
        return std::nullopt;
    }
    auto dict = impl_->object(*id)->get<PropertyDictionary>();
    auto cls = dict ? impl_->className(*dict) : std::nullopt;
    // Errors from className take precedence over the class mismatch below.
    if (impl_->error)
        return std::nullopt;
    // A missing $class also ends up here, so without secure coding it simply reads as absent.
    if (!cls || *cls != className) {
        impl_->mismatch(ArchiveErrorWrongClass, "\"" + key + "\" is not of class " + className);
        return std::nullopt;
    }
    // The count includes $top, so at most kMaxObjectDepth objects can be open at once.
    if (static_cast<int>(impl_->stack.size()) > kMaxObjectDepth) {
        impl_->fail(ArchiveErrorTooDeep, "objects nested too deeply");
        return std::nullopt;
    }
    impl_->inProgress.insert(*id);
    impl_->stack.push_back(dict);
    return id;
}

void KeyedUnarchiver::endObject(std::uint64_t id, std::any decoded) {
    // Never pops $top, so an unmatched endObject cannot empty the stack.
    if (impl_->stack.size() > 1)
        impl_->stack.pop_back();
    impl_->inProgress.erase(id);
    // An empty result or any error leaves the UID uncached, so a later reference decodes the
    // object again.
    if (decoded.has_value() && !impl_->error)
        impl_->decoded.insert_or_assign(id, std::move(decoded));
}

} // namespace tarvo
