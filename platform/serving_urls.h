#pragma once
// The addresses a person types (or scans) to reach the server from another machine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf::platform {

enum class UrlScheme { Http, Https };

// One "http://a.b.c.d:PORT/" per IPv4 address of this machine that a server bound to
// `interfaceAddress` ("" or "0.0.0.0": every interface) answers on, loopback addresses last.
// ":80" is left out. A specific interface gives just that address. Any thread.
// With UrlScheme::Https: "https://", and ":443" left out instead.
std::vector<std::string> ServingUrls(std::string_view interfaceAddress, uint16_t port,
                                     UrlScheme scheme = UrlScheme::Http);
// The same over a given list of the machine's addresses (dotted, in the system's order).
std::vector<std::string> ServingUrls(std::string_view interfaceAddress, uint16_t port,
                                     const std::vector<std::string>& machineAddresses,
                                     UrlScheme scheme = UrlScheme::Http);

}  // namespace lf::platform
