#pragma once
// IPv4 TCP sockets: the little the listener and the workers need, each socket owned by one
// object that closes it exactly once.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lf::platform {

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

// An open socket; closed when the owner goes. Move-only.
class Socket {
public:
    Socket() = default;
    explicit Socket(SocketHandle handle) : handle_(handle) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : handle_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const { return handle_ != kNoSocket; }
    // The handle, for the calls below and for other threads that only shut it down.
    SocketHandle Handle() const { return handle_; }
    void Close();

private:
    SocketHandle Release();

    SocketHandle handle_ = kNoSocket;
};

enum class ListenFailure { None, Create, Bind, Listen };

struct ListeningSocket {
    Socket socket;
    ListenFailure failure = ListenFailure::None;
    uint16_t port = 0;  // the port actually bound (useful when 0 asked for any free port)
    int error = 0;      // errno of the failed step
};

// Parses dotted IPv4 text the way inet_addr does; returns the address in host byte order.
std::optional<uint32_t> ParseDottedIPv4(std::string_view text);
// "%u.%u.%u.%u", first octet first, from a host-order address.
std::string FormatDottedIPv4(uint32_t address);

// Creates, binds (SO_REUSEADDR) and listens; interface address 0 binds every interface. The
// socket does not block: threads wait for clients with an EventPoll and then take them.
ListeningSocket OpenListeningSocket(uint32_t interfaceAddress, uint16_t port, int backlog);

struct AcceptedClient {
    Socket socket;
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
};

enum class AcceptResult { Accepted, NoneWaiting, OutOfResources, Failed };

// accept4's contract, called by whichever thread takes clients; tests put failures in its place.
using AcceptCall =
    std::function<int(SocketHandle listener, sockaddr* peer, socklen_t* length, int flags)>;

// Takes a waiting client from a listening socket opened by OpenListeningSocket: NoneWaiting
// when no client waits, OutOfResources when descriptors or memory ran out (the client stays in
// the backlog), Failed when the socket was shut down or failed. Errors of a single pending
// connection are passed over. The client's socket does not block either. An empty accept
// calls accept4.
AcceptResult AcceptClient(SocketHandle listener, AcceptedClient& client, const AcceptCall& accept);

// What ReceiveSome, SendSome and SendFileSome answer when the call would have to wait.
inline constexpr long kWouldWait = -2;

// One receive; returns the count, 0 when the peer closed, kWouldWait, or -1 on error.
long ReceiveSome(SocketHandle socket, char* buffer, size_t capacity);
// One send; returns the count, kWouldWait, or -1 on error. moreFollows holds the bytes back
// briefly so that what comes next shares their packet.
long SendSome(SocketHandle socket, const char* data, size_t length, bool moreFollows = false);
// Sends up to count bytes of the open file from offset, which advances; returns the count, 0
// when the file has no more bytes, kWouldWait, or -1 on error.
long SendFileSome(SocketHandle socket, int file, uint64_t& offset, size_t count);

// True when the connection has failed, was reset, or is shut down both ways (by its peer or
// by us): nothing sent on it can arrive any more. A peer that only closed its sending side may
// still read. Does not wait.
bool ConnectionGone(SocketHandle socket);
// Also true when the peer has closed its sending side (a FIN, seen as soon as it arrives): for a
// request already read whole, that is a client that has left, except the rare one that
// half-closes and still reads. Does not wait.
bool PeerStoppedSending(SocketHandle socket);

struct LocalEndpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
};
// The address and port a connection came in on.
std::optional<LocalEndpoint> LocalEndpointOf(SocketHandle socket);

// Wakes a thread blocked on the socket without releasing the handle (the owner closes it).
void ShutdownSocket(SocketHandle socket);
// Ends our sending only: the peer reads to the end of what was sent, and may still send. The
// holder of the connection only (a transport says its last words first).
void ShutdownSending(SocketHandle socket);

}  // namespace lf::platform
