#include "app/port_rule.h"

namespace lf {

std::optional<uint16_t> PortNumber(std::string_view text) {
    if (text.empty() || text.size() > size_t{kPortDigits}) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(digit - '0');
    }
    if (value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

bool IsUserPort(uint16_t port) {
    return port != 0;
}

std::optional<uint16_t> ParsePort(std::string_view text) {
    const std::optional<uint16_t> port = PortNumber(text);
    return port && IsUserPort(*port) ? port : std::nullopt;
}

uint16_t FirstStartPort(const platform::PortPrivileges& privileges) {
    return platform::MayListenOn(kDefaultPort, privileges) ? kDefaultPort
                                                           : kUnprivilegedDefaultPort;
}

}  // namespace lf
