/*
 * Converts property-list bytes, binary or XML, to PropertyValue trees and back through libplist,
 * and gives PropertyValue its readings as number and as bool. parsePropertyList first checks the
 * size, then screens the input for what libplist cannot survive: NUL characters in text, deep
 * nesting and reference bombs. It then lets libplist parse the bytes and copies the resulting node
 * tree into PropertyValue with fromPlist. serializePropertyList goes the other way: toPlist builds
 * libplist nodes through a visitor over the value's variant and repairs text on the way, then
 * libplist writes them out. Each libplist tree is owned by a PlistPtr, so it is freed on every
 * return path.
 */
#include "platform/system/PropertyList.h"

#include "platform/system/Utf8.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace tarvo {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Strips the blanks that isSpace accepts from both ends; "  \t" becomes empty and "a b" keeps its
// inner space.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Accepts only text that is a finite decimal number as a whole: " +2.5 " gives 2.5, "0x10" fails
// because from_chars stops after the "0", and "1e999" fails as out of range.
std::optional<double> numberFromText(std::string_view text) {
    std::string_view s = trimmed(text);
    // from_chars takes a leading '-' but not '+', so a plus sign is dropped here first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text like "inf" or "nan" parses but is not finite, so it reads as no number.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Expanded nodes a parsed property list may hold. libplist copies an object for every reference
// to it, so a small binary file whose arrays each list the next one twice expands exponentially.
constexpr std::uint64_t kMaxExpandedNodes = 4u << 20;

// Screens a binary property list before libplist sees it, and returns an error message, or empty
// when the input may be handed to libplist:
// - libplist aborts the process when it hands out a string or dictionary key with a NUL inside;
// - its parser and its free recurse once per level of nesting, so deep nesting overflows the stack;
// - shared references are expanded into copies, so the expanded size is counted (with cycles
//   refused) by an iterative walk over the object table.
std::string screenBinaryPlist(const std::uint8_t* d, std::size_t size, int maxDepth) {
    // The binary trailer is the last 32 bytes: byte 6 holds the offset size, byte 7 the reference
    // size, and 8-15, 16-23 and 24-31 hold big-endian object count, top object and offset-table
    // position.
    constexpr std::size_t kTrailer = 32;
    const std::string malformed = "malformed binary property list";
    // 8 bytes of header plus the trailer is the smallest input in which every read below stays in
    // bounds.
    if (size < 8 + kTrailer)
        return "truncated binary property list";
    const std::uint8_t* t = d + size - kTrailer;
    const unsigned offsetSize = t[6];
    const unsigned refSize = t[7];
    auto be = [](const std::uint8_t* p, unsigned n) {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    };
    const std::uint64_t count = be(t + 8, 8);
    const std::uint64_t top = be(t + 16, 8);
    const std::uint64_t table = be(t + 24, 8);
    const std::uint64_t limit = size - kTrailer;
    // The count test is written as a division so that count * offsetSize cannot overflow, and top
    // must index an existing object.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table > limit ||
        count > (limit - table) / offsetSize || top >= count)
        return malformed;

    // Per object: where its references start and how many there are (containers only).
    struct Refs {
        std::uint64_t start = 0;
        std::uint64_t count = 0;
    };
    // Non-containers keep the zero Refs, so the walk below treats them as leaves with no children.
    std::vector<Refs> refs(static_cast<std::size_t>(count));
    std::uint64_t totalRefs = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t off = be(d + table + i * offsetSize, offsetSize);
        // An object can neither start inside the 8-byte header nor in the trailer.
        if (off < 8 || off >= limit)
            return malformed;
        const std::uint8_t marker = d[off];
        const unsigned kind = marker >> 4;
        // Only the two text kinds and the three container kinds need checking; every other object
        // is skipped and stays a leaf.
        if (kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xC && kind != 0xD)
            continue;
        std::uint64_t length = marker & 0x0F;
        std::uint64_t start = off + 1;
        // A low nibble of 0x0F means the real length follows as an integer object whose low nibble
        // n gives 2^n bytes, e.g. 0x11 followed by two bytes.
        if (length == 0x0F) {
            if (start >= limit || (d[start] >> 4) != 0x1)
                return malformed;
            // n above 3 would ask for more than 8 bytes, which be() cannot hold, so it is refused.
            const unsigned bytes = 1u << (d[start] & 0x0F);
            if (bytes > 8 || start + 1 + bytes > limit)
                return malformed;
            length = be(d + start + 1, bytes);
            start += 1 + bytes;
        }
        // Kind 0x5 stores one byte per character and 0x6 two; the division keeps length * unit
        // within the data.
        if (kind == 0x5 || kind == 0x6) {
            const std::uint64_t unit = kind == 0x6 ? 2 : 1;
            if (length > (limit - start) / unit)
                return malformed;
            for (std::uint64_t k = 0; k < length; ++k) {
                const std::uint8_t* c = d + start + k * unit;
                // A character is NUL only when all of its bytes are zero, so a UTF-16 unit like
                // 0x00 0x41 passes.
                if (c[0] == 0 && (unit == 1 || c[1] == 0))
                    return "a text in the property list holds a NUL character";
            }
            continue;
        }
        // Kind 0xD lists keys and then values, two references per entry; the other containers list
        // one.
        const std::uint64_t entries = kind == 0xD ? 2 : 1;
        // Checked by division so that length * entries * refSize cannot overflow past the data.
        if (length > (limit - start) / refSize / entries)
            return malformed;
        refs[i] = Refs{start, length * entries};
        totalRefs += length * entries;
        for (std::uint64_t k = 0; k < length * entries; ++k)
            if (be(d + start + k * refSize, refSize) >= count)
                return malformed;
    }

    // Writers share leaf values (strings, numbers) between references but not containers, so a
    // sound file expands to about one node per reference. Allow twice that before calling it a bomb.
    const std::uint64_t budget = std::min<std::uint64_t>(kMaxExpandedNodes, 2 * (count + totalRefs) + 16);

    // Expanded size and depth of the top object, iteratively, each object visited once.
    enum : std::uint8_t { Unvisited, Open, Done };
    // Open marks objects on the current walk path; meeting an Open child again means a cycle.
    std::vector<std::uint8_t> state(static_cast<std::size_t>(count), Unvisited);
    std::vector<std::uint64_t> expanded(static_cast<std::size_t>(count), 0);
    std::vector<std::uint32_t> depth(static_cast<std::size_t>(count), 0);
    struct Frame {
        std::uint64_t object;
        std::uint64_t next; // index of the next reference to visit
    };
    // Starts from the top object only, so objects it cannot reach are never counted.
    std::vector<Frame> stack{{top, 0}};
    state[top] = Open;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Refs& r = refs[f.object];
        if (f.next < r.count) {
            const std::uint64_t child = be(d + r.start + f.next * refSize, refSize);
            ++f.next;
            // The child is an ancestor on the stack, so expanding it would never end.
            if (state[child] == Open)
                return "a property list that contains itself";
            // A finished child is not walked again, but its recorded depth is added as though it
            // were pushed now. For example, with maxDepth 2, stack size 2 and a child of depth 2,
            // 2 + 2 - 1 = 3 > 2 and the input is refused.
            if (state[child] == Done && stack.size() + depth[child] - 1 > static_cast<std::size_t>(maxDepth))
                return "property list nested too deeply";
            if (state[child] == Unvisited) {
                // The same limit as above, for a child met for the first time, which is pushed at
                // position stack.size() + 1.
                if (stack.size() > static_cast<std::size_t>(maxDepth))
                    return "property list nested too deeply";
                state[child] = Open;
                stack.push_back({child, 0});
            }
            continue;
        }
        // All children are Done here; this object expands to itself plus every child's expansion,
        // counted once per reference, so a child listed twice counts twice.
        std::uint64_t total = 1;
        std::uint32_t deepest = 0;
        for (std::uint64_t k = 0; k < r.count; ++k) {
            const std::uint64_t child = be(d + r.start + k * refSize, refSize);
            total += expanded[child];
            deepest = std::max(deepest, depth[child]);
            // Checked after each addition, so the sum stays within the budget plus one child and
            // cannot overflow.
            if (total > budget)
                return "property list expands beyond its size limit";
        }
        expanded[f.object] = total;
        depth[f.object] = deepest + 1;
        state[f.object] = Done;
        stack.pop_back();
    }
    return {};
}

