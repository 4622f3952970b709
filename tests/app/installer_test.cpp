/*
 * Drives the installer inside a sandboxed home and checks what each install leaves behind: the
 * copied program and icon, desktop entries in the user's or all users' menu, registry values, and
 * a settings file that loads again. The fixture builds a distinctive program file and keeps a
 * registry store under the sandbox's config folder. Run hands one folder choice to Install,
 * together with the running program path, fixed icon bytes and the fixture's settings. Tests
 * change running_ or the sandbox before calling Run, so each call works from the fixture's state
 * at that moment. The last two tests check the desktop entry's Exec quoting and file id directly.
 */
#include "app/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/desktop_entry.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "platform/desktop_folders.h"
#include "platform/paths.h"
#include "support/install_sandbox.h"
#include "support/recording_prompts.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

class InstallerTest : public ::testing::Test {
protected:
    // sandbox_ is declared before registry_, and members are initialized in declaration order, so
    // sandbox_ already exists when its Path builds the registry location; swapping the two
    // declarations would use an unbuilt sandbox.
    InstallerTest() : registry_(sandbox_.Path("home/config/Lanternfield/registry")) {
        // Bytes of every value, so a copy that drops or changes one shows.
        std::string program;
        // 7 is odd, so i*7%256 steps through all 256 byte values in every run of 256 bytes; for
        // example, i=37 gives 259%256=3.
        for (int i = 0; i < 300000; ++i) {
            program += static_cast<char>(i * 7 % 256);
        }
        // running_ is the path Install copies from, and tests that reassign it change the source
        // for the next Run.
        running_ = sandbox_.root.WriteFile("downloads/lanternfield", program);
        // Values that differ from a default record, so a settings file that loads back with them
        // proves the fixture's record was saved.
        settings_.serverName = "Sandbox server";
        settings_.port = 8123;
    }

    // Every Run passes the same two fixed choices and varies only the folder and the all-users
    // flag; the second brace group is what Install writes out: the program to copy, the icon's
    // bytes and the settings record.
    InstallOutcome Run(const std::string& folder, bool allUsers = false) {
        InstallChoices choices{folder, true, true, allUsers};
        return Install(choices, {running_, "PNG-BYTES", &settings_}, registry_,
                       platform::CurrentDesktopFolders());
    }

    test::InstallSandbox sandbox_;
    // Tests read values back from this store, and check whether its FilePath exists to see if
    // anything was registered at all.
    platform::RegistryStore registry_;
    std::string running_;
    SettingsRecord settings_;
};

TEST_F(InstallerTest, DefaultFolderLivesUnderTheDataHome) {
    // The default keeps a trailing slash, which the next test's folder deliberately lacks; the
    // fallback sits under .local/share in the sandbox home.
    EXPECT_EQ(DefaultInstallFolder(), sandbox_.Path("home/data/Lanternfield Web Server 1.0/"));
    EXPECT_EQ(FallbackInstallFolder(),
              sandbox_.Path("home/.local/share/Lanternfield Web Server 1.0/"));
}

