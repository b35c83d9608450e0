#pragma once
// The time zone of a coordinate from the world's time zone boundaries (timezone-boundary-builder, made
// from OpenStreetMap; data under the Open Database License), shipped as a zone grid: one entry per
// 1-degree tile, refined by a quadtree down to 1/128 degree (about 870 m) along borders and coasts.
// The boundaries include territorial waters; beyond them (the open sea, unclaimed land) the nautical
// zone of the longitude answers. The grid is made by scripts/gen-zone-grid.sh, which also documents
// the file layout; a file of another format version or whose checksum does not match is refused
// whole (the fallback answers, and error() says why).
//
// Every zone of the tz database has its own boundary (Longyearbyen answers Arctic/Longyearbyen), so the
// system's own tz rules apply to each place, past dates included. A zone too new for the system's tz
// database falls back to one that keeps the same clock from now on.
#include "platform/core/TimeZoneLookup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class BoundaryTimeZoneLookup : public TimeZoneLookup {
public:
    static constexpr const char* kFileName = "timezones.bin";
    static constexpr const char* kFileVariable = "TARVO_ZONE_FILE";

    // Reads `file` on the first lookup or on preload(). When it cannot be read, every lookup is
    // answered by `fallback` (nullopt without one) and error() says why.
    explicit BoundaryTimeZoneLookup(std::string file = defaultFile(),
                                    std::shared_ptr<const TimeZoneLookup> fallback = nullptr);
    ~BoundaryTimeZoneLookup() override;

    // $TARVO_ZONE_FILE when set; else the first of candidateFiles() that exists (the first of them
    // when none does, so that the error names a place).
    static std::string defaultFile();
    // share/tarvo/ beside the program's own folder (an install anywhere, and the build tree's
    // program), then the configured install prefix. Nothing else: no folder of the machine the
    // program was built on (tests name their file in $TARVO_ZONE_FILE).
    static std::vector<std::string> candidateFiles();
    // The checksum a whole grid file carries in its header (CRC-32 of the file, the checksum's own
    // four bytes taken as zero); a file whose checksum differs is refused.
    static std::uint32_t gridChecksum(std::string_view grid);

    // Loads the grid now (thread-safe; later calls return at once). True when the grid is usable.
    bool preload() const;
    const std::string& file() const;
    // Empty when the grid loaded (or has not been asked for yet); else a readable account.
    const std::string& error() const;

    // nullopt for an invalid coordinate (NaN, out of range), and without a grid or fallback.
    std::optional<TimeZone> timeZoneForCoordinate(double latitude, double longitude) const override;
    // The zone's identifier at a coordinate, empty at sea and for an invalid coordinate or no grid.
    std::string_view zoneIdentifierAt(double latitude, double longitude) const;
    // What the grid was made from ("geo-tz 8.1.10 ..."), empty without a grid.
    std::string_view source() const;

private:
    struct Grid;
    const Grid* grid() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