// libplist's XML reader recurses once per level too: refuse nesting of arrays and dictionaries
// beyond `maxDepth` before it parses.
std::string screenXmlDepth(const std::string& text, int maxDepth) {
    int level = 0;
    std::size_t pos = 0;
    // Returns the position after `end`, or the text's end when it is missing, so an unterminated
    // comment ends the scan.
    auto skipPast = [&](std::size_t from, const char* end) {
        const std::size_t at = text.find(end, from);
        return at == std::string::npos ? text.size() : at + std::strlen(end);
    };
    while ((pos = text.find('<', pos)) != std::string::npos) {
        // Comments and CDATA may hold '<' and tag-like text that must not count as nesting.
        if (text.compare(pos, 4, "<!--") == 0) {
            pos = skipPast(pos + 4, "-->");
            continue;
        }
        if (text.compare(pos, 9, "<![CDATA[") == 0) {
            pos = skipPast(pos + 9, "]]>");
            continue;
        }
        const std::size_t close = text.find('>', pos);
        if (close == std::string::npos)
            break;
        std::size_t name = pos + 1;
        // A closing tag such as "</dict>" lowers the level; an opening one raises it.
        const bool closing = name < close && text[name] == '/';
        if (closing)
            ++name;
        std::size_t nameEnd = name;
        while (nameEnd < close && std::isalpha(static_cast<unsigned char>(text[nameEnd])))
            ++nameEnd;
        const std::string_view tag(text.data() + name, nameEnd - name);
        // "<dict/>" opens and closes at once and leaves the level unchanged.
        const bool selfClosing = text[close - 1] == '/';
        // Only array and dict nest; tag names are matched as letters only, so "<dict attr>" also
        // counts.
        if ((tag == "array" || tag == "dict") && !selfClosing) {
            if (closing) {
                --level;
            } else if (++level > maxDepth) {
                return "property list nested too deeply";
            }
        }
        pos = close + 1;
    }
    return {};
}

