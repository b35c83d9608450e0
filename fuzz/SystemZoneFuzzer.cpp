// Feeds arbitrary bytes to the system-zone reader as a zone file of a tz database folder. A file it
// takes must answer every question about its offsets; no file may make it ask for memory the file does
// not describe (run with -malloc_limit_mb well under the gigabyte a header can ask for).
#include "platform/core/SystemTimeZone.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tarvo;

namespace {
const std::string& folder() {
    static const std::string made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-fuzz-zones-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::filesystem::create_directories(pattern + "/Fuzz");
        return pattern;
    }();
    return made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // cctz keeps each zone it read under its file's name for the process's life: every input is a
    // file of its own.
    static std::uint64_t inputs = 0;
    const std::string name = "Fuzz/Zone" + std::to_string(inputs++);
    const std::string path = folder() + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const auto zone = SystemTimeZone::load(folder(), name);
    std::remove(path.c_str());
    if (!zone)
        return 0;
    for (const std::int64_t at : {INT64_MIN, std::int64_t{-5000000000}, std::int64_t{0}, std::int64_t{1800000000},
                                  std::int64_t{4102444800}, INT64_MAX}) {
        int standard = 0, dst = 0;
        zone->splitOffsetAt(at, standard, dst);
        if (dst < 0 || standard + dst != zone->offsetAt(at))
            std::abort();
        (void)zone->lastChangeAtOrBefore(at);
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0, daylight = 0;
        zone->getOffset(static_cast<double>(at) * 1000.0, true, raw, daylight, status);
    }
    (void)zone->useDaylightTime();
    return 0;
}
