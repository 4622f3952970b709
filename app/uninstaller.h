#pragma once
// What uninstalling does: the uninstall entry and the desktop entries go at once; the installed
// files go through a shell script that runs once the program has ended.

#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_folders.h"
#include "platform/registry_store.h"
#include "platform/ui_language.h"

namespace lf {

// The folder of the installed copy as the registry store records it, so that uninstalling from
// another copy removes the installed one; `ownFolder` when nothing is recorded.
std::string InstalledFolder(const platform::RegistryStore& registry, const std::string& ownFolder);

// Deletes the uninstall key and the desktop entry from all three folders (missing ones are
// fine). The key with the installed path stays, so another copy later offers to re-install.
void RemoveInstallationEntries(platform::RegistryStore& registry,
                               const platform::DesktopFolders& folders);

// The text as one word for sh: single-quoted, each quote as '\''. Nothing inside is expanded.
std::string ShellQuote(std::string_view text);

struct UninstallScript {
    std::string folder;      // the installed copy's folder, without a trailing slash
    std::string scriptPath;  // the script removes itself last
    pid_t waitFor = 0;       // the program, which must have ended before its file goes
    UiLanguage language = UiLanguage::English;
};

// Removes the installed executable, its settings file, the current filter profile and the icon
// from the folder, then the folder if it is empty, then the script itself.
std::string UninstallScriptText(const UninstallScript& script);

// Writes the script under a fresh name in the temporary folder ("Lanternfield Web
// Server1.0-XXXXXX.sh"), readable only by the user. Its path, or nothing when it cannot be written.
std::optional<std::string> WriteUninstallScript(const std::string& installedFolder, pid_t waitFor,
                                                UiLanguage language,
                                                const std::string& temporaryFolder);

}  // namespace lf