// The XML counterpart: a raw NUL byte, or a character reference to code point 0.
std::string screenXmlPlist(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return "a NUL byte in an XML property list";
    // Scans every character reference, decimal "&#0;" and hex "&#x00;" alike, for one whose digits
    // are all zero.
    for (std::size_t pos = text.find("&#"); pos != std::string::npos; pos = text.find("&#", pos + 2)) {
        std::size_t i = pos + 2;
        // The hex marker is skipped; for decimal references the loop below stops at the first
        // non-decimal digit.
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        bool digits = false, nonZero = false;
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (!hex && !std::isdigit(static_cast<unsigned char>(text[i])))
                break;
            digits = true;
            if (text[i] != '0')
                nonZero = true;
        }
        // "&#;" has no digits and passes; "&#000;" and "&#x0;" are refused.
        if (digits && !nonZero)
            return "a text in the property list holds a NUL character";
    }
    return {};
}

struct PlistDeleter {
    void operator()(void* p) const {
        if (p)
            plist_free(static_cast<plist_t>(p));
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies a libplist node into `out`, recursing once per container level; on failure `error` holds
// the reason and `out` may be left half-set.
bool fromPlist(plist_t node, int depth, const PropertyListLimits& limits, PropertyValue& out, std::string& error) {
    if (!node) {
        error = "missing node";
        return false;
    }
    // The screens above already bound nesting; this check also covers trees that did not pass
    // through them.
    if (depth > limits.maxDepth) {
        error = "property list nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        out = PropertyValue(v != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        out = PropertyValue(static_cast<long long>(static_cast<std::int64_t>(v)));
        return true;
    }
    case PLIST_REAL: {
        double v = 0.0;
        plist_get_real_val(node, &v);
        out = PropertyValue(v);
        return true;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* v = plist_get_string_ptr(node, &length);
        // Copies by length rather than up to a terminator, and reads a null pointer as empty text.
        out = PropertyValue(std::string(v ? v : "", v ? length : 0));
        return true;
    }
    case PLIST_DATA: {
        char* v = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &v, &length);
        PropertyData bytes;
        if (v && length)
            bytes.assign(reinterpret_cast<const std::uint8_t*>(v), reinterpret_cast<const std::uint8_t*>(v) + length);
        // The data buffer is copied out and then freed here, because libplist hands out its own
        // copy.
        std::free(v);
        out = PropertyValue(std::move(bytes));
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist keeps seconds and microseconds apart; they are joined into seconds since the
        // reference date.
        out = PropertyValue(Instant::fromReferenceDate(static_cast<double>(sec) + usec / 1e6));
        return true;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        out = PropertyValue(PropertyUID{v});
        return true;
    }
    case PLIST_ARRAY: {
        PropertyArray items;
        const uint32_t n = plist_array_get_size(node);
        // The reservation is capped at 4096 so that a large claimed size cannot reserve memory
        // before any items are read.
        items.reserve(std::min<uint32_t>(n, 4096));
        // plist_array_get_item walks the list from its start, so the array is read with an iterator.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        // Also stops when the iterator could not be made, which yields a shorter array and no
        // error.
        for (uint32_t i = 0; i < n && it; ++i) {
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            PropertyValue item;
            if (!fromPlist(child, depth + 1, limits, item, error)) {
                std::free(it);
                return false;
            }
            items.push_back(std::move(item));
        }
        std::free(it);
        out = PropertyValue(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        PropertyDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) {
            out = PropertyValue(std::move(dict));
            return true;
        }
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // The iterator signals its end with a null value; the key may still have been
            // allocated, so it is freed.
            if (!value) {
                std::free(key);
                break;
            }
            PropertyValue item;
            if (!fromPlist(value, depth + 1, limits, item, error)) {
                std::free(key);
                ok = false;
                break;
            }
            dict.insert_or_assign(std::string(key ? key : ""), std::move(item));
            std::free(key);
        }
        std::free(it);
        if (!ok)
            return false;
        // The XML form writes a reference as a dictionary with the single key "CF$UID".
        if (dict.size() == 1) {
            auto ref = dict.find("CF$UID");
            // Only a single-key dictionary whose value is a non-negative integer turns into a
            // reference: {"CF$UID": 7} becomes UID 7, while {"CF$UID": -1} stays a dictionary.
            if (ref != dict.end() && ref->second.is<std::int64_t>() && *ref->second.get<std::int64_t>() >= 0) {
                out = PropertyValue(PropertyUID{static_cast<std::uint64_t>(*ref->second.get<std::int64_t>())});
                return true;
            }
        }
        out = PropertyValue(std::move(dict));
        return true;
    }
    default:
        error = "unsupported property-list node";
        return false;
    }
}

