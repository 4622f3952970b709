#pragma once
// Name-to-address and address-to-name look-ups through the system resolver (IPv4 only).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lf::platform {

// The first IPv4 address of a host name, in host byte order.
std::optional<uint32_t> LookUpAddress(const std::string& hostName);
// The official name of an address (host byte order); nothing when it has no reverse entry.
std::optional<std::string> LookUpName(uint32_t address);
// The machine's own host name.
std::string LocalHostName();
// Every IPv4 address of this machine's interfaces, dotted, in the order the system lists them.
std::vector<std::string> LocalIPv4Addresses();

}  // namespace lf::platform
