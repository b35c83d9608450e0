#include "platform/core/SystemTimeZone.h"
#include "platform/core/CivilDays.h"
#include "platform/core/MappedFile.h"

#include <cctz/civil_time.h>
#include <unicode/gregocal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace tarvo {
namespace {

using Seconds = cctz::time_point<cctz::seconds>;

// Moments are held within about +-3.17 million years of 1970, as everywhere in the program.
constexpr std::int64_t kMaxSeconds = 100000000000000;

Seconds toTimePoint(std::int64_t unixSeconds) {
    return Seconds(cctz::seconds(std::clamp(unixSeconds, -kMaxSeconds, kMaxSeconds)));
}

std::int64_t toUnixSeconds(const Seconds& tp) { return tp.time_since_epoch().count(); }

std::int64_t floorSeconds(UDate millis) {
    return static_cast<std::int64_t>(std::clamp(std::floor(millis / 1000.0), -1.0e14, 1.0e14));
}

// The wall-clock time `local` seconds after 1970-01-01 00:00, built from fields already in range so
// that cctz has nothing to normalise (normalising a count of seconds since 1970 is slow).
cctz::civil_second civilFromSeconds(std::int64_t local) {
    const std::int64_t days = civil::floorDiv(local, 86400);
    const std::int64_t second = local - days * 86400;
    const civil::Date date = civil::civilFromDays(days);
    return cctz::civil_second(date.year, date.month, date.day, second / 3600, second / 60 % 60, second % 60);
}

// A zone name as the tz database writes them ("America/Argentina/Buenos_Aires", "Etc/GMT+5", "UTC"):
// relative, no empty, "." or ".." parts, so that it can only name a file inside the database folder.
bool isZoneName(const std::string& id) {
    if (id.empty() || id.size() > 256 || id.front() == '/' || id.back() == '/')
        return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= id.size(); ++i) {
        if (i == id.size() || id[i] == '/') {
            const std::string_view part(id.data() + partStart, i - partStart);
            if (part.empty() || part == "." || part == "..")
                return false;
            partStart = i + 1;
            continue;
        }
        const char c = id[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '+' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

// The first moment of the period (a stretch with one offset) that holds `tp`, if it has one, given
// the offset in force at `tp`: the change's wall-clock time in that offset, read back to a moment
// without a second look-up from wall-clock time (most of the cost of an ICU offset query).
std::optional<Seconds> periodStart(const cctz::time_zone& zone, const Seconds& tp, int offsetAtTp) {
    cctz::time_zone::civil_transition transition;
    if (!zone.prev_transition(tp + cctz::seconds(1), &transition))
        return std::nullopt;
    constexpr cctz::civil_second kEpoch(1970, 1, 1, 0, 0, 0);
    return Seconds(cctz::seconds((transition.to - kEpoch) - offsetAtTp));
}

// Far above any zone of a tz database (the longest are under 4 KiB).
constexpr std::size_t kMaxZoneFileBytes = 1 << 20;

} // namespace

bool SystemTimeZone::countsFitTheFile(std::string_view file) {
    constexpr std::size_t kHeaderBytes = 44;
    const auto count = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
        return std::uint64_t{b[0]} << 24 | std::uint64_t{b[1]} << 16 | std::uint64_t{b[2]} << 8 | b[3];
    };
    // A header at `at` and the data it describes, moments of `timeBytes` each: where they end, or
    // nullopt when the file does not hold them. Six counts below 2^32 cannot overflow the sum.
    const auto block = [&](std::size_t at, std::uint64_t timeBytes) -> std::optional<std::size_t> {
        if (file.size() - at < kHeaderBytes || file.compare(at, 4, "TZif") != 0)
            return std::nullopt;
        const std::uint64_t utLocal = count(at + 20), standardWall = count(at + 24), leaps = count(at + 28),
                            transitions = count(at + 32), types = count(at + 36), characters = count(at + 40);
        const std::uint64_t length =
            transitions * (timeBytes + 1) + types * 6 + characters + leaps * (timeBytes + 4) + standardWall + utLocal;
        if (length > file.size() - at - kHeaderBytes)
            return std::nullopt;
        return at + kHeaderBytes + static_cast<std::size_t>(length);
    };
    const auto first = block(0, 4);
    if (!first)
        return false;
    if (file[4] == '\0') // version 1: its one block of 32-bit moments is all
        return true;
    // Version 2 on: a second header and block of 64-bit moments, then a TZ string between newlines.
    const auto second = block(*first, 8);
    if (!second)
        return false;
    const std::string_view footer = file.substr(*second);
    return footer.size() >= 2 && footer.front() == '\n' && footer.find('\n', 1) != std::string_view::npos;
}

std::string SystemTimeZone::databaseDirectory() {
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? std::string(dir) : std::string("/usr/share/zoneinfo");
}

std::unique_ptr<SystemTimeZone> SystemTimeZone::load(const std::string& directory, const std::string& identifier) {
    if (!isZoneName(identifier) || directory.empty())
        return nullptr;
    const std::string path = directory + "/" + identifier;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    // cctz believes a header's counts and sets their memory aside before reading what they count: the
    // file is looked at first, and one whose counts ask for more than it holds is not a zone.
    const MappedFile file(path, kMaxZoneFileBytes);
    if (!file.isOpen() || !countsFitTheFile(file.bytes()))
        return nullptr;
    cctz::time_zone zone;
    // The "file:" form names the file itself, so each folder's copy of a zone is a zone of its own.
    if (!cctz::load_time_zone("file:" + path, &zone))
        return nullptr;
    return std::unique_ptr<SystemTimeZone>(new SystemTimeZone(icu::UnicodeString::fromUTF8(identifier), zone));
}

SystemTimeZone::SystemTimeZone(const icu::UnicodeString& id, cctz::time_zone zone) : icu::TimeZone(id), zone_(zone) {
    cctz::time_zone::civil_transition first;
    if (!zone_.next_transition(Seconds::min(), &first))
        constantOffset_ = zone_.lookup(Seconds()).offset;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int dst = 0;
    splitOffsetAt(now, rawOffsetNow_, dst);
    // Kept within a year of today: any of twelve monthly samples in daylight-saving time.
    for (int month = 0; month <= 12 && !daylightSavingNow_; ++month)
        daylightSavingNow_ = zone_.lookup(toTimePoint(now + month * 2629746)).is_dst;
}

int SystemTimeZone::offsetAt(std::int64_t unixSeconds) const {
    if (constantOffset_)
        return *constantOffset_;
    return zone_.lookup(toTimePoint(unixSeconds)).offset;
}

void SystemTimeZone::splitOffsetAt(std::int64_t unixSeconds, int& standard, int& dst) const {
    const Seconds tp = toTimePoint(unixSeconds);
    const auto here = zone_.lookup(tp);
    standard = here.offset;
    dst = 0;
    if (constantOffset_)
        return;
    const auto start = periodStart(zone_, tp, here.offset);
    if (here.is_dst) {
        // Summer time: the standard offset is that of the nearest period before it not in summer
        // time (or after it, for a zone that begins in summer time).
        std::optional<Seconds> at = start;
        for (int step = 0; step < 4 && at; ++step) {
            const auto before = zone_.lookup(*at - cctz::seconds(1));
            if (!before.is_dst) {
                if (before.offset < here.offset) {
                    standard = before.offset;
                    dst = here.offset - before.offset;
                }
                return;
            }
            at = periodStart(zone_, *at - cctz::seconds(1), before.offset);
        }
        cctz::time_zone::civil_transition next;
        if (zone_.next_transition(tp, &next)) {
            const auto after = zone_.lookup(zone_.lookup(next.to).trans);
            if (!after.is_dst && after.offset < here.offset) {
                standard = after.offset;
                dst = here.offset - after.offset;
            }
        }
        return;
    }
    // Some zones (Ireland, Morocco) write their winter as summer time with a negative saving;
    // ICU and the rest of the program see the summer between two such winters as summer time.
    if (!start)
        return;
    const auto before = zone_.lookup(*start - cctz::seconds(1));
    if (before.is_dst && before.offset < here.offset) {
        const auto beforeThat = periodStart(zone_, *start - cctz::seconds(1), before.offset);
        if (beforeThat && zone_.lookup(*beforeThat - cctz::seconds(1)).offset == here.offset) {
            standard = before.offset;
            dst = here.offset - before.offset;
        }
    }
}

std::optional<std::int64_t> SystemTimeZone::lastChangeAtOrBefore(std::int64_t unixSeconds) const {
    if (constantOffset_)
        return std::nullopt;
    const Seconds tp = toTimePoint(unixSeconds);
    const auto start = periodStart(zone_, tp, zone_.lookup(tp).offset);
    if (!start)
        return std::nullopt;
    return toUnixSeconds(*start);
}

int32_t SystemTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t /*dayOfWeek*/,
                                  int32_t millis, UErrorCode& status) const {
    if (U_FAILURE(status))
        return 0;
    if (month < UCAL_JANUARY || month > UCAL_DECEMBER ||
        (era != icu::GregorianCalendar::AD && era != icu::GregorianCalendar::BC)) {
        status = U_ILLEGAL_ARGUMENT_ERROR;
        return 0;
    }
    const std::int64_t y = era == icu::GregorianCalendar::BC ? 1 - static_cast<std::int64_t>(year) : year;
    const std::int64_t days = civil::daysFromCivil(y, month + 1, 1) + (day - 1);
    int32_t raw = 0, dst = 0;
    getOffset(static_cast<double>(days) * 86400000.0 + millis, true, raw, dst, status);
    return raw + dst;
}

