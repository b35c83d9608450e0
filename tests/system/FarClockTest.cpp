// The wall clock set past 2262, where 64-bit nanoseconds since 1970 overflow: the time now, the date
// made of it and the age of files are still right. The test runs itself again as a child process with
// a preloaded shim that moves the clock forward (the machine's own clock is not touched).
#include "TempFolder.h"
#include "platform/core/Calendar.h"
#include "platform/core/Instant.h"
#include "platform/system/FileUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace tarvo;
using tarvo::test::TempFolder;

namespace {
constexpr std::time_t k2300 = 10413792000; // 2300-01-01 00:00 UTC
constexpr const char* kOffsetVariable = "TARVO_TEST_CLOCK_OFFSET";
} // namespace

TEST(FarClock, TheTimeNowAndTheAgeOfFilesHoldPast2262) {
    if (std::getenv(kOffsetVariable)) {
        // the child, under a clock in 2300
        const Instant now = Instant::now();
        EXPECT_GE(now.secondsSince1970(), static_cast<double>(k2300));
        EXPECT_LT(now.secondsSince1970(), static_cast<double>(k2300) + 86400.0);
        EXPECT_EQ(Calendar(TimeZone::gmt()).components(now).year, 2300);

        TempFolder dir;
        // written by the real file system: stamped now in the machine's own time, centuries ago
        const auto stale = dir / "prefs.plist.tmp-Ab12Cd";
        TempFolder::write(stale, "half written");
        // stamped seconds ago in the far clock's time: a write in flight
        const auto inFlight = dir / "prefs.plist.tmp-InFlit";
        TempFolder::write(inFlight, "in flight");
        const auto fewSecondsAgo = static_cast<std::time_t>(now.secondsSince1970()) - 5;
        const timespec seconds[2] = {{fewSecondsAgo, 0}, {fewSecondsAgo, 0}};
        const bool stamped = ::utimensat(AT_FDCWD, inFlight.c_str(), seconds, 0) == 0;
        removeStaleTemporaryFiles(dir / "prefs.plist");
        EXPECT_FALSE(std::filesystem::exists(stale));
        if (stamped) {
            EXPECT_TRUE(std::filesystem::exists(inFlight));
        }
        return;
    }
    const std::string offset = std::to_string(k2300 - std::time(nullptr) + 60);
    std::vector<std::string> environment = {std::string(kOffsetVariable) + "=" + offset,
                                            std::string("LD_PRELOAD=") + TARVO_FAR_CLOCK_SHIM};
    // Under AddressSanitizer the preloaded shim comes before its runtime in the library list, which
    // the runtime refuses unless told that this order is meant.
    std::string asanOptions = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char** variable = environ; *variable; ++variable) {
        const std::string text(*variable);
        if (text.starts_with("ASAN_OPTIONS="))
            asanOptions = text + ":verify_asan_link_order=0";
        else if (!text.starts_with("LD_PRELOAD="))
            environment.push_back(text);
    }
    environment.push_back(asanOptions);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=FarClock.TheTimeNowAndTheAgeOfFilesHoldPast2262";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child under the far clock failed (status " << status << ")";
}
