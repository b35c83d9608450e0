#include "platform/panorama/PanoramaTags.h"

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <mutex>

namespace tarvo {

namespace {

// Degrees from an EXIF rational triple (degrees, minutes, seconds).
std::optional<double> degreesFrom(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() < 1)
        return std::nullopt;
    double value = 0;
    double scale = 1;
    for (long i = 0; i < it->count() && i < 3; ++i) {
        const Exiv2::Rational r = it->toRational(i);
        if (r.second == 0)
            return std::nullopt;
        value += static_cast<double>(r.first) / static_cast<double>(r.second) / scale;
        scale *= 60;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string textOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

std::optional<double> xmpNumber(const Exiv2::XmpData& xmp, const char* key)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return std::nullopt;
    try {
        const std::string text = it->toString();
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == 0 || !std::isfinite(v))
            return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// An EXIF rational triple for an angle in degrees (seconds to 1/10000).
std::string rationalTriple(double degrees)
{
    degrees = std::fabs(degrees);
    const long d = static_cast<long>(std::floor(degrees));
    const double minutesAll = (degrees - static_cast<double>(d)) * 60.0;
    const long m = static_cast<long>(std::floor(minutesAll));
    const long s = std::lround((minutesAll - static_cast<double>(m)) * 60.0 * 10000.0);
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/10000";
}

} // namespace

void initializePanoramaTagReading()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

PanoramaTagsResult readPanoramaTags(const std::filesystem::path& file)
{
    initializePanoramaTagReading();
    PanoramaTagsResult result;
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (!image.get()) {
            result.problem = "not an image";
            result.unreadable = true;
            return result;
        }
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto lat = degreesFrom(exif, "Exif.GPSInfo.GPSLatitude");
        const auto lon = degreesFrom(exif, "Exif.GPSInfo.GPSLongitude");
        if (!lat || !lon || *lat > 90 || *lon > 180) {
            result.problem = "no position";
            return result;
        }
        PanoramaTags tags;
        tags.latitude = textOf(exif, "Exif.GPSInfo.GPSLatitudeRef") == "S" ? -*lat : *lat;
        tags.longitude = textOf(exif, "Exif.GPSInfo.GPSLongitudeRef") == "W" ? -*lon : *lon;
        if (const auto heading = xmpNumber(xmp, "Xmp.GPano.PoseHeadingDegrees")) {
            tags.centreHeading = std::fmod(std::fmod(*heading, 360.0) + 360.0, 360.0);
            tags.hasHeading = true;
        }
        tags.width = image->pixelWidth();
        tags.height = image->pixelHeight();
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

bool writePanoramaTags(const std::filesystem::path& file, double latitude, double longitude, double centreHeading,
                       int width, int height, std::string* error)
{
    initializePanoramaTagReading();
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (!image.get()) {
            if (error)
                *error = "not an image";
            return false;
        }
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = latitude < 0 ? "S" : "N";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = longitude < 0 ? "W" : "E";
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

} // namespace tarvo
