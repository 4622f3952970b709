#pragma once
// The start-up decisions of the desktop program: the option words of the command line, the help
// and hint texts, and the choice between running, installing, uninstalling and handing over to
// an installed copy. The boxes and dialogs it needs are asked through StartupShell.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry_store.h"
#include "platform/ui_language.h"

namespace lf {

// The registry key and value names of an installation.
inline constexpr std::string_view kInstallationKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Lanternfield\\WebServer";
std::string InstalledPathValueName();  // "1.0EXENameAndPath"
std::string VersionValueName();        // "1.0"

struct CommandLineOptions {
    bool noInstall = false;
    bool uninstall = false;
    std::optional<UiLanguage> language;  // "deutsch" wins over "english"
    bool startMinimized = false;
    bool autoStart = false;
    bool calledFromInstaller = false;
    bool anyOptionGiven = false;
    bool help = false;          // "?" or "help": show the help box and end
    bool unrecognised = false;  // not empty, no help, no option word: show the hint and end
};

// The words are plain substrings of the lower-cased command line; a word inside a longer token
// counts. The command line is the arguments after the program name, joined by blanks.
CommandLineOptions ParseCommandLine(std::string_view commandLine);
std::string JoinArguments(int argc, const char* const* argv);

// Texts with Windows line ends, as the boxes show them.
std::string CommandLineHelpText(UiLanguage language);
std::string CommandLineHintText(UiLanguage language);

// What start-up needs from dialogs, the installer and the system. UI thread only.
class StartupShell {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~StartupShell() = default;
    // Information box titled with the program name, no owner.
    virtual void ShowInformation(std::string_view text) = 0;
    // Yes/No/Cancel box with the question icon, titled with the program name.
    virtual Answer AskYesNoCancel(std::string_view text) = 0;
    // The end-user agreement; true when accepted.
    virtual bool ShowAgreement() = 0;
    virtual void RunInstaller() = 0;
    virtual void RunUninstaller() = 0;
    // Starts the installed executable with " NoInstall"; false when it could not be started.
    virtual bool LaunchInstalledCopy(const std::string& executablePath) = 0;
};

// The two settings start-up reads and changes.
struct StartupSettings {
    UiLanguage language = UiLanguage::English;
    bool agreementAccepted = false;
    // Installed by the package (platform::InstalledByPackage): never offers to install itself.
    bool installedByPackage = false;
};

struct StartupDecision {
    bool runMainWindow = false;
    int exitCode = 0;  // when not running the main window
    CommandLineOptions options;
};

// Steps after the settings were loaded and before the main window: the command line, uninstall,
// the installation check, install. `settings` may change (language, agreement).
StartupDecision DecideStartup(std::string_view commandLine, StartupSettings& settings,
                              const platform::RegistryStore& registry,
                              std::string_view ownExecutablePath, StartupShell& shell);

}  // namespace lf
