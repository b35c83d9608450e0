#pragma once
// The address record of a place: its own location, address parts, formatted address lines and
// time zone. Held by std::shared_ptr; codable in keyed archives as class "CLPlacemark".
#include "platform/core/Location.h"
#include "platform/core/TimeZone.h"
#include "platform/system/KeyedArchive.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class Placemark : public Codable {
public:
    static constexpr const char* kCoderClassName = "CLPlacemark";

    Placemark() = default;
    explicit Placemark(Location location) : location(location) {}

    Location location;                                // the place's own location
    std::optional<std::string> name;                  // the place's name ("Paris", a street address...)
    std::optional<std::string> thoroughfare;          // street
    std::optional<std::string> subThoroughfare;       // house number
    std::optional<std::string> locality;              // town
    std::optional<std::string> subLocality;           // district
    std::optional<std::string> administrativeArea;    // state / region
    std::optional<std::string> subAdministrativeArea; // county
    std::optional<std::string> postalCode;
    std::optional<std::string> country;
    std::optional<std::string> ISOcountryCode; // ISO 3166-1 alpha-2
    std::optional<TimeZone> timeZone;
    std::vector<std::string> formattedAddressLines; // the address dictionary's "FormattedAddressLines"

    // A new placemark with the same contents.
    std::shared_ptr<Placemark> copy() const { return std::make_shared<Placemark>(*this); }

    bool operator==(const Placemark& other) const;

    // Keys: "location", "name", "thoroughfare", "subThoroughfare", "locality", "subLocality",
    // "administrativeArea", "subAdministrativeArea", "postalCode", "country", "ISOcountryCode",
    // "timeZone" (identifier text), "FormattedAddressLines" (array of text).
    std::string classNameForCoder() const override { return kCoderClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Refuses a placemark without a valid location; an unknown time zone identifier reads as none.
    static std::shared_ptr<Placemark> initWithCoder(KeyedUnarchiver& coder);
};

} // namespace tarvo
