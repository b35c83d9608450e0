// The module's one exported symbol and the exiv2 code behind it: reading and writing the tags of a
// panorama photo.
#include "platform/panorama/PanoramaTagsModule.h"

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <mutex>

namespace tarvo {

namespace {

// Degrees from an EXIF rational triple (degrees, minutes, seconds), or nothing when the values do
// not fit an angle of at most `limit` degrees: a zero denominator, a negative part, minutes or
// seconds past 60. The parts are unsigned rationals, read as such (a numerator of 2^32-1
// is not -1).
std::optional<double> degreesFrom(const Exiv2::ExifData& exif, const char* key, double limit) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() < 1)
        return std::nullopt;
    // Unsigned rationals are read straight from the value's parts; a tag stored as signed
    // rationals goes through toRational instead, and a tag of any other type gives nothing.
    const auto* unsignedParts = dynamic_cast<const Exiv2::URationalValue*>(&it->value());
    if (!unsignedParts && it->typeId() != Exiv2::signedRational)
        return std::nullopt;
    double value = 0;
    double scale = 1;
    // At most three parts are summed, each divided by a growing power of 60: 40/1 26/1 46/1 gives
    // 40 + 26/60 + 46/3600, about 40.4461 degrees.
    for (long i = 0; i < it->count() && i < 3; ++i) {
        double numerator = 0;
        double denominator = 0;
        if (unsignedParts) {
            const Exiv2::URational r = unsignedParts->value_.at(static_cast<std::size_t>(i));
            numerator = r.first;
            denominator = r.second;
        } else {
            const Exiv2::Rational r = it->toRational(i);
            numerator = r.first;
            denominator = r.second;
        }
        if (denominator <= 0 || numerator < 0)
            return std::nullopt;
        const double part = numerator / denominator;
        if (i > 0 && part > 60) // exactly 60 comes from rounding the seconds
            return std::nullopt;
        value += part / scale;
        scale *= 60;
    }
    // The limit is checked on the sum, so 90/1 0/1 1/1 is refused as a latitude although each part
    // fits on its own.
    if (!std::isfinite(value) || value > limit)
        return std::nullopt;
    return value;
}

std::string textOf(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // An absent tag reads as empty text, which readTags takes as no hemisphere given.
    return it == exif.end() ? std::string() : it->toString();
}

