/*
 * Checks typed port text in two steps: first a 16-bit number, then a port a user may ask for. Also
 * picks a first start's port from the user's privileges.
 */
#include "app/port_rule.h"

#include "platform/ascii.h"

namespace lf {

std::optional<uint16_t> PortNumber(std::string_view text) {
    // The length check comes before the value: "000080" has six digits and is refused, although
    // its value is 80.
    if (text.size() > size_t{kPortDigits}) {
        return std::nullopt;
    }
    const std::optional<uint64_t> value = ReadDecimal(text);
    // "65536" passes the length check but is above the 16-bit range.
    if (!value || *value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(*value);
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
