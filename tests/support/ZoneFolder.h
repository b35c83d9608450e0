#pragma once
// A tz database folder made for one test from zone rules in zic's source form (zic is in libc-bin);
// $TZDIR points at it while the object lives, and the previous value comes back with its end.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace tarvo::test {

class ZoneFolder {
public:
    explicit ZoneFolder(const std::string& rules) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-zones-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        const std::string source = dir_ + "/rules.zi";
        std::ofstream(source) << rules;
        const std::string command = "zic -d '" + dir_ + "/zones' '" + source + "' 2>&1";
        compiled_ = std::system(command.c_str()) == 0;
        if (const char* old = std::getenv("TZDIR"))
            previous_ = old;
        setenv("TZDIR", (dir_ + "/zones").c_str(), 1);
    }
    ~ZoneFolder() {
        if (previous_)
            setenv("TZDIR", previous_->c_str(), 1);
        else
            unsetenv("TZDIR");
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    ZoneFolder(const ZoneFolder&) = delete;
    ZoneFolder& operator=(const ZoneFolder&) = delete;

    bool compiled() const { return compiled_; }

private:
    std::string dir_;
    std::optional<std::string> previous_;
    bool compiled_ = false;
};

// Almaty moved from +05 to +07 at local midnight on 1 March 2030 (2030-02-28 19:00 UTC), a change
// ICU's built-in rules cannot know (they still have +06 for Almaty). Midnight of that day is skipped.
inline constexpr const char* kMovedAlmatyRules = "Zone Asia/Almaty 5:07:48 - LMT 1924 May 2\n"
                                                 "                 5:00 - +05 2030 Mar 1 0:00\n"
                                                 "                 7:00 - +07\n";

} // namespace tarvo::test