int32_t SystemTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                                  int32_t millis, int32_t /*monthLength*/, UErrorCode& status) const {
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
}

void SystemTimeZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                               UErrorCode& status) const {
    rawOffset = rawOffsetNow_ * 1000;
    dstOffset = 0;
    if (U_FAILURE(status) || !std::isfinite(date))
        return;
    std::int64_t at = floorSeconds(date);
    if (local) {
        // A wall-clock time skipped by a change is read with the offset before it, one that occurs
        // twice with the offset after it (ICU's default for zones).
        const auto found = zone_.lookup(civilFromSeconds(at));
        switch (found.kind) {
        case cctz::time_zone::civil_lookup::UNIQUE:
            at = toUnixSeconds(found.pre);
            break;
        case cctz::time_zone::civil_lookup::SKIPPED:
            at = toUnixSeconds(found.trans) - 1;
            break;
        case cctz::time_zone::civil_lookup::REPEATED:
            at = toUnixSeconds(found.trans);
            break;
        }
    }
    int standard = 0, dst = 0;
    splitOffsetAt(at, standard, dst);
    rawOffset = standard * 1000;
    dstOffset = dst * 1000;
}

void SystemTimeZone::setRawOffset(int32_t) {
    // The rules come from the tz database; a zone read from it is never changed.
}

int32_t SystemTimeZone::getRawOffset() const { return rawOffsetNow_ * 1000; }

UBool SystemTimeZone::useDaylightTime() const { return daylightSavingNow_; }

UBool SystemTimeZone::inDaylightTime(UDate date, UErrorCode& status) const {
    int32_t raw = 0, dst = 0;
    getOffset(date, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

UBool SystemTimeZone::hasSameRules(const icu::TimeZone& other) const {
    const auto* system = dynamic_cast<const SystemTimeZone*>(&other);
    return system && system->zone_ == zone_;
}

bool SystemTimeZone::operator==(const icu::TimeZone& other) const {
    return icu::TimeZone::operator==(other) && hasSameRules(other);
}

SystemTimeZone* SystemTimeZone::clone() const { return new SystemTimeZone(*this); }

UClassID SystemTimeZone::getDynamicClassID() const {
    static const char classId = 0;
    return const_cast<char*>(&classId);
}

} // namespace tarvo
