/*
 * Parses the program's arguments into one CommandLineOptions. The argc/argv form copies argv[1..]
 * into strings and hands them to the vector form. That form scans left to right and returns at
 * once on help, on version or on the first error. It steps over Qt's own options, so the
 * application object can take them. helpText appends the keyboard shortcuts, and versionText uses
 * TARVO_VERSION, or 0 when the build defines none.
 */
#include "app/CommandLine.h"

#include "platform/ui/KeyboardNavigation.h"

#include <algorithm>
#include <array>
#include <string_view>

#ifndef TARVO_VERSION
#define TARVO_VERSION "0"
#endif

namespace tarvo {

namespace {

// Qt's own options (one or two dashes): those that take a value, and those that do not.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 2> kQtFlags = {"reverse", "widgetcount"};

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

CommandLineOptions usageError(const std::string& message) {
    CommandLineOptions options;
    options.action = CommandLineOptions::Action::UsageError;
    // A message "unknown option '-x'" becomes "tarvo: unknown option '-x' (try 'tarvo --help')".
    options.error = "tarvo: " + message + " (try 'tarvo --help')";
    return options;
}

} // namespace

CommandLineOptions parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(arguments);
}

CommandLineOptions parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Returns before later arguments are looked at, so "--help --bogus" shows help while
        // "--bogus --help" is a usage error.
        if (argument == "--help" || argument == "-h") {
            options.action = CommandLineOptions::Action::ShowHelp;
            return options;
        }
        if (argument == "--version") {
            options.action = CommandLineOptions::Action::ShowVersion;
            return options;
        }
        if (argument == "--reminders") {
            options.action = CommandLineOptions::Action::RunReminders;
            // Continues rather than returning: the remaining arguments are still checked, and a
            // later --help or --version still wins.
            continue;
        }
        // Anything not starting with a dash, a lone "-" and the empty string all end the parse as
        // errors.
        if (argument.size() < 2 || argument[0] != '-')
            return usageError("unexpected argument '" + argument + "'");
        std::string_view name(argument);
        // Both dash forms name the same option: "-style" and "--style" give "style", and
        // "--style=fusion" gives bare "style" with equals at 5.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const std::string_view bare = name.substr(0, equals);
        if (contains(kQtOptionsWithValue, bare)) {
            if (bare == "platform" || bare == "display")
                options.displayOptionGiven = true;
            // The value is inside the argument, as in --style=fusion, so nothing more is consumed.
            if (equals != std::string_view::npos)
                continue;
            // Otherwise the next argument is the value whatever it looks like: "-style --help"
            // takes "--help" as the style and never shows help.
            if (i + 1 >= arguments.size())
                return usageError("option '" + argument + "' needs a value");
            ++i;
            continue;
        }
        if (equals == std::string_view::npos && contains(kQtFlags, bare))
            continue;
        // Everything else ends the parse, including a valueless flag written with a value such as
        // --reverse=1.
        return usageError("unknown option '" + argument + "'");
    }
    return options;
}

std::string helpText() {
    std::string keys;
    // Blank lines of the shortcut list are dropped; every other line is indented two spaces and
    // ends in a newline.
    for (const QString& line : KeyboardNavigation::shortcutList().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        keys += "  " + line.toStdString() + "\n";
    return "Usage: tarvo [OPTION]...\n"
           "Shows where the sun and the moon stand in the sky and where they travel, for any place\n"
           "and date: Sky View over the camera picture, a map, a panorama, a year calendar, a shadow\n"
           "tool, ephemeris pages and reminders.\n"
           "\n"
           "  --reminders   run the reminders without a window (the autostart entry uses it)\n"
           "  -h, --help    show this help and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Qt's own options are accepted too: -platform NAME, -display DISPLAY, -style NAME, ...\n"
           "\n"
           "Environment:\n"
           "  TARVO_SIMULATED_LOCATION=LAT,LON  where the simulated position device stands (a value\n"
           "                                    that names no place stops the program)\n"
           "  TARVO_LOCATION_DEVICE=simulated   use the simulated position device only\n"
           "  TARVO_NMEA_FILE=FILE              replay a recorded NMEA track as the position\n"
           "  TARVO_SIMULATED_MOTION=sweep      the simulated motion device keeps looking around\n"
           "  TARVO_CONFIG_HOME, TARVO_DATA_HOME, TARVO_STATE_HOME, TARVO_CACHE_HOME\n"
           "                                    folders for settings, saved places and reminders, the\n"
           "                                    usage log, and the photo index and map tiles\n"
           "                                    (default: the XDG folders, under tarvo/)\n"
           "  TARVO_PICTURES_DIR, TARVO_VIDEOS_DIR\n"
           "                                    where screenshots, the Panoramas folder and kept\n"
           "                                    recordings go (default: the XDG Pictures and Videos\n"
           "                                    folders)\n"
           "  TARVO_RECORDINGS_DIR              where recordings are made before they are kept\n"
           "                                    (default: recordings in TARVO_CACHE_HOME, else\n"
           "                                    $XDG_CACHE_HOME/tarvo/recordings)\n"
           "\n"
           "Keys:\n" +
           keys +
           "\n"
           "Without a display it cannot open its window; run it headless with: xvfb-run -a tarvo\n";
}

std::string versionText() { return std::string("tarvo ") + TARVO_VERSION + "\n"; }

} // namespace tarvo
