#pragma once
// IPv4 TCP sockets: the little the listener and the workers need.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lf::platform {

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

enum class ListenFailure { None, Create, Bind, Listen };

struct ListeningSocket {
    SocketHandle socket = kNoSocket;
    ListenFailure failure = ListenFailure::None;
    uint16_t port = 0;  // the port actually bound (useful when 0 asked for any free port)
};

// Parses dotted IPv4 text the way inet_addr does; returns the address in host byte order.
std::optional<uint32_t> ParseDottedIPv4(std::string_view text);
// "%u.%u.%u.%u", first octet first, from a host-order address.
std::string FormatDottedIPv4(uint32_t address);

// Creates, binds (SO_REUSEADDR) and listens. An empty interface text binds every interface.
ListeningSocket OpenListeningSocket(uint32_t interfaceAddress, uint16_t port, int backlog);

struct AcceptedClient {
    SocketHandle socket = kNoSocket;
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
};

enum class AcceptResult { Accepted, NoneWaiting, Failed };

// Takes a waiting client from a listening socket opened by OpenListeningSocket (which does not
// block): NoneWaiting when no client waits, Failed when the socket was shut down or failed.
// Out of descriptors or memory, it pauses briefly and tries again until they come back.
AcceptResult AcceptClient(SocketHandle listener, AcceptedClient& client);

// Blocks until a client waits on the listening socket; false when it was shut down or failed.
bool WaitForClient(SocketHandle listener);

// One receive; returns the count, 0 when the peer closed, -1 on error.
long ReceiveSome(SocketHandle socket, char* buffer, size_t capacity);
// Sends every byte unless the connection fails; returns false on failure.
bool SendAll(SocketHandle socket, const char* data, size_t length);
inline bool SendAll(SocketHandle socket, std::string_view data) {
    return SendAll(socket, data.data(), data.size());
}

// Wakes a thread blocked on the socket without releasing the handle (the owner closes it).
void ShutdownSocket(SocketHandle socket);
void CloseSocket(SocketHandle socket);

}  // namespace lf::platform
