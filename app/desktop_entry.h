#pragma once
// The freedesktop desktop entry that stands for a shortcut to the installed program.

#include <string>
#include <string_view>

#include "platform/program_identity.h"

namespace lf {

// The class of the desktop program's windows (its application name, which the toolkit gives
// every window), named by the entry so that docks show the running window under its launcher.
inline constexpr std::string_view kWindowClass = kProgramName;

// "Lanternfield Web Server 1.0.desktop": the same name in every folder that holds one.
std::string DesktopEntryFileName();

// The name of the entry that started this copy, without ".desktop": the package's
// "lanternfield", or the one the installer writes. Wayland docks find the window's icon and
// launcher by it.
std::string DesktopFileId(bool installedByPackage);

// A whole entry starting `executablePath` with no arguments, shown with the icon file, with an
// Uninstall action that starts it with "UnInstall".
std::string DesktopEntryText(std::string_view executablePath, std::string_view iconPath);

// One argument of an Exec line: double-quoted, with the characters the Exec rules reserve
// escaped; then the whole escaped once more as a desktop-entry string value.
std::string ExecArgument(std::string_view argument);
// A desktop-entry string value: backslash, line breaks and tabs as escape sequences.
std::string DesktopStringValue(std::string_view text);

}  // namespace lf
