#pragma once
// What installing does: the program folder, the copy of the running executable, the desktop
// entries, the registry values and the settings file beside the copy. UI thread (or a test);
// the dialog around it lives in ui/.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_record.h"
#include "platform/desktop_folders.h"
#include "platform/registry_store.h"

namespace lf {

inline constexpr std::string_view kInstalledFileName = "LanternfieldWebServerV1.0";
// The icon the desktop entries show, beside the installed copy.
inline constexpr std::string_view kInstalledIconName = "LanternfieldWebServerV1.0.png";

// The uninstall entry's key in the registry store.
std::string UninstallKey();

// "$XDG_DATA_HOME/Lanternfield Web Server 1.0/", and the fixed folder offered after a failed
// copy: the same under ~/.local/share, whatever XDG_DATA_HOME says.
std::string DefaultInstallFolder();
std::string FallbackInstallFolder();

// The arguments the installer starts the installed copy with (" NoInstall CalledFromInstaller").
std::vector<std::string> InstalledCopyArguments();

// The folder as typed, made absolute: "~" and "~/..." lie in the home folder. Nothing for a
// relative folder, which would land wherever the program happened to be started from.
std::optional<std::string> InstallFolderFromText(const std::string& typed);

struct InstallChoices {
    std::string folder;  // as typed; a slash is appended when missing
    bool startMenuEntry = true;
    bool desktopEntry = true;
    bool allUsers = false;
};

struct InstallSources {
    std::string runningExecutable;
    std::string iconPng;  // written beside the copy for the desktop entries
    const SettingsRecord* settings = nullptr;
};

struct InstallOutcome {
    bool copied =
        false;  // the copy is in place (or was the running file); nothing else is done otherwise
    std::string targetPath;
    bool allUsersRefused = false;  // entries for all users went to the current user's folders
    bool folderRefused = false;    // the folder was relative: nothing was done
};

InstallOutcome Install(const InstallChoices& choices, const InstallSources& sources,
                       platform::RegistryStore& registry, const platform::DesktopFolders& folders);

// Copies the file through a temporary file in the target's folder and a rename, so a running or
// read-only target is replaced whole and a failure leaves the old target as it was.
bool CopyExecutable(const std::string& source, const std::string& target);

}  // namespace lf
