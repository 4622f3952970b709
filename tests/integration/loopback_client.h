#pragma once
// A tiny HTTP client for tests: sends raw bytes to a loopback port and reads until close.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lf::test {

// Connects to 127.0.0.1:port; -1 on failure.
// beforeConnect, when given, sets options on the socket before the handshake.
int ConnectLoopback(uint16_t port, const std::function<void(int)>& beforeConnect = {});
// Sends the bytes, then reads everything until the server closes (at most timeoutMs).
std::string Exchange(uint16_t port, std::string_view request, int timeoutMs = 10000,
                     const std::function<void(int)>& beforeConnect = {});
// A beforeConnect that makes the connection come from another loopback address (host byte
// order, 127.0.0.0/8).
std::function<void(int)> FromAddress(uint32_t loopbackAddress);
// Reads what arrives until close or timeout.
std::string ReadUntilClosed(int socket, int timeoutMs);

}  // namespace lf::test
