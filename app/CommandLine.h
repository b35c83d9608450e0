#pragma once
// The program's command line: its own options, and Qt's (-platform NAME, -display DISPLAY, ...)
// which are left for the application object.
#include <string>
#include <vector>

namespace tarvo {

struct CommandLineOptions {
    enum class Action { RunApplication, ShowHelp, ShowVersion, RunReminders, UsageError };
    Action action = Action::RunApplication;
    std::string error;               // UsageError: one line saying what was wrong
    bool displayOptionGiven = false; // -platform or -display: Qt is told where to show the window
};

// Reads argv[1..argc-1]. The first of --help and --version wins over everything after it.
CommandLineOptions parseCommandLine(int argc, const char* const* argv);
CommandLineOptions parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();

// Exit codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

} // namespace tarvo
