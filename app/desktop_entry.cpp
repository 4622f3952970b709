#include "app/desktop_entry.h"

#include "platform/program_identity.h"

namespace lf {

std::string DesktopEntryFileName() {
    return std::string(kProgramName) + " " + std::string(kVersionText) + ".desktop";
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
                value += c;
        }
    }
    return value;
}

std::string ExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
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
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           name +
           "\n"
           "Comment=" +
           std::string(kProgramName) +
           "\n"
           "Exec=" +
           ExecArgument(executablePath) +
           "\n"
           "Icon=" +
           DesktopStringValue(iconPath) +
           "\n"
           "Terminal=false\n"
           "Categories=Network;\n";
}

}  // namespace lf
