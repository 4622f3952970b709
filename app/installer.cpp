/*
 * Installs the running executable into a folder the user types. The folder is first made absolute
 * and created. The executable is copied through a temporary file and a rename, unless it already
 * is the target. Only after a successful copy does Install write the icon, the desktop entries,
 * the registry values and the settings for the new path. InstallOutcome reports a refused folder,
 * the copy result and a refused all-users entry.
 */
#include "app/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/desktop_entry.h"
#include "app/endpoints.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "platform/paths.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

// Gives the program name, a space, the version, and a trailing slash.
std::string FolderName() {
    return std::string(kProgramName) + " " + std::string(kVersionText) + "/";
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// The inner scope closes the stream before the mode is set. A failed write returns before chmod
// runs.
bool WriteFile(const std::string& path, std::string_view contents, mode_t mode) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file.write(contents.data(), static_cast<std::streamsize>(contents.size()))) {
            return false;
        }
    }
    return ::chmod(path.c_str(), mode) == 0;
}

// Copies until read returns 0 and resumes partial writes; a write returning 0 or less counts as
// failure.
bool CopyBytes(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::write(to, buffer + written, static_cast<size_t>(got - written));
            if (put <= 0) {
                return false;
            }
            written += put;
        }
    }
}

// The folder an entry goes to: the all-users one when asked for and writable.
std::string EntryFolder(const std::string& user, const std::string& allUsers, bool forAll,
                        bool& refused) {
    if (!forAll) {
        return user;
    }
    if (platform::MayWriteInto(allUsers)) {
        return allUsers;
    }
    // refused is only ever set here, never cleared; the file then goes to the user's own folder
    // instead.
    refused = true;
    return user;
}

void WriteEntry(const std::string& folder, const std::string& entry, mode_t mode) {
    // An empty folder means there is no such desktop folder, so nothing is written. The result of
    // the write is not reported back.
    if (!folder.empty()) {
        platform::CreateFolderChain(WithTrailingSlash(folder));
        WriteFile(folder + "/" + DesktopEntryFileName(), entry, mode);
    }
}

void WriteRegistryValues(platform::RegistryStore& registry, const std::string& target) {
    registry.WriteValue(kInstallationKey, InstalledPathValueName(), target);
    registry.WriteValue(kInstallationKey, VersionValueName(), kVersionText);
    const std::string key = UninstallKey();
    registry.WriteValue(key, "DisplayName",
                        std::string(kProgramName) + " " + std::string(kVersionText));
    // The uninstall command runs the installed file with the argument UnInstall.
    registry.WriteValue(key, "UninstallString", target + " UnInstall");
    registry.WriteValue(key, "DisplayIcon", target);
    registry.WriteValue(key, "Inno Setup: App Path", target);
    registry.WriteValue(key, "Publisher", kMakerName);
    registry.WriteValue(key, "HelpLink", HomePageUrl());
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Compares device and inode, so another path to the same file still counts as the same. If
    // either stat fails, the result is false.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string UninstallKey() {
    return "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
           std::string(kProgramName) + " " + std::string(kVersionText);
}

std::string DefaultInstallFolder() {
    return WithTrailingSlash(platform::DataHome()) + FolderName();
}

std::string FallbackInstallFolder() {
    return WithTrailingSlash(platform::HomeFolder()) + ".local/share/" + FolderName();
}

std::vector<std::string> InstalledCopyArguments() {
    return {"NoInstall", "CalledFromInstaller"};
}

bool CopyExecutable(const std::string& source, const std::string& target) {
    // The rename replaces a read-only or running target as well; its mode is not touched, so a
    // link standing at the target never passes a change on to the file it names.
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    // For "/opt/x/app", folder is "/opt/x/", so the rename stays in the target's folder. A target
    // without '/' gives npos+1 = 0, which puts the temporary file in the current folder.
    std::string temporary = folder + ".copy-XXXXXX";
    int to = ::mkstemp(temporary.data());
    if (to < 0) {
        return false;
    }
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    bool copied = from >= 0 && CopyBytes(from, to) && ::fchmod(to, 0755) == 0;
    if (from >= 0) {
        ::close(from);
    }
    // close always runs, and its failure also counts as a failed copy.
    copied = ::close(to) == 0 && copied;
    // Any failure removes the temporary file, which leaves an existing target as it was.
    if (!copied || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> InstallFolderFromText(const std::string& typed) {
    // With home "/home/a", "~/apps" becomes "/home/a/apps", and "~" becomes "/home/a/". Other
    // relative text, "~user" and empty text all give nullopt.
    if (typed == "~" || typed.rfind("~/", 0) == 0) {
        const std::string home = platform::HomeFolder();
        if (home.empty() || home[0] != '/') {
            return std::nullopt;
        }
        return WithTrailingSlash(home) + typed.substr(std::min<size_t>(typed.size(), 2));
    }
    if (typed.empty() || typed[0] != '/') {
        return std::nullopt;
    }
    return typed;
}

InstallOutcome Install(const InstallChoices& choices, const InstallSources& sources,
                       platform::RegistryStore& registry, const platform::DesktopFolders& folders) {
    InstallOutcome outcome;
    const std::optional<std::string> absolute = InstallFolderFromText(choices.folder);
    if (!absolute) {
        outcome.folderRefused = true;
        return outcome;
    }
    const std::string folder = WithTrailingSlash(*absolute);
    // A folder that cannot be created shows up later as copied being false.
    platform::CreateFolderChain(folder);
    outcome.targetPath = folder + std::string(kInstalledFileName);
    outcome.copied = SameFile(sources.runningExecutable, outcome.targetPath) ||
                     CopyExecutable(sources.runningExecutable, outcome.targetPath);
    if (!outcome.copied) {
        return outcome;
    }
    const std::string iconPath = folder + std::string(kInstalledIconName);
    // iconPath goes into the entry even when no icon bytes are given.
    if (!sources.iconPng.empty()) {
        WriteFile(iconPath, sources.iconPng, 0644);
    }
    const std::string entry = DesktopEntryText(outcome.targetPath, iconPath);
    if (choices.desktopEntry) {
        // Only the user's own desktop: other users' desktops are theirs. Desktops trust a
        // launcher on the desktop only when it is executable.
        WriteEntry(folders.userDesktop, entry, 0755);
    }
    if (choices.startMenuEntry) {
        WriteEntry(EntryFolder(folders.userApplications, folders.allUsersApplications,
                               choices.allUsers, outcome.allUsersRefused),
                   entry, 0644);
    }
    // These values are written whatever happened to the entries.
    WriteRegistryValues(registry, outcome.targetPath);
    if (sources.settings != nullptr) {
        SaveSettings(*sources.settings, platform::SettingsFileFor(outcome.targetPath));
    }
    return outcome;
}

}  // namespace lf
