#pragma once
// A path a client names may use backslashes and "C:" drive forms; the machine has one drive, "C:",
// which is the file-system root. NativePath turns such a path into a native one.

#include <optional>
#include <string>
#include <string_view>

namespace lf::platform {

// True when a path begins with a drive: its second character is a colon ("C:", "d:/x").
bool StartsWithDrive(std::string_view enginePath);

// Every backslash turned into "/": the one place an engine path's separators are cleaned.
std::string WithSlashes(std::string_view enginePath);

// "C:\a\b" -> "/a/b", "\a\b" -> "/a/b", "a\b" -> "a/b" (relative to the current folder),
// "C:" -> "/". A drive other than C: does not exist: nothing.
std::optional<std::string> NativePath(std::string_view enginePath);
// NativePath of a path WithSlashes has already cleaned.
std::optional<std::string> NativeOfSlashedPath(std::string_view slashedPath);

// Full path of the running executable ("/opt/lf/lanternfield").
std::string ExecutablePath();
// Folder of the running executable, without a trailing slash.
std::string ExecutableFolder();

// The settings file that belongs to an executable: "exe" extension replaced by "LFS", or
// ".LFS" appended when the name has no ".exe".
std::string SettingsFileFor(std::string_view executablePath);

// Whether the executable was installed by the package or `cmake --install`: it sits in a "bin"
// folder whose "../share/metainfo" holds our metainfo file.
bool InstalledByPackage(std::string_view executablePath);

// The folder that holds a program's settings file and current filter profile: the executable's
// own, or $XDG_CONFIG_HOME/Lanternfield for a program installed by the package or kept in a folder
// the user cannot write; whoever writes there creates it. Empty when the executable's path is
// unknown.
std::string SettingsFolderFor(std::string_view executablePath);

// Whether the path names a folder (links followed).
bool IsFolder(const std::string& path);

// The login name; empty when it cannot be read.
std::string LoginName();
// The user's desktop folder (XDG), without a trailing slash; empty when there is none.
std::string DesktopFolder();
// $XDG_CONFIG_HOME or ~/.config; $XDG_DATA_HOME or ~/.local/share.
std::string ConfigHome();
std::string DataHome();
// $HOME, or the account's home folder; empty when there is none.
std::string HomeFolder();
// The running executable's own link: readable even after its file was replaced or deleted.
inline constexpr std::string_view kRunningExecutable = "/proc/self/exe";

}  // namespace lf::platform
