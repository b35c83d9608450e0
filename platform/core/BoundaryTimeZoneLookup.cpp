#include "platform/core/BoundaryTimeZoneLookup.h"
#include "platform/core/Crc32.h"
#include "platform/core/MappedFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARVO_ENTRIES_FOUR_AT_A_TIME 1
#endif

#ifndef TARVO_ZONE_FILE_INSTALLED
#define TARVO_ZONE_FILE_INSTALLED "/usr/share/tarvo/timezones.bin"
#endif

namespace tarvo {
namespace {

// The last character is the format's version; version 1 had no checksum.
constexpr char kMagic[8] = {'T', 'A', 'R', 'V', 'O', 'T', 'Z', '2'};
constexpr std::size_t kVersionAt = 7;
constexpr std::size_t kChecksumAt = 28;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::uint32_t kTileColumns = 360;
constexpr std::uint32_t kTileRows = 180;
constexpr std::size_t kEntryBytes = 3;
constexpr std::uint32_t kNodeBit = 0x800000u; // of an entry: the rest is a node index, else a zone index

std::uint32_t readU32(const unsigned char* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
// Entry i of a run of entries of three bytes (little-endian).
std::uint32_t readEntry(const unsigned char* entries, std::size_t i) {
    const unsigned char* at = entries + i * kEntryBytes;
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16;
}
#if TARVO_ENTRIES_FOUR_AT_A_TIME
// The entries from the first on, four at a time (12 bytes widened to four 32-bit lanes), as far as a
// 16-byte read stays inside the run; `checked` is how many were looked at. Entries are below 2^24,
// so signed comparisons serve.
__attribute__((target("ssse3,sse4.1"))) bool anyOutsideFourAtATime(const unsigned char* entries, std::size_t count,
                                                                   std::uint32_t zoneCount, std::uint32_t nodeCount,
                                                                   std::size_t& checked) {
    const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i nodeBit = _mm_set1_epi32(static_cast<int>(kNodeBit));
    const __m128i lastZone = _mm_set1_epi32(static_cast<int>(zoneCount - 1));
    const __m128i lastNode = _mm_set1_epi32(static_cast<int>(kNodeBit + nodeCount - 1));
    __m128i outside = _mm_setzero_si128();
    std::size_t i = 0;
    for (; (i * kEntryBytes) + 16 <= count * kEntryBytes; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + i * kEntryBytes));
        const __m128i e = _mm_shuffle_epi8(bytes, widen);
        const __m128i isNode = _mm_cmpeq_epi32(_mm_and_si128(e, nodeBit), nodeBit);
        outside = _mm_or_si128(outside, _mm_cmpgt_epi32(e, _mm_blendv_epi8(lastZone, lastNode, isNode)));
    }
    checked = i;
    return !_mm_testz_si128(outside, outside);
}
#endif

// Whether any of `count` entries names neither a zone below `zoneCount` nor a node below
// `nodeCount` (`zoneCount` is at least 1, `nodeCount` below kNodeBit). The whole run is looked at
// without a branch and judged once.
bool anyEntryOutside(const unsigned char* entries, std::size_t count, std::uint32_t zoneCount,
                     std::uint32_t nodeCount) {
    if (count == 0)
        return false;
    // A node entry is kNodeBit plus the node's index, so both checks are one comparison each.
    const auto isOutside = [&](std::uint32_t e) { return e >= ((e & kNodeBit) ? kNodeBit + nodeCount : zoneCount); };
    bool outside = isOutside(readEntry(entries, count - 1));
    std::size_t i = 0;
#if TARVO_ENTRIES_FOUR_AT_A_TIME
    static const bool widens = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    if (widens)
        outside |= anyOutsideFourAtATime(entries, count, zoneCount, nodeCount, i);
#endif
    for (; i + 1 < count; ++i) { // four bytes read at once, but the last entry
        std::uint32_t e;
        std::memcpy(&e, entries + i * kEntryBytes, sizeof e);
        outside |= isOutside(std::endian::native == std::endian::little ? e & 0xFFFFFFu : readEntry(entries, i));
    }
    return outside;
}

constexpr std::uintmax_t kMaxFileBytes = 64u << 20; // far above any real grid; refuses a wrong file early

bool onTheGlobe(double latitude, double longitude) {
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0; // false for NaN
}

} // namespace

