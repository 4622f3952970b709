/*
 * Decides, before Qt starts, whether the desktop program goes on and what it prints first.
 * CheckDesktopLaunch answers a version request at once, then a help request, and only then tests
 * for a display. DisplayAvailable judges the display from the variables OfThisProcess gathers and
 * from the command line. The language callback is called only on the paths that print translated
 * text, so a version request never asks for it.
 */
#include "app/desktop_launch.h"

#include <algorithm>
#include <cstdlib>

#include "app/app_texts.h"
#include "app/startup.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads the same as an empty one, and DisplayAvailable treats an empty one
    // as no display.
    return value != nullptr ? value : "";
}

bool Has(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> words) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        // Matches whole arguments only, so "--platform=xcb" does not count as a platform choice.
        return std::find(words.begin(), words.end(), argument) != words.end();
    });
}

std::string WithUnixLineEnds(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Drops every carriage return, so the help text's "\r\n" breaks print as plain "\n" on a
        // terminal.
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::OfThisProcess() {
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

bool DisplayAvailable(const DisplayEnvironment& environment,
                      const std::vector<std::string>& arguments) {
    if (Has(arguments, {"-platform", "--platform"})) {
        return true;  // Qt's own choice on the command line: it knows what it needs
    }
    const std::string& platform = environment.qpaPlatform;
    const bool x11 = !environment.x11Display.empty();
    const bool wayland = !environment.waylandDisplay.empty();
    if (platform.empty()) {
        // No platform chosen: Qt picks one itself, so either display server is enough.
        return x11 || wayland;
    }
    // "wayland;xcb" tries each in turn.
    if (platform.starts_with("xcb") || platform.starts_with("wayland")) {
        // Each named backend counts only when its own variable is set. For example, "wayland;xcb"
        // with only DISPLAY set is available through xcb.
        return (platform.find("xcb") != std::string::npos && x11) ||
               (platform.find("wayland") != std::string::npos && wayland);
    }
    return true;  // offscreen, minimal, vnc, eglfs, linuxfb: no display server needed
}

LaunchCheck CheckDesktopLaunch(const std::vector<std::string>& arguments,
                               const DisplayEnvironment& environment,
                               const std::function<UiLanguage()>& language) {
    LaunchCheck check;
    if (Has(arguments, {"--version", "-version"})) {
        check.goOn = false;
        check.standardOutput =
            "lanternfield " + std::string(kVersionText) + " (" + std::string(kProgramName) + ")\n";
        return check;
    }
    const bool display = DisplayAvailable(environment, arguments);
    std::string commandLine;
    // Joined into one string with a trailing space, because ParseCommandLine takes the whole line
    // at once.
    for (const std::string& argument : arguments) {
        commandLine += argument + " ";
    }
    if (ParseCommandLine(commandLine).help) {
        // With a display the help box follows, as without this copy.
        const UiLanguage chosen = language();
        // Without a display the help still prints, and the program stops with exit code 0, since
        // exitCode is left unchanged.
        check.goOn = display;
        check.standardOutput = WithUnixLineEnds(CommandLineHelpText(chosen)) + "\n\n" +
                               std::string(app_texts::kDefaultPortHelp.In(chosen)) + "\n";
        return check;
    }
    // Reached only after the version and help requests, so those answers never turn into the
    // no-display error.
    if (!display) {
        check.goOn = false;
        check.exitCode = 1;
        check.standardError = std::string(app_texts::kNoDisplay.In(language())) + "\n";
    }
    return check;
}

}  // namespace lf
