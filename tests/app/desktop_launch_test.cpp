/*
 * Checks the desktop program's start-up decisions: whether a display is at hand for the platform
 * asked for, and which command lines print text and exit instead of opening windows. Each case
 * fixes what goes to standard output or error, the exit code, and whether the program goes on.
 */
#include "app/desktop_launch.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(DesktopLaunchTest, ADisplayIsWhereTheChosenPlatformConnects) {
    struct Case {
        const char* description;
        // Three strings, as the case descriptions use them: the platform asked for, an X display
        // and a Wayland display.
        DisplayEnvironment environment;
        std::vector<std::string> arguments;
        bool available;
    };
    // A platform named alone must find its own display, and a semicolon list accepts any of its
    // entries. Offscreen, asked for in the environment or by the -platform argument, needs no
    // display at all.
    const Case cases[] = {
        {"nothing set", {}, {}, false},
        {"an X display", {"", ":0", ""}, {}, true},
        {"a Wayland display", {"", "", "wayland-0"}, {}, true},
        {"xcb asked for, only Wayland there", {"xcb", "", "wayland-0"}, {}, false},
        {"wayland asked for, only X there", {"wayland", ":0", ""}, {}, false},
        {"either asked for, X there", {"wayland;xcb", ":0", ""}, {}, true},
        {"offscreen needs no display", {"offscreen", "", ""}, {}, true},
        {"Qt's own -platform option", {}, {"-platform", "offscreen"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(DisplayAvailable(c.environment, c.arguments), c.available);
    }
}

TEST(DesktopLaunchTest, HelpAndVersionNeedNoDisplayAndNoDisplayIsOneLine) {
    const DisplayEnvironment none;
    const DisplayEnvironment x11{"", ":0", ""};
    const std::function<UiLanguage()> english = [] { return UiLanguage::English; };
    const std::function<UiLanguage()> german = [] { return UiLanguage::German; };

    LaunchCheck version = CheckDesktopLaunch({"--version"}, none, english);
    EXPECT_FALSE(version.goOn);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.standardOutput, "lanternfield 1.0 (Lanternfield Web Server)\n");

    // Each help spelling prints the usage with plain newlines and exits 0 without a display. With
    // a display, goOn stays true, so the help box is shown as well.
    for (const char* help : {"--help", "-help", "-?"}) {
        SCOPED_TRACE(help);
        LaunchCheck printed = CheckDesktopLaunch({help}, none, english);
        EXPECT_FALSE(printed.goOn);
        EXPECT_EQ(printed.exitCode, 0);
        EXPECT_TRUE(printed.standardOutput.starts_with(
            "Current available command line options:\n\n-uninstall  Runs"));
        EXPECT_NE(printed.standardOutput.find("a first start offers 80, or 8080 where this user "
                                              "may not listen on port 80.\n"),
                  std::string::npos);
        EXPECT_EQ(printed.standardOutput.find('\r'), std::string::npos);
        // With a display the box follows as well.
        EXPECT_TRUE(CheckDesktopLaunch({help}, x11, english).goOn);
    }
    EXPECT_TRUE(CheckDesktopLaunch({"-help"}, none, german)
                    .standardOutput.starts_with("Vorhandene Wahlen Linie Befehl des Stromes:"));

    // Without a display, any other start fails with exit code 1 and one line on standard error, in
    // either language, pointing to the headless program's help.
    for (const auto& language : {english, german}) {
        LaunchCheck blind = CheckDesktopLaunch({"-auto_start"}, none, language);
        EXPECT_FALSE(blind.goOn);
        EXPECT_EQ(blind.exitCode, 1);
        // The first newline being the last character means the message is exactly one line.
        EXPECT_EQ(blind.standardError.find('\n'), blind.standardError.size() - 1);
        EXPECT_NE(blind.standardError.find("lanternfield-headless --help"), std::string::npos);
    }
    EXPECT_TRUE(CheckDesktopLaunch({"-auto_start"}, x11, english).goOn);
    // An ordinary start with a display prints nothing.
    EXPECT_TRUE(CheckDesktopLaunch({}, x11, english).standardOutput.empty());
}

}  // namespace
}  // namespace lf
