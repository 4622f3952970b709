/*
 * Checks the headless program's settings checks: that a served folder must be named, and how the
 * password file is read.
 */
#include "app/headless_checks.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf {
namespace {

TEST(HeadlessChecksTest, TheWholeMachineIsServedOnlyWhenNamed) {
    SettingsRecord record;
    record.servedFolder = "";  // as the desktop program writes it before anyone answered
    EXPECT_EQ(ServingSettingsProblem(record),
              "no folder to serve: name one with --folder PATH (--folder / serves the whole "
              "machine)");
    record.servedFolder = "C:\\";  // the engine's form of "/", as a settings file may hold it
    // Both forms of the root are accepted, so serving the whole machine needs only naming it.
    EXPECT_EQ(ServingSettingsProblem(record), "");
    record.servedFolder = "/";
    EXPECT_EQ(ServingSettingsProblem(record), "");
}

TEST(HeadlessChecksTest, ThePasswordIsTheFirstLineWithoutItsLineEnd) {
    test::TempFolder sandbox;
    struct Case {
        const char* contents;
        const char* password;
        bool refused;
    };
    // Only the first line counts, up to its CRLF, and blanks inside it are kept. An empty first
    // line or an empty file is refused with a problem text and leaves the password empty.
    const Case cases[] = {
        {"s3cret\r\nrest\n", "s3cret", false},
        {"with blank inside", "with blank inside", false},
        {"\r\nsecond", "", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        std::string password;
        std::string problem = ReadPasswordFile(sandbox.WriteFile("p", c.contents), password);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(!problem.empty(), c.refused) << problem;
    }
}

}  // namespace
}  // namespace lf
