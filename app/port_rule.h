#pragma once
// The one rule for a port the user types, in the window's port field or after --port, and the
// port a first start offers.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/port_privileges.h"

namespace lf {

// What both programs say the rule is.
inline constexpr std::string_view kPortRange = "a number from 1 to 65535";

// Decimal digits only, 1 to 65535; anything else (0, which would let the system pick a port
// nobody is told of, a sign, blanks, a number too large for a port) is no port.
std::optional<uint16_t> ParsePort(std::string_view text);

// The port of a fresh settings record: 80 where this user may listen on it, else 8080.
inline constexpr uint16_t kUnprivilegedDefaultPort = 8080;
uint16_t FirstStartPort(const platform::PortPrivileges& privileges);

}  // namespace lf
