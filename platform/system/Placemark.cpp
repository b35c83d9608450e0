/*
 * Compares placemarks field by field and moves them to and from keyed archives. The ten optional
 * text fields go through one helper along with their archive keys, so encoding and decoding use
 * the same keys in the same order. Encoding writes only the text fields that are set, the time
 * zone by its identifier and the address lines as an array of text. Decoding requires a location
 * and rejects the whole placemark at the first address value of the wrong type.
 */
#include "platform/system/Placemark.h"

namespace tarvo {

namespace {
constexpr const char* kLocationKey = "location";
constexpr const char* kNameKey = "name";
constexpr const char* kThoroughfareKey = "thoroughfare";
constexpr const char* kSubThoroughfareKey = "subThoroughfare";
constexpr const char* kLocalityKey = "locality";
constexpr const char* kSubLocalityKey = "subLocality";
constexpr const char* kAdministrativeAreaKey = "administrativeArea";
constexpr const char* kSubAdministrativeAreaKey = "subAdministrativeArea";
constexpr const char* kPostalCodeKey = "postalCode";
constexpr const char* kCountryKey = "country";
constexpr const char* kISOcountryCodeKey = "ISOcountryCode";
constexpr const char* kTimeZoneKey = "timeZone";
constexpr const char* kFormattedAddressLinesKey = "FormattedAddressLines";

// The text fields with their keys, for encoding and decoding alike.
template <class P, class F> void forEachTextField(P& p, F&& f) {
    // P is deduced as const when encoding and non-const when decoding, so the same list hands f
    // either read-only or writable fields.
    f(kNameKey, p.name);
    f(kThoroughfareKey, p.thoroughfare);
    f(kSubThoroughfareKey, p.subThoroughfare);
    f(kLocalityKey, p.locality);
    f(kSubLocalityKey, p.subLocality);
    f(kAdministrativeAreaKey, p.administrativeArea);
    f(kSubAdministrativeAreaKey, p.subAdministrativeArea);
    f(kPostalCodeKey, p.postalCode);
    f(kCountryKey, p.country);
    f(kISOcountryCodeKey, p.ISOcountryCode);
}
} // namespace

bool Placemark::operator==(const Placemark& other) const {
    // Time zones compare by identifier only. Two absent zones are equal, but one absent and one
    // present are not. The other zone is dereferenced only after both has_value results match.
    const bool zonesEqual = timeZone.has_value() == other.timeZone.has_value() &&
                            (!timeZone || timeZone->identifier() == other.timeZone->identifier());
    return location == other.location && name == other.name && thoroughfare == other.thoroughfare &&
           subThoroughfare == other.subThoroughfare && locality == other.locality && subLocality == other.subLocality &&
           administrativeArea == other.administrativeArea && subAdministrativeArea == other.subAdministrativeArea &&
           postalCode == other.postalCode && country == other.country && ISOcountryCode == other.ISOcountryCode &&
           zonesEqual && formattedAddressLines == other.formattedAddressLines;
}

void Placemark::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeLocation(location, kLocationKey);
    forEachTextField(*this, [&](const char* key, const std::optional<std::string>& value) {
        // An unset field writes no key at all.
        if (value)
            coder.encodeString(value, key);
    });
    if (timeZone)
        coder.encodeString(timeZone->identifier(), kTimeZoneKey);
    PropertyArray lines;
    for (const auto& line : formattedAddressLines)
        lines.emplace_back(line);
    // The address lines are always written, as an empty array when there are none.
    coder.encodeValue(PropertyValue(std::move(lines)), kFormattedAddressLinesKey);
}

std::shared_ptr<Placemark> Placemark::initWithCoder(KeyedUnarchiver& coder) {
    auto location = coder.decodeLocation(kLocationKey);
    if (!location) {
        // No placemark is made without a location: the failure is recorded on the coder and null
        // is returned.
        coder.failWithError("a placemark without a valid location");
        return nullptr;
    }
    auto placemark = std::make_shared<Placemark>(*location);
    forEachTextField(*placemark,
                     [&](const char* key, std::optional<std::string>& value) { value = coder.decodeString(key); });
    if (auto zone = coder.decodeString(kTimeZoneKey))
        placemark->timeZone = TimeZone::named(*zone);
    // Absent address lines leave the vector empty, but present ones must be an array whose every
    // element is text.
    if (auto lines = coder.decodeValue(kFormattedAddressLinesKey)) {
        auto array = lines->get<PropertyArray>();
        if (!array) {
            coder.failWithError("a placemark's address lines are not a list", ArchiveErrorWrongType);
            return nullptr;
        }
        for (const auto& line : *array) {
            auto text = line.get<std::string>();
            if (!text) {
                coder.failWithError("a placemark's address line is not text", ArchiveErrorWrongType);
                // A single line that is not text rejects the whole placemark, not just that line.
                return nullptr;
            }
            placemark->formattedAddressLines.push_back(*text);
        }
    }
    // Any error already recorded on the coder, including one set by the decode calls above, also
    // yields null.
    return coder.error() ? nullptr : placemark;
}

} // namespace tarvo
