#include "app/uninstaller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/installer.h"
#include "app/startup.h"
#include "platform/paths.h"
#include "support/install_sandbox.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

int RunScript(const std::string& path) {
    std::string command = "/bin/sh " + ShellQuote(path) + " >/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Answers the re-install question with Cancel and remembers it.
class QuestionShell : public StartupShell {
public:
    std::string question;
    void ShowInformation(std::string_view) override {}
    Answer AskYesNoCancel(std::string_view text) override {
        question = text;
        return Answer::Cancel;
    }
    bool ShowAgreement() override { return false; }
    void RunInstaller() override {}
    void RunUninstaller() override {}
    bool LaunchInstalledCopy(const std::string&) override { return false; }
};

TEST(UninstallerTest, ShellQuotingKeepsEveryCharacterLiteral) {
    const std::string names[] = {"plain",     "with space", "it's", "$HOME", "`id`",
                                 "new\nline", "a\\b",       "-rf",  "*",     "'; rm -rf / '"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string command = "printf %s " + ShellQuote(name);
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string echoed;
        char buffer[256];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
            echoed.append(buffer, got);
        }
        ::pclose(pipe);
        EXPECT_EQ(echoed, name);
    }
}

TEST(UninstallerTest, ScriptRemovesExactlyTheInstalledFilesAndTheEmptyFolder) {
    test::InstallSandbox sandbox;
    platform::RegistryStore registry(sandbox.Path("home/config/Lanternfield/registry"));
    const std::string running = sandbox.root.WriteFile("downloads/lanternfield", "program");
    // A folder name with blanks, a quote and what sh would otherwise expand.
    const std::string folder = sandbox.Path("home/data/Lantern's $HOME `x` field");
    SettingsRecord settings;
    ASSERT_TRUE(Install({folder, true, true, false}, {running, "PNG", &settings}, registry,
                        platform::CurrentDesktopFolders())
                    .copied);
    sandbox.root.WriteFile("home/data/Lantern's $HOME `x` field/CurrentFilterProfile.LFFP", "p");
    // Neighbours that must survive: a look-alike folder and a file beside the installed folder.
    const std::string neighbour =
        sandbox.root.WriteFile("home/data/Lantern/LanternfieldWebServerV1.0", "n");
    const std::string beside = sandbox.root.WriteFile("home/data/LanternfieldWebServerV1.0", "b");

    RemoveInstallationEntries(registry, platform::CurrentDesktopFolders());
    EXPECT_FALSE(test::Exists(sandbox.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
    EXPECT_FALSE(
        test::Exists(sandbox.Path("home/data/applications/Lanternfield Web Server 1.0.desktop")));
    EXPECT_FALSE(registry.ReadValue(UninstallKey(), "UninstallString").has_value());
    EXPECT_EQ(registry.ReadValue(kInstallationKey, InstalledPathValueName()),
              folder + "/LanternfieldWebServerV1.0");

    std::optional<std::string> script = WriteUninstallScript(
        folder, test::EndedProcess(), UiLanguage::English, platform::TemporaryFolder());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->rfind(sandbox.Path("tmp/Lanternfield Web Server1.0-"), 0), 0u) << *script;
    struct stat info {};
    ASSERT_EQ(::stat(script->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_EQ(RunScript(*script), 0);
    EXPECT_FALSE(test::Exists(folder));
    EXPECT_FALSE(test::Exists(*script));
    EXPECT_TRUE(test::Exists(neighbour));
    EXPECT_TRUE(test::Exists(beside));
    EXPECT_TRUE(test::Exists(running));
    EXPECT_TRUE(fs::is_empty(sandbox.Path("tmp")));

    // Another copy run later still finds the installed path and offers to re-install.
    QuestionShell shell;
    StartupSettings startup;
    DecideStartup("", startup, registry, running, shell);
    EXPECT_EQ(shell.question, "Would you like to re-install Lanternfield Web Server 1.0?");
}

// Started from another copy, the uninstaller works on the copy the store records.
TEST(UninstallerTest, InstalledFolderComesFromTheStore) {
    test::InstallSandbox sandbox;
    platform::RegistryStore registry;
    EXPECT_EQ(InstalledFolder(registry, "/home/u/Downloads"), "/home/u/Downloads");
    registry.WriteValue(
        kInstallationKey, InstalledPathValueName(),
        "/home/u/.local/share/Lanternfield Web Server 1.0/LanternfieldWebServerV1.0");
    EXPECT_EQ(InstalledFolder(registry, "/home/u/Downloads"),
              "/home/u/.local/share/Lanternfield Web Server 1.0");
    registry.WriteValue(kInstallationKey, InstalledPathValueName(), "relative/file");
    EXPECT_EQ(InstalledFolder(registry, "/home/u/Downloads"), "/home/u/Downloads");
}

TEST(UninstallerTest, FolderHoldingOtherFilesStays) {
    test::InstallSandbox sandbox;
    const std::string folder = sandbox.root.MakeFolder("app dir");
    sandbox.root.WriteFile("app dir/LanternfieldWebServerV1.0", "x");
    sandbox.root.WriteFile("app dir/LanternfieldWebServerV1.0.LFS", "s");
    const std::string mine = sandbox.root.WriteFile("app dir/my notes.txt", "keep");
    std::optional<std::string> script = WriteUninstallScript(
        folder, test::EndedProcess(), UiLanguage::German, platform::TemporaryFolder());
    ASSERT_TRUE(script);
    EXPECT_NE(test::ReadWholeFile(*script).find("Die UnInstallation ist komplett"),
              std::string::npos);
    EXPECT_EQ(RunScript(*script), 0);
    EXPECT_TRUE(test::Exists(mine));
    EXPECT_FALSE(test::Exists(folder + "/LanternfieldWebServerV1.0"));
    EXPECT_FALSE(test::Exists(folder + "/LanternfieldWebServerV1.0.LFS"));
}

TEST(UninstallerTest, UnwritableTemporaryFolderGivesNoScript) {
    EXPECT_FALSE(WriteUninstallScript("/x", 1, UiLanguage::English, "/no/such/folder"));
}

}  // namespace
}  // namespace lf
