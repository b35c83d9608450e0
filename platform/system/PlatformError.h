#pragma once
// An error reported by a platform service: a domain, a code within it and a readable message.
#include <string>

namespace tarvo {

struct PlatformError {
    std::string domain;
    int code = 0;
    std::string message;

    bool operator==(const PlatformError&) const = default;
};

// Error domains of the platform services.
inline constexpr const char* kLocationErrorDomain = "tarvo.location";  // LocationErrorCode
inline constexpr const char* kGeocoderErrorDomain = "tarvo.geocoder";  // GeocoderErrorCode
inline constexpr const char* kPlaceSearchErrorDomain = "tarvo.search"; // GeocoderErrorCode
inline constexpr const char* kArchiveErrorDomain = "tarvo.archive";    // ArchiveErrorCode

enum LocationErrorCode : int {
    LocationErrorLocationUnknown = 0, // no fix can be had right now
    LocationErrorDenied = 1,          // access to the position was refused
    LocationErrorSourceClosed = 2,    // the position source went away
};

enum GeocoderErrorCode : int {
    GeocoderErrorNoResult = 8,           // no place for the coordinate or text
    GeocoderErrorCanceled = 10,          // the request was cancelled
    GeocoderErrorInvalidCoordinate = 11, // NaN or out-of-range coordinate
    GeocoderErrorNoData = 12,            // the gazetteer could not be loaded
};

} // namespace tarvo
