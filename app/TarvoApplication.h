#pragma once
// The program: reads the command line, then either answers it (help, version, a usage error, the
// reminders' background mode) or opens the window and runs the application until it is closed.

namespace tarvo {

// The whole of what main does; returns the exit code.
int runTarvo(int argc, char** argv);

// Dates, weekdays, months and zone names in the interface's language: the interface is English, so
// a desktop in another language (LANG=de_DE.UTF-8) gets English names in its region's formats
// (en_DE: 24-hour clock, day before month) rather than German words among English labels. Called
// first thing by runTarvo.
void useInterfaceLanguageForFormats();

// Whether Qt will find somewhere to show a window: a display platform asked for explicitly
// (QT_QPA_PLATFORM or -platform/-display), or an X11 or Wayland display in the environment.
bool displayAvailable(bool displayOptionGiven);

inline constexpr const char* kNoDisplayMessage =
    "tarvo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run it on a desktop, or headless "
    "with: xvfb-run -a tarvo";

} // namespace tarvo