std::optional<double> xmpNumber(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return std::nullopt;
    try {
        const std::string text = it->toString();
        std::size_t used = 0;
        // Text with no number at all throws and ends in nothing below; text for infinity or NaN
        // parses but is refused by the finiteness check.
        const double v = std::stod(text, &used);
        if (used == 0 || !std::isfinite(v))
            return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// An EXIF rational triple for an angle in degrees (seconds to 1/10000).
std::string rationalTriple(double degrees) {
    // Only the magnitude is written, since the sign goes into the hemisphere reference set by
    // writeTags. For -33.8688: d is 33, minutesAll is 52.128, m is 52 and s is round(0.128 *
    // 600000) = 76800, giving "33/1 52/1 76800/10000".
    degrees = std::fabs(degrees);
    long d = static_cast<long>(std::floor(degrees));
    const double minutesAll = (degrees - static_cast<double>(d)) * 60.0;
    long m = static_cast<long>(std::floor(minutesAll));
    long s = std::lround((minutesAll - static_cast<double>(m)) * 60.0 * 10000.0);
    if (s >= 60 * 10000) { // rounded up to a whole minute
        s -= 60 * 10000;
        ++m;
    }
    // A carried minute can make 60, which carries into the degrees in turn: 10.9999999999 gives
    // 11/1 0/1 0/10000.
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/10000";
}

// Readies exiv2 for use from several threads (its XMP parser).
void initializePanoramaTagReading() {
    static std::once_flag once;
    // Whichever of readTags or writeTags runs first does this set-up, and call_once holds every
    // other caller until it has finished.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

PanoramaTagsResult readTags(const std::filesystem::path& file) {
    initializePanoramaTagReading();
    PanoramaTagsResult result;
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        // A file exiv2 cannot open as an image sets unreadable, which the no-position and
        // out-of-range results below leave unset.
        if (!image.get()) {
            result.problem = "not an image";
            result.unreadable = true;
            return result;
        }
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const Exiv2::XmpData& xmp = image->xmpData();
        if (exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) == exif.end() ||
            exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude")) == exif.end()) {
            result.problem = "no position";
            return result;
        }
        // Only a position that fits the globe is kept: the angles within 90 and 180 degrees and
        // their hemispheres N/S and E/W (none given: north and east).
        const auto lat = degreesFrom(exif, "Exif.GPSInfo.GPSLatitude", 90);
        const auto lon = degreesFrom(exif, "Exif.GPSInfo.GPSLongitude", 180);
        const std::string latRef = textOf(exif, "Exif.GPSInfo.GPSLatitudeRef");
        const std::string lonRef = textOf(exif, "Exif.GPSInfo.GPSLongitudeRef");
        if (!lat || !lon || (latRef != "N" && latRef != "S" && !latRef.empty()) ||
            (lonRef != "E" && lonRef != "W" && !lonRef.empty())) {
            result.problem = "position out of range";
            return result;
        }
        PanoramaTags tags;
        tags.latitude = latRef == "S" ? -*lat : *lat;
        tags.longitude = lonRef == "W" ? -*lon : *lon;
        if (const auto heading = xmpNumber(xmp, "Xmp.GPano.PoseHeadingDegrees")) {
            // The heading is folded into [0, 360): -90 gives fmod -90, plus 360, fmod again 270;
            // 450 gives 90.
            tags.centreHeading = std::fmod(std::fmod(*heading, 360.0) + 360.0, 360.0);
            tags.hasHeading = true;
        }
        tags.width = image->pixelWidth();
        tags.height = image->pixelHeight();
        // A zero or negative picture size is reported as an unreadable file, not as a problem with
        // the tags.
        if (tags.width <= 0 || tags.height <= 0) {
            result.problem = "no picture size";
            result.unreadable = true;
            return result;
        }
        result.tags = tags;
    } catch (const std::exception& e) {
        result.problem = e.what();
        result.unreadable = true;
    } catch (...) {
        result.problem = "unreadable";
        result.unreadable = true;
    }
    return result;
}

bool writeTags(const std::filesystem::path& file, double latitude, double longitude, double centreHeading, int width,
               int height, std::string* error) {
    initializePanoramaTagReading();
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (!image.get()) {
            if (error)
                *error = "not an image";
            return false;
        }
        // The file's metadata is read first, so the tags already in it are written back alongside
        // the ones set here.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
        // Zero counts as north and east, and readTags takes an N or E reference as positive, so a
        // written position reads back with the same signs.
        exif["Exif.GPSInfo.GPSLatitudeRef"] = latitude < 0 ? "S" : "N";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = longitude < 0 ? "W" : "E";
        // The angles are stored as unsigned rationals, the type that degreesFrom reads straight
        // from its parts.
        Exiv2::Value::AutoPtr lat = Exiv2::Value::create(Exiv2::unsignedRational);
        lat->read(rationalTriple(latitude));
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), lat.get());
        Exiv2::Value::AutoPtr lon = Exiv2::Value::create(Exiv2::unsignedRational);
        lon->read(rationalTriple(longitude));
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), lon.get());
        Exiv2::XmpData& xmp = image->xmpData();
        xmp["Xmp.GPano.ProjectionType"] = "equirectangular";
        xmp["Xmp.GPano.UsePanoramaViewer"] = "True";
        xmp["Xmp.GPano.PoseHeadingDegrees"] = std::to_string(centreHeading);
        // The whole picture is declared the full panorama: the cropped area equals the full size
        // at an offset of zero.
        xmp["Xmp.GPano.FullPanoWidthPixels"] = std::to_string(width);
        xmp["Xmp.GPano.FullPanoHeightPixels"] = std::to_string(height);
        xmp["Xmp.GPano.CroppedAreaImageWidthPixels"] = std::to_string(width);
        xmp["Xmp.GPano.CroppedAreaImageHeightPixels"] = std::to_string(height);
        xmp["Xmp.GPano.CroppedAreaLeftPixels"] = "0";
        xmp["Xmp.GPano.CroppedAreaTopPixels"] = "0";
        image->writeMetadata();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

// kModule has static storage, so the pointer handed out by the entry point stays valid for as long
// as the library is loaded.
const PanoramaTagsModule kModule{PanoramaTagsModule::kVersion, &readTags, &writeTags};

} // namespace
} // namespace tarvo

// extern "C" keeps the symbol's name unmangled, so a loader can find it under the name in
// kPanoramaTagsModuleEntryPoint.
extern "C" const tarvo::PanoramaTagsModule* tarvo_panorama_tags_module() { return &tarvo::kModule; }
