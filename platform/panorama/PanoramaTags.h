#pragma once
// The tags of a 360-degree photo: where it was taken (EXIF GPS) and which heading its centre column
// faces (XMP GPano PoseHeadingDegrees), read and written with exiv2 by a module loaded on first use
// (PanoramaTagsModule.h).
#include <filesystem>
#include <optional>
#include <string>

namespace tarvo {

struct PanoramaTags {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    // Heading of the image's centre column in degrees from north; 0 when the photo does not say.
    double centreHeading = 0;
    bool hasHeading = false;
    int width = 0; // pixels, from the file's header
    int height = 0;
};

// What reading a photo's tags gave: the tags, or why the photo cannot be used.
struct PanoramaTagsResult {
    std::optional<PanoramaTags> tags;
    // Empty when tags are present. "no position" for a readable photo without GPS, "position out
    // of range" for GPS tags that do not fit the globe; any other text (with `unreadable`) for a
    // file exiv2 could not read.
    std::string problem;
    bool unreadable = false;
    // The tags could not be looked at: the module that reads them is missing or broken (`problem`
    // says why). Nothing is known of the photo itself.
    bool readerMissing = false;
};

// Reads the tags of one JPEG. Never throws; safe to call from any one thread at a time per file.
PanoramaTagsResult readPanoramaTags(const std::filesystem::path& file);

// Writes the GPS position and the GPano tags of an equirectangular photo of width x height into
// an existing JPEG; false with `error` when the file cannot be written.
bool writePanoramaTags(const std::filesystem::path& file, double latitude, double longitude, double centreHeading,
                       int width, int height, std::string* error = nullptr);

} // namespace tarvo