struct BoundaryTimeZoneLookup::Grid {
    std::uint32_t cellsPerDegree = 0;
    int levels = 0; // quadtree levels below a tile
    // The file as it was read and checked (never the file on disk, which may change or be cut short
    // under a running program); its entries of three bytes each: the tiles, then four children per node.
    MappedFile file;
    const unsigned char* entries = nullptr;
    const unsigned char* nodes = nullptr; // the first node's first child
    // By zone index: the identifier, then the zones to use where the system does not know it. The
    // sea (0) has none.
    std::vector<std::vector<std::string>> names;
    std::string source;
    // The zone of each index, made on first use.
    std::unique_ptr<std::once_flag[]> made;
    std::unique_ptr<std::optional<TimeZone>[]> zones;

    std::uint32_t zoneIndexAt(double latitude, double longitude) const {
        const auto columns = static_cast<long>(kTileColumns * cellsPerDegree);
        const auto rows = static_cast<long>(kTileRows * cellsPerDegree);
        const long x = std::clamp(static_cast<long>(std::floor((longitude + 180.0) * cellsPerDegree)), 0L, columns - 1);
        const long y = std::clamp(static_cast<long>(std::floor((90.0 - latitude) * cellsPerDegree)), 0L, rows - 1);
        std::uint32_t entry =
            readEntry(entries, static_cast<std::size_t>((y >> levels) * kTileColumns + (x >> levels)));
        for (int bit = levels - 1; bit >= 0 && (entry & kNodeBit); --bit) {
            const auto child = static_cast<std::size_t>((((y >> bit) & 1) << 1) | ((x >> bit) & 1));
            entry = readEntry(nodes, static_cast<std::size_t>(entry & ~kNodeBit) * 4 + child);
        }
        // A node below the finest level only comes from a damaged file: taken as sea.
        return (entry & kNodeBit) ? 0 : entry;
    }

    const std::optional<TimeZone>& zone(std::uint32_t index) const {
        std::call_once(made[index], [&] {
            for (const std::string& name : names[index])
                if ((zones[index] = TimeZone::named(name)))
                    break;
        });
        return zones[index];
    }

    // Reads and checks a grid file; on failure `error` says why.
    static std::unique_ptr<Grid> read(const std::string& path, std::string& error) {
        auto fail = [&](const std::string& why) {
            error = "The time zone file " + path + " " + why;
            return nullptr;
        };
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec)
            return fail("cannot be read: " + ec.message() + ".");
        if (size < kHeaderBytes || size > kMaxFileBytes)
            return fail("is not a time zone grid (wrong size).");
        // Read once into memory: the checks below and every lookup after them see the same bytes,
        // whatever happens to the file meanwhile (the size above may be out of date already).
        MappedFile file(path, kMaxFileBytes);
        if (!file.isOpen())
            return fail("cannot be read (" + file.error() + ").");
        const std::string_view bytes = file.bytes();
        if (bytes.size() < kHeaderBytes)
            return fail("is not a time zone grid (wrong size).");
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
        if (std::memcmp(raw, kMagic, kVersionAt) != 0)
            return fail("is not a time zone grid.");
        if (raw[kVersionAt] != static_cast<unsigned char>(kMagic[kVersionAt]))
            return fail(
                std::string("is of format ") + bytes[kVersionAt] + ", not " + kMagic[kVersionAt] +
                " (an older grid, without a checksum, or a newer one); make it again with scripts/gen-zone-grid.sh.");
        // One flipped bit anywhere (a zone's name, an entry, the header) would move places into
        // another zone without a trace: the whole file is checked before any of it is believed.
        if (gridChecksum(bytes) != readU32(raw + kChecksumAt))
            return fail("is damaged (its checksum does not match its content).");
        const std::uint32_t cellsPerDegree = readU32(raw + 8);
        const std::uint32_t zoneCount = readU32(raw + 12);
        const std::uint32_t nodeCount = readU32(raw + 16);
        const std::uint64_t namesBytes = readU32(raw + 20);
        const std::uint64_t sourceBytes = readU32(raw + 24);
        if (cellsPerDegree == 0 || cellsPerDegree > 4096 || !std::has_single_bit(cellsPerDegree) || zoneCount == 0 ||
            zoneCount >= kNodeBit || nodeCount >= kNodeBit)
            return fail("has a damaged header.");
        const std::uint64_t entryCount = std::uint64_t{kTileColumns} * kTileRows + std::uint64_t{nodeCount} * 4;
        if (kHeaderBytes + namesBytes + sourceBytes + entryCount * kEntryBytes != bytes.size())
            return fail("is damaged (its parts do not add up to its size).");

