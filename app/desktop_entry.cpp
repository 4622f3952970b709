/*
 * Builds the desktop entry the installer writes: its file name, the id that docks match a window
 * by, and its text. Exec lines pass through two layers of escaping. ExecArgument first quotes the
 * path by the Exec rules, then hands the result to DesktopStringValue. A backslash in the path
 * therefore ends up as four backslashes in the file.
 */
#include "app/desktop_entry.h"

namespace lf {

std::string DesktopEntryFileName() {
    return std::string(kProgramName) + " " + std::string(kVersionText) + ".desktop";
}

std::string DesktopFileId(bool installedByPackage) {
    if (installedByPackage) {
        return "lanternfield";
    }
    std::string name = DesktopEntryFileName();
    // Strips the eight characters of ".desktop", which DesktopEntryFileName always ends with, so
    // the subtraction cannot underflow.
    return name.substr(0, name.size() - std::string_view(".desktop").size());
}

std::string DesktopStringValue(std::string_view text) {
    std::string value;
    for (char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\r':
                value += "\\r";
                break;
            case '\t':
                value += "\\t";
                break;
            default:
                // Every other byte passes through unchanged, including the bytes of multi-byte
                // UTF-8 sequences.
                value += c;
        }
    }
    return value;
}

std::string ExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // Inside double quotes these four characters take a backslash. For example, a path a$b
        // becomes "a\$b" before DesktopStringValue doubles that backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        // A lone percent would read as a field code.
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    quoted += '"';
    return DesktopStringValue(quoted);
}

std::string DesktopEntryText(std::string_view executablePath, std::string_view iconPath) {
    const std::string name = std::string(kProgramName) + " " + std::string(kVersionText);
    const std::string exec = ExecArgument(executablePath);
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + name + "\n";
    text += "Comment=" + std::string(kProgramName) + "\n";
    // The same quoted path serves both Exec lines. The Uninstall action appends its word after the
    // closing quote, as a separate argument.
    text += "Exec=" + exec + "\n";
    text += "Icon=" + DesktopStringValue(iconPath) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Network;\n";
    text += "StartupWMClass=" + std::string(kWindowClass) + "\n";
    text += "Actions=Uninstall;\n";
    text += "\n[Desktop Action Uninstall]\n";
    text += "Name=Uninstall\n";
    text += "Name[de]=Deinstallieren\n";
    text += "Exec=" + exec + " UnInstall\n";
    return text;
}

}  // namespace lf
