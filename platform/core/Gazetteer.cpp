#include "platform/core/Gazetteer.h"
#include "platform/core/Crc32.h"
#include "platform/core/MappedFile.h"
#include "platform/core/Angles.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <span>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#ifndef TARVO_GAZETTEER_INDEX_INSTALLED
#define TARVO_GAZETTEER_INDEX_INSTALLED "/usr/share/tarvo/gazetteer.bin"
#endif

namespace tarvo {
namespace {

constexpr double kEarthRadius = 6371000.0; // metres, as Location::distanceFromLocation

// ---------------------------------------------------------------------------------------------
// Reading

// Calls f(line) for every line without its end (LF or CRLF); skips a leading byte-order mark.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        f(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// How often a byte occurs in the text.
std::size_t countOf(std::string_view text, char c) {
    std::size_t count = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))); ++p)
        ++count;
    return count;
}

// Splits at tabs into at most N fields; returns the number of fields the line has (may exceed N).
template <std::size_t N> std::size_t splitTabs(std::string_view line, std::array<std::string_view, N>& fields) {
    std::size_t count = 0;
    while (true) {
        const std::size_t tab = line.find('\t');
        if (count < N)
            fields[count] = line.substr(0, tab);
        ++count;
        if (tab == std::string_view::npos)
            return count;
        line.remove_prefix(tab + 1);
    }
}

// A plain decimal ("-33.86785", "1200"): up to 15 digits, so that the digits and the power of ten
// are exact doubles and their quotient is the correctly rounded value, as from_chars gives it. False
// for anything else (an exponent, more digits), which from_chars then reads.
bool parsePlainDecimal(std::string_view s, double& value) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    i += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <typename T> bool parseNumber(std::string_view s, T& value) {
    if (s.empty())
        return false;
    if (s.front() == '+')
        s.remove_prefix(1);
    if constexpr (std::is_same_v<T, double>) {
        if (parsePlainDecimal(s, value))
            return true;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// An optional whole number: empty is "unknown"; anything else must parse.
bool parseOptionalInt(std::string_view s, std::optional<int>& value) {
    value.reset();
    if (s.empty())
        return true;
    int v = 0;
    if (!parseNumber(s, v))
        return false;
    value = v;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Folding for search

// One UTF-8 sequence; returns U+FFFD for a malformed one and advances past it.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + length > s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            i += k;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += length;
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isMark(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Letters that carry no decomposition but are written with a plain letter in ASCII.
const char* spelledOut(char32_t c) {
    switch (c) {
    case U'ß':
    case U'ẞ':
        return "ss";
    case U'æ':
    case U'Æ':
        return "ae";
    case U'œ':
    case U'Œ':
        return "oe";
    case U'þ':
    case U'Þ':
        return "th";
    case U'ø':
    case U'Ø':
        return "o";
    case U'đ':
    case U'Đ':
    case U'ð':
    case U'Ð':
        return "d";
    case U'ł':
    case U'Ł':
        return "l";
    case U'ħ':
    case U'Ħ':
        return "h";
    case U'ı':
        return "i";
    case U'ŧ':
    case U'Ŧ':
        return "t";
    case U'ŋ':
    case U'Ŋ':
        return "n";
    default:
        return nullptr;
    }
}

// The folded form of every code point of the Basic Multilingual Plane, worked out once with ICU.
class FoldTable {
public:
    static constexpr std::uint32_t kDrop = 0;
    static constexpr std::uint32_t kMulti = 0xFFFFFFFF;

    FoldTable() : single_(0x10000) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
        for (char32_t c = 0; c < 0x10000; ++c) {
            std::string folded = compute(c, U_SUCCESS(status) ? nfkd : nullptr);
            std::size_t i = 0;
            if (folded.empty())
                single_[c] = kDrop;
            else if (decodeUtf8(folded, i) && i == folded.size())
                single_[c] = static_cast<std::uint32_t>(decodeAt(folded));
            else {
                single_[c] = kMulti;
                multi_.emplace(c, std::move(folded));
            }
        }
    }

    void append(std::string& out, char32_t c) const {
        if (c >= 0x10000) {
            if (!isMark(c))
                appendUtf8(out, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
            return;
        }
        const std::uint32_t v = single_[c];
        if (v == kDrop)
            return;
        if (v == kMulti)
            out += multi_.at(c);
        else
            appendUtf8(out, v);
    }

private:
    static char32_t decodeAt(const std::string& s) {
        std::size_t i = 0;
        return decodeUtf8(s, i);
    }

    static std::string compute(char32_t c, const icu::Normalizer2* nfkd) {
        std::string out;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF))
            return c == '\t' || c == '\n' || c == '\r' ? " " : "";
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            return out;
        }
        if (u_isUWhiteSpace(static_cast<UChar32>(c)))
            return " ";
        if (c >= 0xAC00 && c <= 0xD7A3) { // Hangul syllables stay whole
            appendUtf8(out, c);
            return out;
        }
        if (const char* s = spelledOut(c))
            return s;
        icu::UnicodeString decomposition;
        if (!nfkd || !nfkd->getDecomposition(static_cast<UChar32>(c), decomposition))
            decomposition = icu::UnicodeString(static_cast<UChar32>(c));
        for (int32_t k = 0; k < decomposition.length();) {
            const UChar32 d = decomposition.char32At(k);
            k += U16_LENGTH(d);
            if (isMark(static_cast<char32_t>(d)))
                continue;
            const auto f = static_cast<char32_t>(u_foldCase(d, U_FOLD_CASE_DEFAULT));
            if (const char* s = spelledOut(f))
                out += s;
            else if (f < 0x80)
                out += static_cast<char>(f >= 'A' && f <= 'Z' ? f - 'A' + 'a' : f);
            else
                appendUtf8(out, f);
        }
        return out;
    }

    std::vector<std::uint32_t> single_;
    std::unordered_map<char32_t, std::string> multi_;
};

const FoldTable& foldTable() {
    static const FoldTable table;
    return table;
}

// Appends the folded text with runs of white space made one space; no leading or trailing space.
void appendFolded(std::string& out, std::string_view text) {
    const FoldTable& table = foldTable();
    const std::size_t start = out.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) { // the common case, without the table
            ++i;
            const char c = static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
            if (c == ' ' && (out.size() == start || out.back() == ' '))
                continue;
            out += c;
            continue;
        }
        const std::size_t before = out.size();
        table.append(out, decodeUtf8(text, i));
        // A folded space (tab, no-break space ...) joins the run rules above.
        if (out.size() == before + 1 && out.back() == ' ' && (before == start || out[before - 1] == ' '))
            out.pop_back();
    }
    if (out.size() > start && out.back() == ' ')
        out.pop_back();
}