        auto grid = std::make_unique<Grid>();
        const char* text = bytes.data() + kHeaderBytes;
        grid->names.emplace_back(); // the sea
        for (std::size_t at = 0; at < namesBytes;) {
            const void* end = std::memchr(text + at, '\0', static_cast<std::size_t>(namesBytes - at));
            if (!end)
                return fail("has a damaged list of zones.");
            const std::string_view entry(text + at,
                                         static_cast<std::size_t>(static_cast<const char*>(end) - (text + at)));
            auto& alternatives = grid->names.emplace_back();
            for (std::size_t from = 0; from <= entry.size();) {
                const std::size_t space = std::min(entry.find(' ', from), entry.size());
                if (space > from)
                    alternatives.emplace_back(entry.substr(from, space - from));
                from = space + 1;
            }
            at += entry.size() + 1;
        }
        if (grid->names.size() != zoneCount)
            return fail("has a damaged list of zones.");
        grid->source.assign(text + namesBytes, static_cast<std::size_t>(sourceBytes));

        // Every entry must name a zone or a node of the file, so that no lookup reads outside it.
        const unsigned char* entries = raw + kHeaderBytes + namesBytes + sourceBytes;
        if (anyEntryOutside(entries, static_cast<std::size_t>(entryCount), zoneCount, nodeCount))
            return fail("is damaged (an entry points outside it).");
        grid->entries = entries;
        grid->nodes = entries + std::size_t{kTileColumns} * kTileRows * kEntryBytes;
        grid->file = std::move(file); // the bytes stay where they are
        grid->cellsPerDegree = cellsPerDegree;
        grid->levels = std::countr_zero(cellsPerDegree);
        grid->made = std::make_unique<std::once_flag[]>(zoneCount);
        grid->zones = std::make_unique<std::optional<TimeZone>[]>(zoneCount);
        return grid;
    }
};

struct BoundaryTimeZoneLookup::Impl {
    std::string file;
    std::shared_ptr<const TimeZoneLookup> fallback;
    std::once_flag loaded;
    std::unique_ptr<Grid> grid;
    std::string error;
};

BoundaryTimeZoneLookup::BoundaryTimeZoneLookup(std::string file, std::shared_ptr<const TimeZoneLookup> fallback)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
    impl_->fallback = std::move(fallback);
}

BoundaryTimeZoneLookup::~BoundaryTimeZoneLookup() = default;

std::uint32_t BoundaryTimeZoneLookup::gridChecksum(std::string_view grid) {
    // The CRC-32 of ISO 3309 over the file with its checksum field taken as zero.
    return crc32WithFieldZeroed(grid, kChecksumAt);
}

std::vector<std::string> BoundaryTimeZoneLookup::candidateFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        files.push_back((program.parent_path().parent_path() / "share/tarvo" / kFileName).string());
    files.emplace_back(TARVO_ZONE_FILE_INSTALLED);
    return files;
}

std::string BoundaryTimeZoneLookup::defaultFile() {
    if (const char* fromEnvironment = std::getenv(kFileVariable); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const auto files = candidateFiles();
    for (const auto& file : files) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return file;
    }
    return files.front();
}

const BoundaryTimeZoneLookup::Grid* BoundaryTimeZoneLookup::grid() const {
    std::call_once(impl_->loaded, [this] {
        impl_->grid = Grid::read(impl_->file, impl_->error);
        if (!impl_->grid)
            std::fprintf(stderr, "tarvo: %s%s\n", impl_->error.c_str(),
                         impl_->fallback ? " Time zones come from the nearest town instead." : "");
    });
    return impl_->grid.get();
}

bool BoundaryTimeZoneLookup::preload() const { return grid() != nullptr; }

const std::string& BoundaryTimeZoneLookup::file() const { return impl_->file; }

const std::string& BoundaryTimeZoneLookup::error() const { return impl_->error; }

std::optional<TimeZone> BoundaryTimeZoneLookup::timeZoneForCoordinate(double latitude, double longitude) const {
    if (!onTheGlobe(latitude, longitude))
        return std::nullopt;
    const Grid* g = grid();
    if (!g)
        return impl_->fallback ? impl_->fallback->timeZoneForCoordinate(latitude, longitude) : std::nullopt;
    if (const std::uint32_t index = g->zoneIndexAt(latitude, longitude); index != 0) {
        if (const auto& zone = g->zone(index))
            return zone;
    }
    // Beyond every boundary, or a zone this system's ICU does not know.
    return nauticalZone(longitude);
}

std::string_view BoundaryTimeZoneLookup::zoneIdentifierAt(double latitude, double longitude) const {
    if (!onTheGlobe(latitude, longitude))
        return {};
    const Grid* g = grid();
    if (!g)
        return {};
    const auto& names = g->names[g->zoneIndexAt(latitude, longitude)];
    return names.empty() ? std::string_view() : std::string_view(names.front());
}

std::string_view BoundaryTimeZoneLookup::source() const {
    const Grid* g = grid();
    return g ? std::string_view(g->source) : std::string_view();
}

} // namespace tarvo