TEST_F(InstallerTest, InstallWritesTheCopyEntriesRegistryAndSettings) {
    // No trailing slash, and two folders of the chain missing.
    const std::string folder = sandbox_.Path("home/data/deep/Lanternfield Web Server 1.0");
    // The copy can only succeed if Install adds the separator itself and creates the missing
    // folders.
    InstallOutcome outcome = Run(folder);
    ASSERT_TRUE(outcome.copied);
    EXPECT_FALSE(outcome.allUsersRefused);
    const std::string target = folder + "/LanternfieldWebServerV1.0";
    EXPECT_EQ(outcome.targetPath, target);
    EXPECT_EQ(test::ReadWholeFile(target), test::ReadWholeFile(running_));
    // The copy must be executable by the current user, because the desktop entries launch it
    // directly.
    EXPECT_EQ(::access(target.c_str(), X_OK), 0);
    EXPECT_EQ(test::ReadWholeFile(folder + "/LanternfieldWebServerV1.0.png"), "PNG-BYTES");

    // A user install writes both of these entries, so each gets the same checks.
    for (const std::string& entry :
         {sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop"),
          sandbox_.Path("home/data/applications/Lanternfield Web Server 1.0.desktop")}) {
        SCOPED_TRACE(entry);
        std::string text = test::ReadWholeFile(entry);
        // Exec holds the target in double quotes, the form ExecArgument produces for a path
        // containing spaces.
        EXPECT_NE(text.find("Exec=\"" + target + "\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Icon=" + folder + "/LanternfieldWebServerV1.0.png\n"),
                  std::string::npos);
        // One dock icon for launcher and window; the menu offers to uninstall.
        EXPECT_NE(text.find("\nStartupWMClass=Lanternfield Web Server\n"), std::string::npos);
        EXPECT_NE(text.find("\nActions=Uninstall;\n"), std::string::npos);
        EXPECT_NE(text.find("[Desktop Action Uninstall]\nName=Uninstall\n"), std::string::npos);
        // The Uninstall action runs the same program with the UnInstall argument, which matches
        // the registered UninstallString.
        EXPECT_NE(text.find("\nExec=\"" + target + "\" UnInstall\n"), std::string::npos) << text;
        std::string validate = "desktop-file-validate '" + entry + "'";
        // std::system returns the validator's status; 0 means it ran and accepted the entry, while
        // a missing tool gives a nonzero shell status and fails the check.
        EXPECT_EQ(std::system(validate.c_str()), 0);
    }
    // A user install must create nothing in the sandbox's system folder.
    EXPECT_FALSE(test::Exists(sandbox_.Path("system")));

    const std::string uninstall = UninstallKey();
    // Each entry joins a registry key and a value name with '|', and the split takes the first
    // bar, so a key part must contain none; for example, uninstall + "|DisplayName" reads
    // DisplayName under UninstallKey().
    const std::pair<std::string, std::string> values[] = {
        {std::string(kInstallationKey) + "|1.0EXENameAndPath", target},
        {std::string(kInstallationKey) + "|1.0", "1.0"},
        {uninstall + "|DisplayName", "Lanternfield Web Server 1.0"},
        {uninstall + "|UninstallString", target + " UnInstall"},
        {uninstall + "|DisplayIcon", target},
        {uninstall + "|Inno Setup: App Path", target},
        {uninstall + "|Publisher", "Lanternfield Software"},
        {uninstall + "|HelpLink", "http://www.lanternfield.example/"},
    };
    for (const auto& [where, expected] : values) {
        SCOPED_TRACE(where);
        size_t bar = where.find('|');
        EXPECT_EQ(registry_.ReadValue(where.substr(0, bar), where.substr(bar + 1)), expected);
    }

    SettingsRecord loaded;
    test::RecordingPrompts prompts;
    // The settings file sits beside the copy, and it must load back through the normal loader
    // rather than merely exist.
    EXPECT_EQ(LoadSettings(loaded, folder + "/LanternfieldWebServerV1.0.LFS", prompts),
              SettingsLoadOutcome::Loaded);
    EXPECT_EQ(loaded.serverName, "Sandbox server");
    EXPECT_EQ(loaded.port, 8123);
}