// An ASCII byte other than a letter or digit (bytes of other scripts join their word).
bool isWordSeparator(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 && !((b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'));
}

// ---------------------------------------------------------------------------------------------
// Spatial index: a k-d tree on points of the unit sphere, so distances need no special case at
// the poles or across the 180th meridian (the chord grows with the great-circle distance).

using Vec3 = std::array<double, 3>;

Vec3 unitVector(double latitude, double longitude) {
    const double phi = latitude * kRadiansPerDegree, lambda = longitude * kRadiansPerDegree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

double squaredChord(const Vec3& a, const Vec3& b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

class KdTree {
public:
    // A point and its place; the tree is the order of the nodes (each range's middle node splits it).
    struct Node {
        Vec3 p;
        std::uint32_t place;
        std::uint32_t unused = 0; // zero: the index holds nodes as they are
    };

    void build(std::span<const Place> places) {
        own_.clear();
        own_.reserve(places.size());
        for (std::size_t i = 0; i < places.size(); ++i)
            own_.push_back({unitVector(places[i].latitude, places[i].longitude), static_cast<std::uint32_t>(i)});
        build(0, own_.size(), 0);
        nodes_ = own_;
    }
    // Takes nodes already in tree order (the index's), which must outlive the tree.
    void use(std::span<const Node> nodes) {
        own_.clear();
        nodes_ = nodes;
    }
    std::span<const Node> nodes() const { return nodes_; }

    // Index of the nearest point closer than sqrt(limitD2) and its squared chord; npos when none.
    std::pair<std::size_t, double> nearest(const Vec3& q, double limitD2) const {
        std::size_t best = npos;
        double bestD2 = limitD2;
        search(q, 0, nodes_.size(), 0, best, bestD2);
        return {best == npos ? npos : nodes_[best].place, bestD2};
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    void build(std::size_t lo, std::size_t hi, int axis) {
        if (hi - lo <= 1)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        std::nth_element(own_.begin() + lo, own_.begin() + mid, own_.begin() + hi,
                         [axis](const Node& a, const Node& b) { return a.p[axis] < b.p[axis]; });
        build(lo, mid, (axis + 1) % 3);
        build(mid + 1, hi, (axis + 1) % 3);
    }

    void search(const Vec3& q, std::size_t lo, std::size_t hi, int axis, std::size_t& best, double& bestD2) const {
        if (lo >= hi)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        const Node& node = nodes_[mid];
        const double d2 = squaredChord(q, node.p);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = mid;
        }
        const double diff = q[axis] - node.p[axis];
        const int next = (axis + 1) % 3;
        if (diff < 0) {
            search(q, lo, mid, next, best, bestD2);
            if (diff * diff < bestD2)
                search(q, mid + 1, hi, next, best, bestD2);
        } else {
            search(q, mid + 1, hi, next, best, bestD2);
            if (diff * diff < bestD2)
                search(q, lo, mid, next, best, bestD2);
        }
    }

    std::vector<Node> own_;
    std::span<const Node> nodes_;
};
static_assert(sizeof(KdTree::Node) == 32 && std::is_trivially_copyable_v<KdTree::Node>);

// ---------------------------------------------------------------------------------------------
// Text index: every distinct folded name of every place, sorted, plus every later word start in
// those names, sorted; prefixes are then ranges found by binary search.

class SearchIndex {
public:
    explicit SearchIndex(std::span<const Place> places) {
        // Room for every name at once (a bound: folding rarely lengthens a name, and duplicates go):
        // growing the two largest arrays would copy them, touching twice the fresh memory.
        std::size_t textBytes = 0, nameCount = 0;
        for (const Place& place : places) {
            const std::string_view alternates = place.alternateNamesField;
            textBytes += place.name.size() + place.asciiName.size() + alternates.size();
            nameCount += 3 + countOf(alternates, ',');
        }
        arena_.reserve(textBytes + nameCount);
        entries_.reserve(nameCount);
        // (folded name, is it the place's own name rather than an alternate)
        std::vector<std::pair<std::string, bool>> names;
        for (std::size_t p = 0; p < places.size(); ++p) {
            const Place& place = places[p];
            names.clear();
            const auto add = [&](std::string_view name, bool own) {
                std::string folded;
                appendFolded(folded, name);
                if (!folded.empty())
                    names.emplace_back(std::move(folded), own);
            };
            add(place.name, true);
            add(place.asciiName, true);
            for (const std::string_view alternate : place.alternateNames())
                add(alternate, false);
            // Own names sort before an equal alternate, so the kept duplicate is the own one.
            std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second > b.second;
            });
            names.erase(std::unique(names.begin(), names.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        names.end());
            for (const auto& [name, own] : names) {
                const auto offset = static_cast<std::uint32_t>(arena_.size());
                const auto entry = static_cast<std::uint32_t>(entries_.size());
                entries_.push_back(
                    {offset, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(p), own});
                for (std::size_t k = 1; k < name.size(); ++k)
                    if (isWordSeparator(name[k - 1]) && !isWordSeparator(name[k]))
                        words_.push_back({offset + static_cast<std::uint32_t>(k), entry});
                arena_ += name;
                arena_ += '\0';
            }
        }
        for (const char c : arena_)
            ++byteCount_[static_cast<unsigned char>(c)];
        byName_.resize(entries_.size());
        for (std::uint32_t i = 0; i < byName_.size(); ++i)
            byName_[i] = i;
        std::sort(byName_.begin(), byName_.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
        std::sort(words_.begin(), words_.end(), [this](const Word& a, const Word& b) { return suffix(a) < suffix(b); });
    }

    std::vector<PlaceMatch> search(std::span<const Place> places, const std::string& query, std::size_t limit) const {
        // Each place keeps its best match: the quality, and whether it was on the place's own name
        // or on an alternate (alternates hold codes and foreign spellings that would crowd out the
        // places the user means). Places rank by the decimal logarithm of their population less a
        // penalty for that match, so a weaker match wins only over a much smaller place: an exact
        // name over a prefix up to 10 times larger, over a word inside a name up to 100 times
        // larger; own names over alternates up to 30 times larger.
        constexpr std::uint8_t kNone = 0xFF;
        constexpr double kPenalty[] = {0.0, 1.5, 1.0, 2.5, 2.0, 3.5, 3.0, 4.5}; // by quality * 2 + alternate
        std::vector<std::uint8_t> rank(places.size(), kNone);
        std::size_t found = 0;
        const auto mark = [&](const Entry& e, PlaceMatch::Quality q) {
            auto& slot = rank[e.place];
            if (slot == kNone)
                ++found;
            const auto code = static_cast<std::uint8_t>(static_cast<int>(q) * 2 + (e.own ? 0 : 1));
            if (slot == kNone || kPenalty[code] < kPenalty[slot])
                slot = code;
        };
        const auto score = [&](const PlaceMatch& m) {
            const auto code = rank[static_cast<std::size_t>(m.place - places.data())];
            return std::log10(static_cast<double>(std::max<std::int64_t>(m.place->population, 0)) + 1000.0) -
                   kPenalty[code];
        };

        const auto startsWithQuery = [&](std::string_view s) { return s.substr(0, query.size()) == query; };
        auto it = std::lower_bound(byName_.begin(), byName_.end(), query,
                                   [this](std::uint32_t e, const std::string& q) { return name(e) < q; });
        for (; it != byName_.end() && startsWithQuery(name(*it)); ++it)
            mark(entries_[*it],
                 entries_[*it].length == query.size() ? PlaceMatch::Quality::Exact : PlaceMatch::Quality::Prefix);
        auto w = std::lower_bound(words_.begin(), words_.end(), query,
                                  [this](const Word& word, const std::string& q) { return suffix(word) < q; });
        for (; w != words_.end() && startsWithQuery(suffix(*w)); ++w)
            mark(entries_[w->entry], PlaceMatch::Quality::WordPrefix);

        // Matches inside words rank last, so they are only looked for when the list is not full.
        if (found < limit) {
            for (std::size_t pos = find(query, 0); pos != std::string_view::npos; pos = find(query, pos)) {
                const auto e = std::upper_bound(entries_.begin(), entries_.end(), pos,
                                                [](std::size_t p, const Entry& en) { return p < en.offset; }) -
                               1;
                mark(*e, PlaceMatch::Quality::Substring);
                pos = e->offset + e->length + 1; // on to the next name
            }
        }

        std::vector<PlaceMatch> matches;
        matches.reserve(found);
        for (std::size_t p = 0; p < places.size(); ++p)
            if (rank[p] != kNone)
                matches.push_back({&places[p], static_cast<PlaceMatch::Quality>(rank[p] / 2)});
        const auto better = [&](const PlaceMatch& a, const PlaceMatch& b) {
            const double sa = score(a), sb = score(b);
            if (sa != sb)
                return sa > sb;
            const auto ra = rank[static_cast<std::size_t>(a.place - places.data())];
            const auto rb = rank[static_cast<std::size_t>(b.place - places.data())];
            if (ra != rb)
                return ra < rb;
            if (a.place->population != b.place->population)
                return a.place->population > b.place->population;
            return a.place->geonameId < b.place->geonameId;
        };
        const std::size_t keep = std::min(limit, matches.size());
        std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(keep), matches.end(), better);
        matches.resize(keep);
        return matches;
    }

private:
    struct Entry {
        std::uint32_t offset, length, place;
        bool own; // the place's own name (not an alternate or a code)
    };
    struct Word {
        std::uint32_t offset, entry;
    };

    // The first occurrence of the query in the arena at or after `from`: memchr for the query's
    // rarest byte, then a comparison around each hit.
    std::size_t find(const std::string& query, std::size_t from) const {
        std::size_t anchor = 0;
        for (std::size_t k = 1; k < query.size(); ++k)
            if (byteCount_[static_cast<unsigned char>(query[k])] <
                byteCount_[static_cast<unsigned char>(query[anchor])])
                anchor = k;
        if (from + anchor >= arena_.size())
            return std::string_view::npos;
        const char* const begin = arena_.data();
        const char* const end = begin + arena_.size();
        for (const char* p = begin + from + anchor; p < end;) {
            p = static_cast<const char*>(std::memchr(p, query[anchor], static_cast<std::size_t>(end - p)));
            if (!p)
                break;
            const char* start = p - anchor;
            if (static_cast<std::size_t>(end - start) >= query.size() &&
                std::memcmp(start, query.data(), query.size()) == 0)
                return static_cast<std::size_t>(start - begin);
            ++p;
        }
        return std::string_view::npos;
    }

    std::string_view name(std::uint32_t entry) const {
        return std::string_view(arena_).substr(entries_[entry].offset, entries_[entry].length);
    }
    std::string_view suffix(const Word& w) const {
        const Entry& e = entries_[w.entry];
        return std::string_view(arena_).substr(w.offset, e.offset + e.length - w.offset);
    }

    std::string arena_;                        // folded names, each followed by a NUL
    std::array<std::size_t, 256> byteCount_{}; // how often each byte occurs in the arena
    std::vector<Entry> entries_;               // in arena order
    std::vector<std::uint32_t> byName_;
    std::vector<Word> words_;
};

} // namespace

// ---------------------------------------------------------------------------------------------

// Tens of thousands of places are made at start, each a fresh 192 bytes: keep them from growing.
static_assert(sizeof(Place) <= 192 && std::is_trivially_destructible_v<Place>);

namespace {

constexpr std::uint32_t kNoCity = 0xFFFFFFFFu;

// Region names the GeoNames files of this era write in another language's transliteration (Dutch:
// "Kamtsjatka"), by region code: the English name is shown instead. Only a region still written so
// is renamed.
constexpr struct {
    const char* code;
    const char* written;
    const char* english;
} kEnglishRegionNames[] = {
    {"RU.10", "Brjansk", "Bryansk"},     {"RU.51", "Nizjnij Novgorod", "Nizhny Novgorod"},
    {"RU.56", "Orjol", "Oryol"},         {"RU.62", "Rjazan", "Ryazan"},
    {"RU.78", "Tjumen", "Tyumen"},       {"RU.86", "Voronezj", "Voronezh"},
    {"RU.88", "Jaroslavl", "Yaroslavl"}, {"RU.92", "Kamtsjatka", "Kamchatka"},
};

std::string_view englishRegionName(std::string_view code, std::string_view name) {
    for (const auto& r : kEnglishRegionNames)
        if (code == r.code && name == r.written)
            return r.english;
    return name;
}

constexpr std::size_t kMaxFileBytes = 256u << 20; // far above any real places file or index

} // namespace

struct Gazetteer::Impl {
    // The bytes the places' texts are views into, read once and kept, unmoved, for the gazetteer's
    // life: the three text files, or the index.
    MappedFile citiesText, regionText, countryText, index;
    // The places: read from the text files all at once, or from the index each on first use (a
    // place no one asks for costs no memory until then; the start asks for one).
    std::vector<Place> places;
    Place* placeMemory = nullptr; // of the index: room for every place, each made when first asked for
    std::size_t placeCount = 0;
    std::unique_ptr<std::atomic<bool>[]> made;
    std::mutex making;
    std::once_flag allMade;
    const char* records = nullptr; // of the index
    const char* indexText = nullptr;
    std::vector<std::string_view> strings;
    std::vector<std::uint32_t> cityOfPlace; // by place: the city of a section, else kNoCity
    std::string error;
    std::size_t skipped = 0;
    KdTree tree;
    std::once_flag indexOnce;
    std::unique_ptr<SearchIndex> searchIndex;

    void appendError(const std::string& message) {
        if (!error.empty())
            error += "; ";
        error += message;
    }

    // Reads a file into `file`; its text, or nullopt (and the error noted) when it cannot be read.
    std::optional<std::string_view> readText(const std::string& path, MappedFile& file) {
        file = MappedFile(path, kMaxFileBytes);
        if (!file.isOpen()) {
            appendError("cannot read " + file.error());
            return std::nullopt;
        }
        return file.bytes();
    }

    ~Impl() {
        if (placeMemory)
            std::allocator<Place>().deallocate(placeMemory, placeCount);
    }

    std::span<const Place> allPlaces();
    const Place& place(std::size_t i);
    void makePlace(std::size_t i);

    void load(const std::string& directory);
    // The codes of the districts below the region, by place, as the places file writes them.
    using DistrictCodes = std::array<std::string_view, 3>;
    void findCitiesOfSections(const std::vector<DistrictCodes>& districts);
    bool readIndex(const std::string& file);
};

void Gazetteer::Impl::load(const std::string& directory) {
    const std::string base = directory.empty() || directory.back() == '/' ? directory : directory + "/";

    std::unordered_map<std::string_view, std::string_view> countries; // "FR" -> "France"
    if (const auto text = readText(base + kCountryFile, countryText)) {
        forEachLine(*text, [&](std::string_view line) {
            std::array<std::string_view, 5> f;
            if (line.empty() || line.front() == '#')
                return;
            if (splitTabs(line, f) < 5 || f[0].size() != 2 || f[4].empty()) {
                ++skipped;
                return;
            }
            countries.emplace(f[0], f[4]);
        });
    }

    std::unordered_map<std::string_view, std::string_view> regions; // "FR.11" -> "Île-de-France"
    if (const auto text = readText(base + kAdmin1File, regionText)) {
        regions.reserve(countOf(*text, '\n'));
        forEachLine(*text, [&](std::string_view line) {
            std::array<std::string_view, 3> f;
            if (line.empty() || line.front() == '#')
                return;
            const std::size_t count = splitTabs(line, f);
            // code, name, ASCII name, geonameid; a few regions have only the ASCII name.
            const std::string_view name = count >= 2 && !f[1].empty() ? f[1] : count >= 3 ? f[2] : "";
            if (count < 2 || f[0].find('.') == std::string_view::npos || name.empty()) {
                ++skipped;
                return;
            }
            regions.emplace(f[0], englishRegionName(f[0], name));
        });
    }

    const auto citiesRead = readText(base + kCitiesFile, citiesText);
    if (!citiesRead)
        return;
    const std::string_view text = *citiesRead;
    places.reserve(countOf(text, '\n') + 1);
    std::vector<DistrictCodes> districts;
    districts.reserve(places.capacity());
    std::string regionKey;
    struct {
        std::string_view code, name;
    } lastCountry{"\n", {}}; // no country's code
    forEachLine(text, [&](std::string_view line) {
        if (line.empty() || line.front() == '#')
            return;
        // geonameid, name, asciiname, alternatenames, latitude, longitude, feature class, feature
        // code, country code, cc2, admin1 .. admin4, population, elevation, dem, timezone, modified
        std::array<std::string_view, 19> f;
        Place& p = places.emplace_back();
        double population = 0;
        if (splitTabs(line, f) < 18 || !parseNumber(f[0], p.geonameId) || p.geonameId == 0 || f[1].empty() ||
            !parseNumber(f[4], p.latitude) || !parseNumber(f[5], p.longitude) || !std::isfinite(p.latitude) ||
            !std::isfinite(p.longitude) || std::abs(p.latitude) > 90.0 || std::abs(p.longitude) > 180.0 ||
            (!f[14].empty() && (!parseNumber(f[14], population) || !(population >= 0) || population > 1e15)) ||
            !parseOptionalInt(f[15], p.elevation) || !parseOptionalInt(f[16], p.dem)) {
            places.pop_back();
            ++skipped;
            return;
        }
        if (p.dem && *p.dem <= -9999) // "no data" in the terrain model
            p.dem.reset();
        p.population = static_cast<std::int64_t>(population);
        p.name = f[1];
        p.asciiName = f[2];
        p.alternateNamesField = f[3];
        p.featureCode = f[7];
        p.countryCode = f[8];
        p.admin1Code = f[10];
        p.timeZoneId = f[17];
        districts.push_back({f[11], f[12], f[13]});
        // The file runs country by country (a change of country in about a hundred places): the
        // last place's country name is asked for again.
        if (p.countryCode != lastCountry.code) {
            const auto c = countries.find(p.countryCode);
            lastCountry = {p.countryCode, c != countries.end() ? c->second : std::string_view()};
        }
        p.countryName = lastCountry.name;
        regionKey.assign(p.countryCode).append(".").append(p.admin1Code);
        if (const auto r = regions.find(regionKey); r != regions.end())
            p.admin1Name = r->second;
    });
    if (places.empty())
        appendError(base + kCitiesFile + " holds no usable place");
    findCitiesOfSections(districts);
    tree.build(places);
    placeCount = places.size();
}

void Gazetteer::Impl::findCitiesOfSections(const std::vector<DistrictCodes>& districts) {
    constexpr std::string_view kSection = "PPLX";
    cityOfPlace.assign(places.size(), kNoCity);
    // The places of each country and region that has a section, the sections among them.
    std::unordered_map<std::string, std::vector<std::uint32_t>> byRegion;
    const auto regionOf = [&](const Place& p) { return std::string(p.countryCode) + "." + std::string(p.admin1Code); };
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].featureCode == kSection)
            byRegion.try_emplace(regionOf(places[i]));
    if (byRegion.empty())
        return;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (const auto it = byRegion.find(regionOf(places[i])); it != byRegion.end())
            it->second.push_back(static_cast<std::uint32_t>(i));
    const double limit = 2.0 * std::sin(Gazetteer::kSectionCityRadius / (2.0 * kEarthRadius));
    for (const auto& [region, members] : byRegion) {
        for (const std::uint32_t s : members) {
            const Place& section = places[s];
            if (section.featureCode != kSection)
                continue;
            const Vec3 at = unitVector(section.latitude, section.longitude);
            std::uint32_t best = kNoCity;
            for (const std::uint32_t c : members) {
                const Place& city = places[c];
                if (city.featureCode == kSection || city.population <= section.population ||
                    squaredChord(at, unitVector(city.latitude, city.longitude)) > limit * limit)
                    continue;
                bool sameDistricts = true;
                for (std::size_t level = 0; level < 3; ++level)
                    sameDistricts &= districts[c][level].empty() || districts[c][level] == districts[s][level];
                if (sameDistricts && (best == kNoCity || city.population > places[best].population))
                    best = c;
            }
            cityOfPlace[s] = best;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The index: the places as the text files give them, in a form read with one read and no parsing.
// Native byte order (a marker says which; it is made on the machine that uses it). All of it is
// covered by a CRC-32, checked before anything is believed; every reference is checked too.
//
//   header    kIndexHeaderBytes: magic (its last character the version), byte-order marker,
//             checksum, counts
//   places    placeCount records of kRecordBytes
//   strings   stringCount (offset, length) pairs into the text: the short texts many places share
//             (codes, country and region names, zones), each once
//   sections  placeCount city indices (kNoCity for a place that is not a section of a city)
//   text      each place's name, ASCII name (left out when equal) and alternate names, then the
//             shared strings

namespace {

constexpr char kIndexMagic[8] = {'T', 'A', 'R', 'V', 'O', 'G', 'Z', '1'};
constexpr std::uint32_t kByteOrderMark = 0x01020304u;
constexpr std::size_t kIndexHeaderBytes = 48;
constexpr std::size_t kIndexChecksumAt = 12;
constexpr std::size_t kRecordBytes = 64;
constexpr std::uint16_t kAsciiAsName = 0xFFFF;
constexpr std::int32_t kUnknownHeight = std::numeric_limits<std::int32_t>::min();

// A place as the index holds it.
struct IndexRecord {
    double latitude, longitude;
    std::int64_t population;
    std::int32_t elevation, dem; // kUnknownHeight when unknown
    std::uint32_t geonameId, nameOffset, alternatesLength;
    std::uint16_t nameLength, asciiLength; // kAsciiAsName: the ASCII name is the name
    // indices into the shared strings
    std::uint16_t featureCode, countryCode, countryName, admin1Code, admin1Name, timeZoneId;
    std::uint32_t unused; // zero: no byte of a record is left to chance
};
static_assert(sizeof(IndexRecord) == kRecordBytes && std::is_trivially_copyable_v<IndexRecord>);

struct IndexHeader {
    char magic[8];
    std::uint32_t byteOrder, checksum, placeCount, stringCount, textBytes, skippedLines;
    std::uint32_t reserved[4];
};
static_assert(sizeof(IndexHeader) == kIndexHeaderBytes && offsetof(IndexHeader, checksum) == kIndexChecksumAt);

std::uint32_t indexChecksum(std::string_view bytes) { return crc32WithFieldZeroed(bytes, kIndexChecksumAt); }

} // namespace

bool Gazetteer::Impl::readIndex(const std::string& file) {
    const auto fail = [&](const std::string& why) {
        appendError("the places index " + file + " " + why);
        strings.clear();
        cityOfPlace.clear();
        index = MappedFile();
        return false;
    };
    const auto read = readText(file, index);
    if (!read)
        return false;
    const std::string_view bytes = *read;
    const std::size_t size = bytes.size();
    IndexHeader header{};
    if (size < kIndexHeaderBytes)
        return fail("is not a places index (wrong size).");
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kIndexMagic, 7) != 0)
        return fail("is not a places index.");
    if (header.magic[7] != kIndexMagic[7] || header.byteOrder != kByteOrderMark)
        return fail("is of another version or byte order; it is made again by the build.");
    if (indexChecksum(bytes) != header.checksum)
        return fail("is damaged (its checksum does not match its content).");
    const std::uint64_t placeCount = header.placeCount, stringCount = header.stringCount;
    const std::uint64_t recordsAt = kIndexHeaderBytes + placeCount * sizeof(KdTree::Node);
    const std::uint64_t stringsAt = recordsAt + placeCount * kRecordBytes;
    const std::uint64_t sectionsAt = stringsAt + stringCount * 8;
    const std::uint64_t textAt = sectionsAt + placeCount * 4;
    if (textAt + header.textBytes != size)
        return fail("is damaged (its parts do not add up to its size).");
    const char* text = bytes.data() + textAt;
    const std::uint64_t textBytes = header.textBytes;
    const auto inText = [&](std::uint64_t offset, std::uint64_t length) { return offset + length <= textBytes; };

    strings.resize(stringCount);
    for (std::size_t i = 0; i < stringCount; ++i) {
        std::uint32_t at[2];
        std::memcpy(at, bytes.data() + stringsAt + i * 8, sizeof at);
        if (!inText(at[0], at[1]))
            return fail("is damaged (a text lies outside it).");
        strings[i] = std::string_view(text + at[0], at[1]);
    }
    records = bytes.data() + recordsAt;
    for (std::size_t i = 0; i < placeCount; ++i) {
        IndexRecord r;
        std::memcpy(&r, records + i * kRecordBytes, sizeof r);
        const std::uint64_t asciiLength = r.asciiLength == kAsciiAsName ? 0 : r.asciiLength;
        if (!inText(r.nameOffset, std::uint64_t{r.nameLength} + asciiLength + r.alternatesLength) ||
            r.nameLength == 0 ||
            std::max({r.featureCode, r.countryCode, r.countryName, r.admin1Code, r.admin1Name, r.timeZoneId}) >=
                stringCount ||
            !(r.latitude >= -90.0 && r.latitude <= 90.0 && r.longitude >= -180.0 && r.longitude <= 180.0))
            return fail("is damaged (place " + std::to_string(i) + " is not whole).");
    }
    // The tree as the index holds it: every place once, on the unit sphere.
    const auto* nodes = reinterpret_cast<const KdTree::Node*>(bytes.data() + kIndexHeaderBytes);
    std::vector<bool> seen(placeCount);
    for (std::size_t i = 0; i < placeCount; ++i) {
        const KdTree::Node& node = nodes[i];
        const double length2 = node.p[0] * node.p[0] + node.p[1] * node.p[1] + node.p[2] * node.p[2];
        if (node.place >= placeCount || seen[node.place] || !(std::abs(length2 - 1.0) < 1e-9))
            return fail("is damaged (its tree of places is not whole).");
        seen[node.place] = true;
    }
    cityOfPlace.resize(placeCount);
    std::memcpy(cityOfPlace.data(), bytes.data() + sectionsAt, placeCount * 4);
    for (const std::uint32_t city : cityOfPlace)
        if (city != kNoCity && city >= placeCount)
            return fail("is damaged (a section's city lies outside it).");
    indexText = text;
    this->placeCount = placeCount;
    placeMemory = std::allocator<Place>().allocate(placeCount);
    made = std::make_unique<std::atomic<bool>[]>(placeCount);
    skipped = header.skippedLines;
    if (placeCount == 0)
        appendError("the places index " + file + " holds no place");
    tree.use({nodes, placeCount});
    return true;
}

void Gazetteer::Impl::makePlace(std::size_t i) {
    IndexRecord r;
    std::memcpy(&r, records + i * kRecordBytes, sizeof r);
    Place* p = new (placeMemory + i) Place();
    p->latitude = r.latitude;
    p->longitude = r.longitude;
    p->population = r.population;
    if (r.elevation != kUnknownHeight)
        p->elevation = r.elevation;
    if (r.dem != kUnknownHeight)
        p->dem = r.dem;
    p->geonameId = r.geonameId;
    const char* name = indexText + r.nameOffset;
    const std::size_t asciiLength = r.asciiLength == kAsciiAsName ? 0 : r.asciiLength;
    p->name = std::string_view(name, r.nameLength);
    p->asciiName = r.asciiLength == kAsciiAsName ? p->name : std::string_view(name + r.nameLength, asciiLength);
    p->alternateNamesField = std::string_view(name + r.nameLength + asciiLength, r.alternatesLength);
    p->featureCode = strings[r.featureCode];
    p->countryCode = strings[r.countryCode];
    p->countryName = strings[r.countryName];
    p->admin1Code = strings[r.admin1Code];
    p->admin1Name = strings[r.admin1Name];
    p->timeZoneId = strings[r.timeZoneId];
}

const Place& Gazetteer::Impl::place(std::size_t i) {
    if (!placeMemory)
        return places[i];
    if (!made[i].load(std::memory_order_acquire)) {
        std::lock_guard lock(making);
        if (!made[i].load(std::memory_order_relaxed)) {
            makePlace(i);
            made[i].store(true, std::memory_order_release);
        }
    }
    return placeMemory[i];
}

std::span<const Place> Gazetteer::Impl::allPlaces() {
    if (!placeMemory)
        return places;
    std::call_once(allMade, [this] {
        for (std::size_t i = 0; i < placeCount; ++i)
            place(i);
    });
    return {placeMemory, placeCount};
}

Gazetteer Gazetteer::fromIndex(const std::string& file) {
    Gazetteer g;
    g.impl_->readIndex(file);
    return g;
}

bool Gazetteer::writeIndex(const std::string& file, std::string& error) const {
    const std::span<const Place> places = impl_->allPlaces();
    std::string text;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> strings;
    std::unordered_map<std::string_view, std::uint16_t> stringIndex;
    std::vector<std::string_view> shared;
    const auto stringOf = [&](std::string_view s) -> std::optional<std::uint16_t> {
        const auto [it, inserted] = stringIndex.try_emplace(s, static_cast<std::uint16_t>(shared.size()));
        if (inserted) {
            if (shared.size() >= 0xFFFF)
                return std::nullopt;
            shared.push_back(s);
        }
        return it->second;
    };
    std::string records(places.size() * kRecordBytes, '\0');
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        IndexRecord r{};
        r.latitude = p.latitude;
        r.longitude = p.longitude;
        r.population = p.population;
        r.elevation = p.elevation.value_or(kUnknownHeight);
        r.dem = p.dem.value_or(kUnknownHeight);
        r.geonameId = p.geonameId;
        const bool asciiAsName = p.asciiName == p.name;
        if (p.name.size() >= 0xFFFF || p.asciiName.size() >= 0xFFFF || text.size() > 0xFFFFFFFFu / 2) {
            error = "place " + std::to_string(p.geonameId) + " has a name too long for the index";
            return false;
        }
        r.nameOffset = static_cast<std::uint32_t>(text.size());
        r.nameLength = static_cast<std::uint16_t>(p.name.size());
        r.asciiLength = asciiAsName ? kAsciiAsName : static_cast<std::uint16_t>(p.asciiName.size());
        r.alternatesLength = static_cast<std::uint32_t>(p.alternateNamesField.size());
        text.append(p.name);
        if (!asciiAsName)
            text.append(p.asciiName);
        text.append(p.alternateNamesField);
        std::uint16_t* const fields[] = {&r.featureCode, &r.countryCode, &r.countryName,
                                         &r.admin1Code,  &r.admin1Name,  &r.timeZoneId};
        const std::string_view values[] = {p.featureCode, p.countryCode, p.countryName,
                                           p.admin1Code,  p.admin1Name,  p.timeZoneId};
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            const auto index = stringOf(values[k]);
            if (!index) {
                error = "too many distinct codes and names for the index";
                return false;
            }
            *fields[k] = *index;
        }
        std::memcpy(records.data() + i * kRecordBytes, &r, sizeof r);
    }
    std::string stringTable;
    for (const std::string_view s : shared) {
        const std::uint32_t at[2] = {static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(s.size())};
        stringTable.append(reinterpret_cast<const char*>(at), sizeof at);
        text.append(s);
    }
    IndexHeader header{};
    std::memcpy(header.magic, kIndexMagic, sizeof header.magic);
    header.byteOrder = kByteOrderMark;
    header.placeCount = static_cast<std::uint32_t>(places.size());
    header.stringCount = static_cast<std::uint32_t>(shared.size());
    header.textBytes = static_cast<std::uint32_t>(text.size());
    header.skippedLines = static_cast<std::uint32_t>(impl_->skipped);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    const auto nodes = impl_->tree.nodes();
    bytes.append(reinterpret_cast<const char*>(nodes.data()), nodes.size_bytes());
    bytes += records;
    bytes += stringTable;
    bytes.append(reinterpret_cast<const char*>(impl_->cityOfPlace.data()), impl_->cityOfPlace.size() * 4);
    bytes += text;
    header.checksum = indexChecksum(bytes);
    std::memcpy(bytes.data() + kIndexChecksumAt, &header.checksum, sizeof header.checksum);

    // Written beside and renamed over the old one, so a running program never sees half a file.
    const std::string temporary = file + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + file + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<std::string_view> Place::alternateNames() const {
    std::vector<std::string_view> names;
    for (std::string_view rest = alternateNamesField; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        if (const std::string_view name = rest.substr(0, comma); !name.empty())
            names.push_back(name);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

Gazetteer::Gazetteer() : impl_(std::make_unique<Impl>()) {}

Gazetteer::Gazetteer(const std::string& directory) : Gazetteer() { impl_->load(directory); }

Gazetteer::~Gazetteer() = default;
Gazetteer::Gazetteer(Gazetteer&&) noexcept = default;
Gazetteer& Gazetteer::operator=(Gazetteer&&) noexcept = default;

std::string Gazetteer::defaultDirectory() { return "/usr/share/libtimezonemap/ui"; }

std::string Gazetteer::defaultIndexFile() {
    if (const char* fromEnvironment = std::getenv(kIndexVariable); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::vector<std::string> files;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        files.push_back((program.parent_path().parent_path() / "share/tarvo" / kIndexFileName).string());
    files.emplace_back(TARVO_GAZETTEER_INDEX_INSTALLED);
    for (const auto& file : files)
        if (std::filesystem::is_regular_file(file, ec))
            return file;
    return files.front();
}

namespace {
std::atomic<bool> sharedLoaded{false};
} // namespace

std::shared_ptr<const Gazetteer> Gazetteer::sharedPointer() {
    static const std::shared_ptr<const Gazetteer> instance = [] {
        std::shared_ptr<const Gazetteer> loaded;
        if (const char* directory = std::getenv(kDirectoryVariable); directory && *directory) {
            loaded = std::make_shared<const Gazetteer>(directory);
        } else {
            auto fromIndex = std::make_shared<Gazetteer>(Gazetteer::fromIndex(defaultIndexFile()));
            if (fromIndex->isEmpty()) {
                std::fprintf(stderr, "tarvo: %s; reading the GeoNames files instead.\n", fromIndex->error().c_str());
                fromIndex = std::make_shared<Gazetteer>(defaultDirectory());
            }
            loaded = std::move(fromIndex);
        }
        sharedLoaded.store(true, std::memory_order_release);
        return loaded;
    }();
    return instance;
}

bool Gazetteer::sharedIsLoaded() { return sharedLoaded.load(std::memory_order_acquire); }

const Gazetteer& Gazetteer::shared() { return *sharedPointer(); }

bool Gazetteer::isEmpty() const { return impl_->placeCount == 0; }
std::size_t Gazetteer::size() const { return impl_->placeCount; }
std::span<const Place> Gazetteer::places() const { return impl_->allPlaces(); }
const std::string& Gazetteer::error() const { return impl_->error; }
std::size_t Gazetteer::skippedLines() const { return impl_->skipped; }

std::optional<NearestPlace> Gazetteer::nearest(double latitude, double longitude) const {
    return nearest(latitude, longitude, std::numeric_limits<double>::infinity());
}

std::optional<NearestPlace> Gazetteer::nearest(double latitude, double longitude, double maxDistance) const {
    if (!(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0) || isEmpty() ||
        !(maxDistance >= 0.0))
        return std::nullopt;
    // Squared chord of the limit, a hair wider so a place exactly at the limit is not lost to rounding.
    double limitD2 = std::numeric_limits<double>::infinity();
    if (maxDistance < kEarthRadius * 3.14159265358979323846) {
        const double chord = 2.0 * std::sin(maxDistance / (2.0 * kEarthRadius));
        limitD2 = chord * chord * (1.0 + 1e-9) + 1e-18;
    }
    const auto [index, chord2] = impl_->tree.nearest(unitVector(latitude, longitude), limitD2);
    if (index == KdTree::npos)
        return std::nullopt;
    const double halfChord = std::min(1.0, std::sqrt(chord2) / 2.0);
    const double distance = 2.0 * kEarthRadius * std::asin(halfChord);
    if (distance > maxDistance)
        return std::nullopt;
    return NearestPlace{&impl_->place(index), distance};
}

const Place* Gazetteer::cityOf(const Place& place) const {
    const Place* first = impl_->placeMemory ? impl_->placeMemory : impl_->places.data();
    if (impl_->placeCount == 0 || &place < first || &place >= first + impl_->placeCount)
        return nullptr;
    const std::uint32_t city = impl_->cityOfPlace[static_cast<std::size_t>(&place - first)];
    return city == kNoCity ? nullptr : &impl_->place(city);
}

std::vector<PlaceMatch> Gazetteer::search(std::string_view text, std::size_t limit) const {
    const std::string query = foldForSearch(text);
    if (query.empty() || limit == 0 || isEmpty())
        return {};
    const std::span<const Place> places = impl_->allPlaces();
    std::call_once(impl_->indexOnce, [&] { impl_->searchIndex = std::make_unique<SearchIndex>(places); });
    return impl_->searchIndex->search(places, query, limit);
}

std::string Gazetteer::foldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

} // namespace tarvo
