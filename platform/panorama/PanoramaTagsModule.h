#pragma once
// The boundary between the panorama service and exiv2, which brings a dozen libraries into a process:
// the tags of a photo are read and written by a module of their own (libtarvo_panorama_tags.so),
// loaded the first time a photo's tags are read or written (see LoadableModule.h).
#include "platform/panorama/PanoramaTags.h"

namespace tarvo {

struct PanoramaTagsModule {
    // Bumped whenever the table or PanoramaTags change, so a stale module is refused.
    static constexpr int kVersion = 1;
    int version;
    PanoramaTagsResult (*read)(const std::filesystem::path& file);
    bool (*write)(const std::filesystem::path& file, double latitude, double longitude, double centreHeading, int width,
                  int height, std::string* error);
    bool complete() const { return read && write; }
};

inline constexpr const char* kPanoramaTagsModuleFileName = "libtarvo_panorama_tags.so";
inline constexpr const char* kPanoramaTagsModuleEntryPoint = "tarvo_panorama_tags_module";

// Loads the module from `file` only, instead of searching (empty: search again); for tests of a
// missing or broken module.
void setPanoramaTagsModuleFile(const std::filesystem::path& file);

} // namespace tarvo
