/*
 * Passes tag reading and writing to a module loaded on first use, held in one function-local
 * static that every call shares. When loading fails, reading returns a result marked both
 * unreadable and reader-missing, carrying the load error, and writing returns false.
 */
#include "platform/panorama/PanoramaTags.h"
#include "platform/panorama/PanoramaTagsModule.h"
#include "platform/system/LoadableModule.h"

namespace tarvo {

namespace {
ModuleOf<PanoramaTagsModule>& tagsModule() {
    static ModuleOf<PanoramaTagsModule> module(kPanoramaTagsModuleFileName, kPanoramaTagsModuleEntryPoint,
                                               "The panorama tag reader", "panorama tags module");
    return module;
}
} // namespace

void setPanoramaTagsModuleFile(const std::filesystem::path& file) { tagsModule().setFile(file); }

PanoramaTagsResult readPanoramaTags(const std::filesystem::path& file) {
    std::string error;
    if (const PanoramaTagsModule* module = tagsModule().load(&error))
        return module->read(file);
    PanoramaTagsResult result;
    result.problem = error;
    result.unreadable = true;
    // unreadable is set as well, so a caller that checks only that flag still treats the photo as
    // unusable.
    result.readerMissing = true;
    return result;
}

bool writePanoramaTags(const std::filesystem::path& file, double latitude, double longitude, double centreHeading,
                       int width, int height, std::string* error) {
    const PanoramaTagsModule* module = tagsModule().load(error);
    return module && module->write(file, latitude, longitude, centreHeading, width, height, error);
}

} // namespace tarvo
