#include "platform/core/GazetteerTimeZoneLookup.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvo {

struct GazetteerTimeZoneLookup::Impl {
    std::shared_ptr<const Gazetteer> gazetteer; // null until first use when the shared one is meant
    std::once_flag ready;
    // The zone of each place, made once per identifier; nullopt where ICU does not know the zone.
    std::vector<std::optional<TimeZone>> zoneOfPlace;

    void prepare() {
        if (!gazetteer)
            gazetteer = Gazetteer::sharedPointer();
        std::unordered_map<std::string_view, std::optional<TimeZone>> byId;
        const auto& places = gazetteer->places();
        zoneOfPlace.reserve(places.size());
        for (const Place& place : places) {
            auto [it, inserted] = byId.try_emplace(place.timeZoneId);
            if (inserted && !place.timeZoneId.empty())
                it->second = TimeZone::named(std::string(place.timeZoneId));
            zoneOfPlace.push_back(it->second);
        }
    }
};

GazetteerTimeZoneLookup::GazetteerTimeZoneLookup() : impl_(std::make_unique<Impl>()) {}

GazetteerTimeZoneLookup::GazetteerTimeZoneLookup(std::shared_ptr<const Gazetteer> gazetteer)
    : impl_(std::make_unique<Impl>()) {
    impl_->gazetteer = gazetteer ? std::move(gazetteer) : std::make_shared<const Gazetteer>();
}

GazetteerTimeZoneLookup::~GazetteerTimeZoneLookup() = default;

std::optional<TimeZone> GazetteerTimeZoneLookup::timeZoneForCoordinate(double latitude, double longitude) const {
    if (!(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0))
        return std::nullopt;
    std::call_once(impl_->ready, [this] { impl_->prepare(); });
    if (impl_->gazetteer->isEmpty())
        return std::nullopt;
    if (const auto nearest = impl_->gazetteer->nearest(latitude, longitude, kMaxLandDistance)) {
        const auto index = static_cast<std::size_t>(nearest->place - impl_->gazetteer->places().data());
        if (const auto& zone = impl_->zoneOfPlace[index])
            return zone;
    }
    // Open sea, or a place whose zone is unknown to ICU.
    return nauticalZone(longitude);
}

} // namespace tarvo