TEST_F(InstallerTest, InstallingTheInstalledCopyIntoItsOwnFolderSkipsTheCopy) {
    const std::string folder = DefaultInstallFolder();
    ASSERT_TRUE(Run(folder).copied);
    // The next Run now copies from the installed file into its own folder, as when the installed
    // program installs itself again.
    running_ = folder + "LanternfieldWebServerV1.0";
    // A replaced file gets a new inode, so an inode that stays the same across the second Run
    // shows the file was not swapped out.
    struct stat before {};
    ::stat(running_.c_str(), &before);
    // With the uninstall key and the desktop entry removed, the second Run must show it still
    // registers and writes entries even when it skips the copy.
    registry_.DeleteKey(UninstallKey());
    fs::remove(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop"));

    ASSERT_TRUE(Run(folder).copied);
    struct stat after {};
    ::stat(running_.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the running file was replaced";
    EXPECT_TRUE(test::Exists(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
    EXPECT_EQ(registry_.ReadValue(UninstallKey(), "DisplayIcon"), running_);
}

// Folders nobody may write into: a read-only one (which root may still write into) and one
// whose path runs through a file (which nobody can create).
std::vector<std::string> UnwritableFolders(const test::TempFolder& root) {
    std::vector<std::string> folders;
    // Root ignores write bits, so the read-only folder counts as unwritable only when the test
    // runs as another user.
    if (::geteuid() != 0) {
        const std::string readOnly = root.MakeFolder("readonly");
        ::chmod(readOnly.c_str(), 0555);
        folders.push_back(readOnly);
    }
    // blocker is a regular file, so no user can create a folder beneath it.
    folders.push_back(root.WriteFile("blocker", "a file") + "/inside");
    return folders;
}

TEST_F(InstallerTest, UnwritableFolderFailsTheCopyAndDoesNothingElse) {
    for (const std::string& folder : UnwritableFolders(sandbox_.root)) {
        SCOPED_TRACE(folder);
        InstallOutcome outcome = Run(folder);
        EXPECT_FALSE(outcome.copied);
        EXPECT_FALSE(test::Exists(folder + "/LanternfieldWebServerV1.0"));
        EXPECT_FALSE(
            test::Exists(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
        EXPECT_FALSE(test::Exists(registry_.FilePath()));  // nothing registered
        // The blocker path is not a directory at all, and the read-only folder must stay empty, so
        // no partial icon or settings file is left behind.
        EXPECT_TRUE(!fs::is_directory(folder) || fs::is_empty(folder));
    }
}

// Every user's menu, but no file on other users' desktops.
TEST_F(InstallerTest, AllUsersEntryGoesToTheLocalMenuWhenWritable) {
    // Passing true asks for an all-users install into the default folder.
    ASSERT_TRUE(Run(DefaultInstallFolder(), true).copied);
    EXPECT_TRUE(test::Exists(
        sandbox_.Path("system/share/applications/Lanternfield Web Server 1.0.desktop")));
    EXPECT_FALSE(
        test::Exists(sandbox_.Path("home/data/applications/Lanternfield Web Server 1.0.desktop")));
    EXPECT_TRUE(test::Exists(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
    // Confirms that the menu path expected above is the one the platform resolves.
    EXPECT_EQ(platform::CurrentDesktopFolders().allUsersApplications,
              sandbox_.Path("system/share/applications"));
}

TEST_F(InstallerTest, AllUsersFallsBackToTheUserWhenNotPermitted) {
    // The system's data folder cannot be created: a file stands where it would be.
    sandbox_.root.WriteFile("system", "a file");
    // Checks this precondition first, so a failure here points at the sandbox rather than at
    // Install.
    EXPECT_FALSE(platform::MayCreateIn(sandbox_.Path("system/share/applications")));
    InstallOutcome outcome = Run(DefaultInstallFolder(), true);
    // The refusal is reported, yet the install goes on and places both entries for the current
    // user.
    EXPECT_TRUE(outcome.allUsersRefused);
    EXPECT_TRUE(test::Exists(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
    EXPECT_TRUE(
        test::Exists(sandbox_.Path("home/data/applications/Lanternfield Web Server 1.0.desktop")));
}

TEST_F(InstallerTest, FolderIsExpandedAndMadeAbsoluteOrRefused) {
    const std::string home = sandbox_.Path("home");
    // A leading ~ expands to the sandbox home and only absolute results are accepted: a bare ~
    // keeps a trailing slash, ~other is refused, and relative or empty text gives nullopt.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"~", home + "/"},
        {"~/Apps", home + "/Apps"},
        {"/opt/lanternfield", "/opt/lanternfield"},
        {"Apps", std::nullopt},
        {"./Apps", std::nullopt},
        {"~other/Apps", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(InstallFolderFromText(typed), expected);
    }
    const fs::path started = fs::current_path();
    // A relative folder taken as given would land in this fresh working folder; the directory is
    // restored right after Run, so later steps and tests see the starting one.
    fs::current_path(sandbox_.root.MakeFolder("cwd"));
    InstallOutcome refused = Run("Apps");
    fs::current_path(started);
    EXPECT_TRUE(refused.folderRefused);
    EXPECT_FALSE(refused.copied);
    // An empty cwd and a missing registry file show that a refused folder stops everything before
    // the copy.
    EXPECT_TRUE(fs::is_empty(sandbox_.Path("cwd")));
    EXPECT_FALSE(test::Exists(registry_.FilePath()));

    InstallOutcome expanded = Run("~/Apps");
    ASSERT_TRUE(expanded.copied);
    EXPECT_EQ(expanded.targetPath, home + "/Apps/LanternfieldWebServerV1.0");
    // The entry holds the expanded path, never the typed tilde.
    EXPECT_NE(test::ReadWholeFile(sandbox_.Path("home/Desktop/Lanternfield Web Server 1.0.desktop"))
                  .find("Exec=\"" + home + "/Apps/LanternfieldWebServerV1.0\"\n"),
              std::string::npos);
}

// A program whose file was replaced or deleted while it runs is still read whole through its
// own link, where the link's text would name a file that no longer exists.
TEST_F(InstallerTest, CopyReadsARunningProgramWhoseFileIsGone) {
    // A real executable is needed so the child can run it and /proc exposes a link to it.
    const std::string program = sandbox_.Path("downloads/sleeper");
    fs::copy_file("/bin/sleep", program);
    const std::string original = test::ReadWholeFile(program);
    const pid_t child = ::fork();
    // Only the child runs this: it execs the copy to sleep for 30 seconds, and _exit(127) runs
    // only if exec fails, without running exit handlers.
    if (child == 0) {
        ::execl(program.c_str(), "sleeper", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string link = "/proc/" + std::to_string(child) + "/exe";
    std::error_code unreadable;
    // Polls up to 200 times at 10 ms, about two seconds, until the exe link names the program;
    // errors go to unreadable instead of throwing, so polls made before the exec simply retry.
    for (int i = 0; i < 200 && fs::read_symlink(link, unreadable) != fs::path(program); ++i) {
        ::usleep(10000);  // until the child runs the program
    }
    fs::remove(program);
    // From here the copy can succeed only by reading through the link.
    running_ = link;
    InstallOutcome outcome = Run(DefaultInstallFolder());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child is killed and reaped before this ASSERT, because a failing ASSERT returns early
    // and would leave it running.
    ASSERT_TRUE(outcome.copied);
    EXPECT_EQ(test::ReadWholeFile(outcome.targetPath), original);
}

TEST(DesktopEntryTest, ExecQuotesReservedCharacters) {
    // Two layers show in each case: Exec quoting puts a backslash before a quote, backquote,
    // dollar sign or backslash, and the file's string escaping then doubles every backslash. A
    // quote in the path therefore comes out as two backslashes and the quote, and a backslash as
    // four; % doubles for field codes, and a newline becomes backslash n.
    const std::pair<std::string, std::string> cases[] = {
        {"/a b/prog", "\"/a b/prog\""},
        {"/q\"d/p", "\"/q\\\\\"d/p\""},
        {"/$HOME/`x`", "\"/\\\\$HOME/\\\\`x\\\\`\""},
        {"/100%/p", "\"/100%%/p\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/new\nline", "\"/new\\nline\""},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ExecArgument(path), expected);
    }
}

// Wayland docks match a window to its launcher by this name: the entry that started the copy.
TEST(DesktopEntryTest, FileIdNamesTheEntryThatStartsTheCopy) {
    EXPECT_EQ(DesktopFileId(true), "lanternfield");  // the package's lanternfield.desktop
    EXPECT_EQ(DesktopFileId(false), "Lanternfield Web Server 1.0");
    // Ties the id to the entry file the installer writes, so the two names cannot drift apart.
    EXPECT_EQ(DesktopFileId(false) + ".desktop", DesktopEntryFileName());
}

}  // namespace
}  // namespace lf
