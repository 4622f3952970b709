/*
 * Works out which ports this process may listen on. CurrentPortPrivileges reads /proc/self/status
 * and the unprivileged-port sysctl file, ParsePortPrivileges turns both texts into a
 * PortPrivileges, and MayListenOn checks a port against it. A file that cannot be read arrives as
 * empty text, which parses to the stricter defaults.
 */
#include "platform/port_privileges.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lf::platform {
namespace {

// Bit number of CAP_NET_BIND_SERVICE within the hexadecimal capability mask of the CapEff line.
constexpr int kCapNetBindService = 10;
constexpr uint32_t kClassicPortStart = 1024;

// A missing or unreadable file gives an empty string, not an error.
std::string ReadWholeFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of a "Name:\tvalue" line of /proc/self/status.
std::string_view StatusValue(std::string_view status, std::string_view name) {
    // Walks the text one line at a time; the last line may lack its newline, in which case npos
    // takes the rest of the text.
    for (size_t at = 0; at < status.size();) {
        size_t end = status.find('\n', at);
        std::string_view line = status.substr(at, end == std::string_view::npos ? end : end - at);
        // The name must be followed at once by a colon, so "CapEff" never matches a longer name
        // that merely starts with it.
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':') {
            line.remove_prefix(name.size() + 1);
            while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) {
                line.remove_prefix(1);
            }
            return line;
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

PortPrivileges ParsePortPrivileges(std::string_view processStatus, std::string_view portStart) {
    PortPrivileges privileges;
    const std::string capabilities(StatusValue(processStatus, "CapEff"));
    char* end = nullptr;
    // Example: "0000000000000400" has bit 10 set, so bindService is true; an empty value or one
    // with non-hex characters left over gives false.
    const unsigned long long mask = std::strtoull(capabilities.c_str(), &end, 16);
    privileges.bindService =
        !capabilities.empty() && *end == '\0' && ((mask >> kCapNetBindService) & 1) != 0;

    const std::string start(portStart);
    const unsigned long value = std::strtoul(start.c_str(), &end, 10);
    // The sysctl file ends with a newline, so a newline may end the number; any other leftover
    // text, or an empty file, falls back to 1024.
    const bool number = !start.empty() && (*end == '\0' || *end == '\n') && value <= 65536;
    privileges.unprivilegedPortStart = number ? static_cast<uint32_t>(value) : kClassicPortStart;
    return privileges;
}

PortPrivileges CurrentPortPrivileges() {
    return ParsePortPrivileges(ReadWholeFile("/proc/self/status"),
                               ReadWholeFile("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
}

bool MayListenOn(uint16_t port, const PortPrivileges& privileges) {
    return privileges.bindService || port >= privileges.unprivilegedPortStart;
}

}  // namespace lf::platform
