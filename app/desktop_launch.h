#pragma once
// What the desktop program settles before Qt starts: --version and --help are answered on
// standard output, and where there is no display it says so in one line instead of letting Qt
// abort with advice that does not fit.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui_language.h"

namespace lf {

// The environment variables that tell Qt where to show windows.
struct DisplayEnvironment {
    std::string qpaPlatform;     // QT_QPA_PLATFORM
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY

    static DisplayEnvironment OfThisProcess();
};

// Whether Qt has somewhere to show a window: a platform that needs no display (offscreen,
// "-platform" on the command line), or the display the chosen platform connects to.
bool DisplayAvailable(const DisplayEnvironment& environment,
                      const std::vector<std::string>& arguments);

struct LaunchCheck {
    bool goOn = true;  // false: end with exitCode after printing
    int exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// `arguments` without the program name; `language` is asked only when a text is printed.
LaunchCheck CheckDesktopLaunch(const std::vector<std::string>& arguments,
                               const DisplayEnvironment& environment,
                               const std::function<UiLanguage()>& language);

}  // namespace lf