// Valid UTF-8 with every NUL dropped.
std::string cleanText(const std::string& text) {
    // NULs are removed after the UTF-8 repair, so the c_str() given to libplist carries the whole
    // text.
    std::string out = toValidUtf8(text);
    std::erase(out, '\0');
    return out;
}

plist_t toPlist(const PropertyValue& value, std::string& error) {
    struct Visitor {
        std::string& error;
        plist_t operator()(bool v) const { return plist_new_bool(v ? 1 : 0); }
        plist_t operator()(std::int64_t v) const { return plist_new_uint(static_cast<uint64_t>(v)); }
        plist_t operator()(double v) const { return plist_new_real(v); }
        // libplist writes text it cannot read back when the text is not valid UTF-8 (and cuts it
        // at a NUL), so both are mended here.
        plist_t operator()(const std::string& v) const { return plist_new_string(cleanText(v).c_str()); }
        plist_t operator()(const PropertyData& v) const {
            return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
        }
        plist_t operator()(Instant v) const {
            const double s = v.secondsSinceReferenceDate();
            const double whole = std::floor(s);
            // Outside the int32 range of whole seconds, or for a non-finite value, the date is
            // refused rather than truncated.
            if (!std::isfinite(s) || whole < std::numeric_limits<int32_t>::min() ||
                whole > std::numeric_limits<int32_t>::max()) {
                error = "date out of the property-list range";
                return nullptr;
            }
            int32_t usec = static_cast<int32_t>(std::lround((s - whole) * 1e6));
            int32_t sec = static_cast<int32_t>(whole);
            // Rounding can reach a full second: 10.9999996 s gives whole 10 and usec 1000000,
            // which carries over to 11 s and 0 usec. At the largest second the carry has nowhere
            // to go, so usec is clamped to 999999.
            if (usec >= 1000000) {
                usec -= 1000000;
                if (sec == std::numeric_limits<int32_t>::max())
                    usec = 999999;
                else
                    ++sec;
            }
            return plist_new_date(sec, usec);
        }
        plist_t operator()(const PropertyArray& v) const {
            plist_t array = plist_new_array();
            for (const auto& item : v) {
                // A failing child has already set `error`; the partly built container is freed
                // before the null is passed up.
                plist_t child = toPlist(item, error);
                if (!child) {
                    plist_free(array);
                    return nullptr;
                }
                plist_array_append_item(array, child);
            }
            return array;
        }
        plist_t operator()(const PropertyDictionary& v) const {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : v) {
                plist_t child = toPlist(item, error);
                if (!child) {
                    plist_free(dict);
                    return nullptr;
                }
                // libplist takes the key as C text, so keys are repaired like string values.
                plist_dict_set_item(dict, cleanText(key).c_str(), child);
            }
            return dict;
        }
        plist_t operator()(PropertyUID v) const { return plist_new_uid(v.value); }
    };
    return std::visit(Visitor{error}, value.storage);
}

} // namespace

