/*
 * Maps the engine's drive-letter, backslash paths onto native ones and finds the user's folders:
 * HOME or the password entry, XDG_CONFIG_HOME and XDG_DATA_HOME with their home-relative defaults,
 * the desktop named in user-dirs.dirs, and the executable's own path from /proc/self/exe. Settings
 * go beside the executable when that folder is writable and not a package install, otherwise under
 * the config home.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <algorithm>
#include <vector>

#include "platform/program_identity.h"

namespace lf::platform {
namespace {

std::string Home() {
    // An empty HOME counts as unset, falling back to the password entry of the real user id.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    // Only an absolute value is used; a relative or empty one falls back to the folder under home,
    // and without a home to the empty string.
    if (const char* value = std::getenv(variable); value && *value == '/') {
        return value;
    }
    std::string home = Home();
    return home.empty() ? std::string() : home + "/" + fallbackUnderHome;
}

// Reads XDG_DESKTOP_DIR from user-dirs.dirs, where "$HOME" stands for the home folder.
std::string DesktopFromUserDirs() {
    std::ifstream file(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(file, line)) {
        // The prefix test runs first, so an empty line never reaches back(). A line
        // XDG_DESKTOP_DIR="$HOME/Desktop" yields the home folder followed by "/Desktop"; the first
        // matching line wins.
        if (line.rfind(key, 0) != 0 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            value = Home() + value.substr(5);
        }
        return value;
    }
    return {};
}

std::string FolderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    // "/usr/bin/lf" gives "/usr/bin", a bare "lf" gives ".", and "/lf" gives the empty string.
    return slash == std::string_view::npos ? std::string(".") : std::string(path.substr(0, slash));
}

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool StartsWithDrive(std::string_view enginePath) {
    return enginePath.size() >= 2 && enginePath[1] == ':';
}

std::string WithSlashes(std::string_view enginePath) {
    std::string path(enginePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::optional<std::string> NativePath(std::string_view enginePath) {
    return NativeOfSlashedPath(WithSlashes(enginePath));
}

std::optional<std::string> NativeOfSlashedPath(std::string_view slashedPath) {
    std::string path(slashedPath);
    if (StartsWithDrive(path)) {
        // Only drive C maps to the root: "C:/x" and "c:x" both become "/x", "C:" becomes "/",
        // while "D:/x" has no native path.
        if (path[0] != 'C' && path[0] != 'c') {
            return std::nullopt;
        }
        path.erase(0, 2);
        if (path.empty() || path[0] != '/') {
            path.insert(path.begin(), '/');
        }
    }
    return path;
}

std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating 0, so the returned length bounds the string; a failure gives
    // the empty string.
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

std::string ExecutableFolder() {
    return FolderOf(ExecutablePath());
}

std::string SettingsFileFor(std::string_view executablePath) {
    std::string path(executablePath);
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The extension counts only when the dot lies in the last path part and it is exactly ".exe"
    // or ".EXE": "/a/LF.exe" gives "/a/LF.LFS", while "/a.exe/lf" gives "/a.exe/lf.LFS".
    bool hasExe = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                  path.size() - dot == 4 &&
                  (path.compare(dot, 4, ".exe") == 0 || path.compare(dot, 4, ".EXE") == 0);
    if (hasExe) {
        return path.substr(0, dot + 1) + "LFS";
    }
    return path + ".LFS";
}

bool InstalledByPackage(std::string_view executablePath) {
    std::string folder = FolderOf(executablePath);
    // A package install is an executable in a folder ending in "/bin" whose sibling share/metainfo
    // folder holds the program's metainfo file.
    return folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0 &&
           ::access((folder + "/../share/metainfo/" + std::string(kMetainfoFileName)).c_str(),
                    F_OK) == 0;
}

std::string SettingsFolderFor(std::string_view executablePath) {
    // A bare name with no folder part yields no settings folder.
    if (executablePath.find('/') == std::string_view::npos) {
        return {};
    }
    std::string folder = FolderOf(executablePath);
    // The executable's folder serves only when it is writable and not a package install; otherwise
    // the program's folder under the config home, or nothing when that is unknown.
    if (!InstalledByPackage(executablePath) && ::access(folder.c_str(), W_OK) == 0) {
        return folder;
    }
    std::string config = ConfigHome();
    if (config.empty()) {
        return {};
    }
    return config + "/Lanternfield";
}

std::string LoginName() {
    // The password entry of the real user id is preferred; USER is used only when that entry or
    // its name is missing.
    if (passwd* entry = getpwuid(getuid()); entry && entry->pw_name) {
        return entry->pw_name;
    }
    if (const char* user = std::getenv("USER"); user) {
        return user;
    }
    return {};
}

std::string DesktopFolder() {
    std::string desktop = DesktopFromUserDirs();
    if (!desktop.empty() && IsFolder(desktop)) {
        return desktop;
    }
    std::string home = Home();
    if (!home.empty() && IsFolder(home + "/Desktop")) {
        return home + "/Desktop";
    }
    return {};
}

std::string ConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
std::string DataHome() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}
std::string HomeFolder() {
    return Home();
}

}  // namespace lf::platform
