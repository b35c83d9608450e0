#include "platform/core/TimeZone.h"
#include "platform/core/SystemTimeZone.h"
#include "platform/core/TimeZoneIcu.h"

#include <unicode/basictz.h>
#include <unicode/simpletz.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace tarvo {
namespace {

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::optional<int> constantOffset(const icu::TimeZone& zone) {
    if (zone.useDaylightTime())
        return std::nullopt;
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
        icu::TimeZoneTransition transition;
        // No transition at all from the distant past on: the offset never changes.
        if (basic->getNextTransition(-1.0e300, true, transition))
            return std::nullopt;
        return zone.getRawOffset() / 1000;
    }
    return std::nullopt;
}

std::shared_ptr<const TimeZone::Impl> makeImpl(icu::TimeZone* adopted) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->zone.reset(adopted);
    icu::UnicodeString id;
    adopted->getID(id);
    impl->id = toUtf8(id);
    impl->system = dynamic_cast<const SystemTimeZone*>(adopted);
    impl->fixedOffsetSeconds = impl->system ? impl->system->constantOffset() : constantOffset(*adopted);
    return impl;
}

// ICU's own offset identifiers ("GMT+05:30", "GMT-8"), which the tz database writes differently.
bool isCustomOffsetId(const std::string& id) {
    return id.size() > 4 && id.compare(0, 3, "GMT") == 0 && (id[3] == '+' || id[3] == '-') &&
           id.find('/') == std::string::npos;
}

// The zone for an identifier: from the tz database when it has the identifier, else from ICU's
// built-in rules; null when neither knows it.
icu::TimeZone* createZone(const std::string& directory, const std::string& identifier) {
    if (!isCustomOffsetId(identifier))
        if (auto system = SystemTimeZone::load(directory, identifier))
            return system.release();
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier));
    if (!zone)
        return nullptr;
    icu::UnicodeString id;
    zone->getID(id);
    // ICU answers an unknown identifier with the "Etc/Unknown" zone (offset 0) rather than failing.
    if (id == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID) && identifier != UCAL_UNKNOWN_ZONE_ID) {
        delete zone;
        return nullptr;
    }
    return zone;
}

std::int64_t wholeSeconds(Instant at) {
    return static_cast<std::int64_t>(std::clamp(std::floor(at.secondsSince1970()), -1.0e14, 1.0e14));
}

const std::shared_ptr<const TimeZone::Impl>& gmtImpl() {
    static const std::shared_ptr<const TimeZone::Impl> impl = makeImpl(icu::TimeZone::getGMT()->clone());
    return impl;
}

// Named zones are immutable, so one object per identifier is shared by every copy. The key holds the
// tz database folder too: a zone read from one folder is never answered for another.
struct NamedCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const TimeZone::Impl>> zones;
    static constexpr std::size_t kMaxEntries = 4096;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

struct DefaultZone {
    std::mutex mutex;
    std::shared_ptr<const TimeZone::Impl> impl;
};

DefaultZone& defaultZoneState() {
    static DefaultZone state;
    return state;
}

} // namespace

TimeZone::TimeZone() : impl_(gmtImpl()) {}

TimeZone::TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    if (identifier.empty() || identifier.size() > 256)
        return std::nullopt;
    const std::string directory = SystemTimeZone::databaseDirectory();
    const std::string key = directory + '\n' + identifier;
    auto& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.zones.find(key); it != cache.zones.end())
            return TimeZone(it->second);
    }
    icu::TimeZone* zone = createZone(directory, identifier);
    if (!zone)
        return std::nullopt;
    auto impl = makeImpl(zone);
    std::lock_guard lock(cache.mutex);
    if (cache.zones.size() < NamedCache::kMaxEntries)
        cache.zones.emplace(key, impl);
    return TimeZone(std::move(impl));
}

TimeZone TimeZone::gmt() { return TimeZone(); }

TimeZone TimeZone::fixedOffset(int secondsFromGMT) {
    // The widest offset any zone has ever had is below 18 hours; beyond it an offset is not a time zone.
    constexpr int kLimit = 18 * 3600;
    const int seconds = std::clamp(secondsFromGMT, -kLimit, kLimit);
    if (seconds == 0)
        return gmt();
    const int magnitude = std::abs(seconds);
    char id[32];
    if (magnitude % 60 == 0)
        std::snprintf(id, sizeof id, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    else
        std::snprintf(id, sizeof id, "GMT%c%02d:%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    return TimeZone(makeImpl(new icu::SimpleTimeZone(seconds * 1000, icu::UnicodeString(id, -1, US_INV))));
}

TimeZone TimeZone::defaultZone() {
    auto& state = defaultZoneState();
    std::lock_guard lock(state.mutex);
    if (!state.impl) {
        // The system's zone (from TZ or the system setting), with the tz database's rules for it.
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::createDefault());
        icu::UnicodeString id;
        host->getID(id);
        const auto system = named(toUtf8(id));
        state.impl = system && system->impl_->system ? system->impl_ : makeImpl(host.release());
        icu::TimeZone::setDefault(*state.impl->zone);
    }
    return TimeZone(state.impl);
}

void TimeZone::setDefaultZone(const TimeZone& zone) {
    auto& state = defaultZoneState();
    std::lock_guard lock(state.mutex);
    state.impl = zone.impl_;
    // ICU's own default (formatters and calendars ICU makes without a zone) follows ours.
    icu::TimeZone::setDefault(*zone.impl_->zone);
}

std::string TimeZone::identifier() const { return impl_->id; }

int TimeZone::secondsFromGMT(Instant at) const {
    if (impl_->fixedOffsetSeconds)
        return *impl_->fixedOffsetSeconds;
    if (!at.isValid())
        return impl_->zone->getRawOffset() / 1000;
    if (impl_->system)
        return impl_->system->offsetAt(wholeSeconds(at));
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(at.secondsSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return impl_->zone->getRawOffset() / 1000;
    return (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTime(Instant at) const {
    if (impl_->fixedOffsetSeconds || !at.isValid())
        return false;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(at.secondsSince1970() * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

std::optional<Instant> TimeZone::lastChangeAtOrBefore(Instant at) const {
    if (impl_->fixedOffsetSeconds || !at.isValid())
        return std::nullopt;
    if (impl_->system) {
        const auto change = impl_->system->lastChangeAtOrBefore(wholeSeconds(at));
        return change ? std::optional<Instant>(Instant(static_cast<double>(*change))) : std::nullopt;
    }
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(impl_->zone.get());
    icu::TimeZoneTransition transition;
    if (!basic || !basic->getPreviousTransition(at.secondsSince1970() * 1000.0, true, transition))
        return std::nullopt;
    return Instant(transition.getTime() / 1000.0);
}

bool TimeZone::operator==(const TimeZone& other) const {
    return impl_ == other.impl_ || *impl_->zone == *other.impl_->zone;
}

} // namespace tarvo
