/*
 * Tests where settings are kept. A program in a folder the user can write keeps them beside
 * itself. A program that looks package-installed, or whose folder is read-only, uses a
 * Lanternfield folder under XDG_CONFIG_HOME. The fixture points XDG_CONFIG_HOME at a sandbox
 * folder for each test and removes the variable afterwards.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/program_identity.h"
#include "support/test_support.h"

namespace lf::platform {
namespace {

class SettingsFolderTest : public ::testing::Test {
protected:
    test::TempFolder sandbox;
    // Members are initialised in declaration order, so sandbox exists before MakeFolder is called
    // on it.
    std::string config = sandbox.MakeFolder("config");

    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config.c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
};

TEST_F(SettingsFolderTest, AProgramInItsOwnWritableFolderKeepsItsSettingsThere) {
    std::string program = sandbox.WriteFile("tools/bin/lanternfield", "");
    EXPECT_FALSE(InstalledByPackage(program));
    EXPECT_EQ(SettingsFolderFor(program), sandbox.path() + "/tools/bin");
    // A bare name with no folder part gives an empty folder.
    EXPECT_EQ(SettingsFolderFor("lanternfield"), "");  // no folder known
}

TEST_F(SettingsFolderTest, AnInstalledProgramKeepsItsSettingsInTheConfigFolder) {
    std::string program = sandbox.WriteFile("usr/bin/lanternfield-headless", "");
    // The metainfo file under usr/share, next to usr/bin, is what marks the program as installed.
    sandbox.WriteFile("usr/share/metainfo/" + std::string(kMetainfoFileName), "");
    EXPECT_TRUE(InstalledByPackage(program));
    EXPECT_EQ(SettingsFolderFor(program), config + "/Lanternfield");
    EXPECT_FALSE(std::filesystem::exists(config + "/Lanternfield"));  // made by its first writer
    // The same layout outside a "bin" folder is no installation.
    std::string beside = sandbox.WriteFile("usr/lanternfield", "");
    // beside sits in usr/, so its matching metainfo file is under sandbox/share; it still fails
    // because its folder is not named bin.
    sandbox.WriteFile("share/metainfo/" + std::string(kMetainfoFileName), "");
    EXPECT_FALSE(InstalledByPackage(beside));
}

TEST_F(SettingsFolderTest, AProgramInAFolderTheUserCannotWriteUsesTheConfigFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write every folder";
    }
    std::string program = sandbox.WriteFile("read-only/lanternfield", "");
    ::chmod((sandbox.path() + "/read-only").c_str(), 0555);
    EXPECT_EQ(SettingsFolderFor(program), config + "/Lanternfield");
    ::chmod((sandbox.path() + "/read-only").c_str(), 0755);
}

}  // namespace
}  // namespace lf::platform
