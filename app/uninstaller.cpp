/*
 * Removes the program's traces from the system. RemoveInstallationEntries deletes the uninstall
 * registry key and the desktop entry files. WriteUninstallScript puts a shell script in a
 * temporary folder. That script waits for the running process, deletes the installed files and
 * folder, prints a framed message and finally deletes itself. InstalledFolder picks the folder the
 * script cleans, and ShellQuote wraps every path and message embedded in the script text.
 */
#include "app/uninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/app_texts.h"
#include "app/desktop_entry.h"
#include "app/installer.h"
#include "app/startup.h"
#include "filter/filter_profile.h"
#include "platform/paths.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

constexpr std::string_view kFrame =
    "#######################################################################";

// The text is quoted, so blanks, $ and quotes in it reach echo as literal characters.
std::string EchoLine(std::string_view text) {
    return "echo " + ShellQuote(text) + "\n";
}

std::string RemoveLine(const std::string& path) {
    // "--" ends rm's options, so a path starting with "-" is not read as one; "-f" keeps a missing
    // file from failing the line.
    return "rm -f -- " + ShellQuote(path) + "\n";
}

// write may accept fewer bytes than asked, so the loop resumes after what was written; a return of
// 0 or -1 stops with false.
bool WriteAll(int file, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t put = ::write(file, text.data() + written, text.size() - written);
        if (put <= 0) {
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

void RemoveInstallationEntries(platform::RegistryStore& registry,
                               const platform::DesktopFolders& folders) {
    registry.DeleteKey(UninstallKey());
    // The three folders are tried in turn; empty ones are skipped, and unlink failures are
    // ignored.
    for (const std::string* folder :
         {&folders.userDesktop, &folders.allUsersApplications, &folders.userApplications}) {
        if (!folder->empty()) {
            ::unlink((*folder + "/" + DesktopEntryFileName()).c_str());
        }
    }
}

std::string InstalledFolder(const platform::RegistryStore& registry, const std::string& ownFolder) {
    const std::optional<std::string> installed =
        registry.ReadValue(kInstallationKey, InstalledPathValueName());
    // Only an absolute recorded path is used; a missing, empty or relative one falls back to the
    // caller's folder.
    if (!installed || installed->empty() || (*installed)[0] != '/') {
        return ownFolder;
    }
    const size_t slash = installed->rfind('/');
    // The folder is everything before the last slash: "/app" gives "/", and "/opt/lf/run" gives
    // "/opt/lf".
    return slash == 0 ? std::string("/") : installed->substr(0, slash);
}

// Single quotes make the shell take everything literally. Each embedded quote becomes '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string UninstallScriptText(const UninstallScript& script) {
    const std::string program = std::string(kProgramName) + " " + std::string(kVersionText);
    // An empty folder stands for the root, so the removed paths become "/name" rather than a
    // relative "name".
    const std::string folder = script.folder.empty() ? std::string("/") : script.folder + "/";
    const std::string executable = folder + std::string(kInstalledFileName);
    std::string text = "#!/bin/sh\n";
    text.append(app_texts::kUninstallScriptComment.In(script.language)).append(program + "\n");
    // The program's file goes only once the program has ended (for at most half a minute).
    text += "n=0\nwhile kill -0 " + std::to_string(script.waitFor) +
            " 2>/dev/null && [ \"$n\" -lt 30 ]; do sleep 1; n=$((n + 1)); done\n";
    text += RemoveLine(executable);
    text += RemoveLine(platform::SettingsFileFor(executable));
    text += RemoveLine(folder + std::string(CurrentFilterProfileName(2)));
    text += RemoveLine(folder + std::string(kInstalledIconName));
    // cd / first leaves the folder; rmdir removes it only when empty, so files not listed above
    // keep it, and the error is discarded.
    text += "cd / && rmdir -- " + ShellQuote(script.folder) + " 2>/dev/null\n";
    text += EchoLine(kFrame);
    text += EchoLine(app_texts::kUninstallComplete.In(script.language));
    text += EchoLine(kFrame);
    // The script deletes its own file last.
    text += RemoveLine(script.scriptPath);
    return text;
}

std::optional<std::string> WriteUninstallScript(const std::string& installedFolder, pid_t waitFor,
                                                UiLanguage language,
                                                const std::string& temporaryFolder) {
    std::string path = temporaryFolder + "/" + std::string(kProgramName) +
                       std::string(kVersionText) + "-XXXXXX.sh";
    // mkstemps replaces the six X characters in place, keeps the 3-character ".sh" suffix, and
    // creates and opens a new file; path.data() is writable since C++17.
    int file = ::mkstemps(path.data(), 3);
    if (file < 0) {
        return std::nullopt;
    }
    const std::string text = UninstallScriptText({installedFolder, path, waitFor, language});
    // The script is made executable only after its whole text is written. On any failure,
    // including close, the partial file is unlinked and nullopt returned.
    bool written = WriteAll(file, text) && ::fchmod(file, 0700) == 0;
    if (::close(file) != 0 || !written) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

}  // namespace lf
