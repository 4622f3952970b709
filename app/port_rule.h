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

// The most digits a port text has; the window's field takes no more.
inline constexpr int kPortDigits = 5;

// The number a port text names: decimal digits only, 0 to 65535, the 16 bits the settings file
// keeps; anything else (a sign, blanks, a number too large for a port) names none.
std::optional<uint16_t> PortNumber(std::string_view text);

// Whether a user may ask to listen on the port: any but 0, which would let the system pick a
// port nobody is told of.
bool IsUserPort(uint16_t port);

// A port the user asks to listen on: a PortNumber that IsUserPort.
std::optional<uint16_t> ParsePort(std::string_view text);

// The port of a fresh settings record: 80 where this user may listen on it, else 8080.
inline constexpr uint16_t kDefaultPort = 80;
inline constexpr uint16_t kUnprivilegedDefaultPort = 8080;
uint16_t FirstStartPort(const platform::PortPrivileges& privileges);

}  // namespace lf