// Bools read as 1 or 0, integers are widened to double, and text goes through numberFromText;
// data, dates, containers and UIDs give no number.
std::optional<double> PropertyValue::asNumber() const {
    if (auto b = get<bool>())
        return *b ? 1.0 : 0.0;
    if (auto i = get<std::int64_t>())
        return static_cast<double>(*i);
    if (auto d = get<double>())
        return *d;
    if (auto s = get<std::string>())
        return numberFromText(*s);
    return std::nullopt;
}

std::optional<bool> PropertyValue::asBool() const {
    if (auto b = get<bool>())
        return *b;
    if (auto i = get<std::int64_t>())
        return *i != 0;
    if (auto d = get<double>())
        return *d != 0.0;
    if (auto s = get<std::string>()) {
        // Text reads as true when, after blanks, a sign and leading zeros, it starts with Y, T or
        // a digit 1-9 ("YES", "true", "1", "007").
        std::string_view t = trimmed(*s);
        // One sign is skipped and the zeros after it, so "-0" and "000" end up empty and read as
        // false.
        if (!t.empty() && (t.front() == '+' || t.front() == '-'))
            t.remove_prefix(1);
        while (!t.empty() && t.front() == '0')
            t.remove_prefix(1);
        // Blank or all-zero text reads as false, not as missing.
        if (t.empty())
            return false;
        const char c = t.front();
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return std::nullopt;
}

std::optional<PropertyValue> parsePropertyList(const std::uint8_t* bytes, std::size_t size, std::string* error,
                                               PropertyListLimits limits) {
    auto fail = [&](const std::string& message) -> std::optional<PropertyValue> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!bytes || size == 0)
        return fail("empty property list");
    // libplist takes lengths as uint32, so larger input is refused even when maxBytes would allow
    // it.
    if (size > limits.maxBytes || size > std::numeric_limits<uint32_t>::max())
        return fail("property list too large");
    plist_t root = nullptr;
    const char* data = reinterpret_cast<const char*>(bytes);
    // Input is binary only with the "bplist00" magic; anything else is handed to the XML path.
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0) {
        if (auto refusal = screenBinaryPlist(bytes, size, limits.maxDepth); !refusal.empty())
            return fail(refusal);
        plist_from_bin(data, static_cast<uint32_t>(size), &root);
    } else {
        // The XML reader wants the text to be terminated.
        std::string text(data, size);
        if (auto refusal = screenXmlPlist(text); !refusal.empty())
            return fail(refusal);
        if (auto refusal = screenXmlDepth(text, limits.maxDepth); !refusal.empty())
            return fail(refusal);
        plist_from_xml(text.c_str(), static_cast<uint32_t>(text.size()), &root);
    }
    // Owns the root from here on, so it is freed on every return, including when fromPlist fails
    // midway.
    PlistPtr guard(root);
    if (!root)
        return fail("not a property list");
    PropertyValue value;
    std::string message;
    // Conversion starts at depth 0; the screens have already bounded the depth, and fromPlist
    // checks it again per node.
    if (!fromPlist(root, 0, limits, value, message))
        return fail(message);
    return value;
}

std::optional<PropertyValue> parsePropertyList(const PropertyData& bytes, std::string* error,
                                               PropertyListLimits limits) {
    return parsePropertyList(bytes.data(), bytes.size(), error, limits);
}

std::optional<PropertyData> serializePropertyList(const PropertyValue& value, PropertyListFormat format,
                                                  std::string* error) {
    std::string message;
    // toPlist leaves `message` empty when only a libplist allocation failed, and a general message
    // is used in that case.
    PlistPtr root(toPlist(value, message));
    if (!root) {
        if (error)
            *error = message.empty() ? "value cannot be written as a property list" : message;
        return std::nullopt;
    }
    char* out = nullptr;
    uint32_t length = 0;
    // The writer and its matching free function are chosen by the same format test, so each buffer
    // is released by its own function.
    if (format == PropertyListFormat::Binary)
        plist_to_bin(static_cast<plist_t>(root.get()), &out, &length);
    else
        plist_to_xml(static_cast<plist_t>(root.get()), &out, &length);
    if (!out) {
        if (error)
            *error = "property list could not be written";
        return std::nullopt;
    }
    PropertyData bytes(reinterpret_cast<const std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(out) + length);
    if (format == PropertyListFormat::Binary)
        plist_to_bin_free(out);
    else
        plist_to_xml_free(out);
    return bytes;
}

} // namespace tarvo
