/*
 * Wraps IPv4 TCP sockets for the server: opening a listener, accepting clients, and sending and
 * receiving. The Some calls go through the transport attached to a handle when there is one, and
 * otherwise through the Plain calls. The Plain calls retry after signals and map "would block" to
 * kWouldWait. Closing a Socket detaches its transport first.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ascii.h"
#include "platform/process_limits.h"
#include "platform/socket_transport.h"

namespace lf::platform {
namespace {

bool IsOutOfResources(int error) {
    // These errors come back as OutOfResources rather than Failed.
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// A client that gave up before we took it, the network errors Linux passes on from a pending
// connection, or a firewall rule refusing that one connection (EPERM): no reason to stop
// listening.
bool IsTransient(int error) {
    switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPERM:
        case ETIMEDOUT:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // The self-move check keeps Close from shutting the very handle that is about to be taken
        // over.
        Close();
        handle_ = other.Release();
    }
    return *this;
}

void Socket::Close() {
    if (handle_ != kNoSocket) {
        // The transport is detached before close. Once the descriptor is closed, its number may be
        // handed to a new one, which must not find this one's transport.
        DetachTransport(handle_);
        ::close(handle_);
        handle_ = kNoSocket;
    }
}

SocketHandle Socket::Release() {
    SocketHandle handle = handle_;
    handle_ = kNoSocket;
    return handle;
}

std::optional<uint32_t> ParseDottedIPv4(std::string_view text) {
    // The copy gives inet_aton a NUL-terminated string. inet_aton also accepts short and hex forms
    // such as "10.1", and the result is returned in host order.
    std::string copy(text);
    in_addr parsed{};
    if (inet_aton(copy.c_str(), &parsed) == 0) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

std::string FormatDottedIPv4(uint32_t address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        AppendDecimal(text, (address >> shift) & 0xFF);
        if (shift > 0) {
            text.push_back('.');
        }
    }
    return text;
}

ListeningSocket OpenListeningSocket(uint32_t interfaceAddress, uint16_t port, int backlog) {
    ListeningSocket result;
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
    if (!socket.IsOpen()) {
        result.failure = ListenFailure::Create;
        result.error = errno;
        return result;
    }
    int on = 1;
    ::setsockopt(socket.Handle(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(interfaceAddress);
    if (::bind(socket.Handle(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        result.failure = ListenFailure::Bind;
        result.error = errno;
        return result;
    }
    if (::listen(socket.Handle(), backlog) != 0) {
        result.failure = ListenFailure::Listen;
        result.error = errno;
        return result;
    }
    socklen_t length = sizeof address;
    ::getsockname(socket.Handle(), reinterpret_cast<sockaddr*>(&address), &length);
    result.socket = std::move(socket);
    result.port = ntohs(address.sin_port);
    return result;
}

AcceptResult AcceptClient(SocketHandle listener, AcceptedClient& client, const AcceptCall& accept) {
    // Transient errors loop back to take the next waiting connection instead of returning.
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        auto* address = reinterpret_cast<sockaddr*>(&peer);
        constexpr int kFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;
        // When an accept call is supplied, it stands in for accept4 with the same arguments and
        // flags.
        int fd = accept ? accept(listener, address, &length, kFlags)
                        : ::accept4(listener, address, &length, kFlags);
        if (fd >= 0) {
            // No TCP_NODELAY: a response's last bytes go out with the close that follows them.
            client = AcceptedClient{Socket(fd), ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
            return AcceptResult::Accepted;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return AcceptResult::NoneWaiting;
        }
        if (IsOutOfResources(errno)) {
            if (errno == EMFILE || errno == ENFILE) {
                DescriptorLimitChanged();  // the limit may have been lowered meanwhile
            }
            // ENOBUFS and ENOMEM also give OutOfResources, but they leave the descriptor limit as
            // last read.
            return AcceptResult::OutOfResources;
        }
        if (!IsTransient(errno)) {
            return AcceptResult::Failed;
        }
    }
}

namespace {

// Runs one socket call again after a signal; maps "would block" to kWouldWait and any other
// failure to -1.
template <typename Call>
long Retrying(Call call) {
    for (;;) {
        // Each retry runs the whole call again, so the call must be safe to repeat after EINTR.
        ssize_t count = call();
        if (count >= 0) {
            return count;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return kWouldWait;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

}  // namespace

long ReceivePlain(SocketHandle socket, char* buffer, size_t capacity) {
    return Retrying([&] { return ::recv(socket, buffer, capacity, 0); });
}

long SendPlain(SocketHandle socket, const char* data, size_t length, bool moreFollows) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE.
    // MSG_MORE tells the kernel to hold back a small write for the data that follows.
    const int flags = MSG_NOSIGNAL | (moreFollows ? MSG_MORE : 0);
    return Retrying([&] { return ::send(socket, data, length, flags); });
}

long SendFilePlain(SocketHandle socket, int file, uint64_t& offset, size_t count) {
    return Retrying([&] {
        // The position starts from offset on every attempt, and offset moves only when sendfile
        // succeeds, so a retried call sends from the same place.
        auto position = static_cast<off_t>(offset);
        ssize_t sent = ::sendfile(socket, file, &position, count);
        if (sent >= 0) {
            offset = static_cast<uint64_t>(position);
        }
        return sent;
    });
}

long PeekByte(SocketHandle socket, unsigned char& byte) {
    // MSG_PEEK leaves the byte queued for the next receive; a result of 0 means the peer closed
    // its side.
    return Retrying([&] { return ::recv(socket, &byte, 1, MSG_PEEK); });
}

long ReceiveSome(SocketHandle socket, char* buffer, size_t capacity) {
    if (SocketTransport* transport = TransportOf(socket)) {
        return transport->Receive(socket, buffer, capacity);
    }
    return ReceivePlain(socket, buffer, capacity);
}

long SendSome(SocketHandle socket, const char* data, size_t length, bool moreFollows) {
    if (SocketTransport* transport = TransportOf(socket)) {
        return transport->Send(socket, data, length, moreFollows);
    }
    return SendPlain(socket, data, length, moreFollows);
}

long SendFileSome(SocketHandle socket, int file, uint64_t& offset, size_t count) {
    if (SocketTransport* transport = TransportOf(socket)) {
        return transport->SendFile(socket, file, offset, count);
    }
    return SendFilePlain(socket, file, offset, count);
}

bool ConnectionGone(SocketHandle socket) {
    // Errors and hang-ups are reported whatever is asked for.
    pollfd state{socket, 0, 0};
    // A zero timeout makes this check return at once, without waiting.
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

bool PeerStoppedSending(SocketHandle socket) {
    // POLLRDHUP reports that the peer has shut down its sending half, while the connection may
    // still accept data.
    pollfd state{socket, POLLRDHUP, 0};
    return ::poll(&state, 1, 0) > 0 &&
           (state.revents & (POLLRDHUP | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

std::optional<LocalEndpoint> LocalEndpointOf(SocketHandle socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        // Any address other than IPv4 gives nothing.
        return std::nullopt;
    }
    return LocalEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(socket, SHUT_RDWR);
}

void ShutdownSending(SocketHandle socket) {
    if (SocketTransport* transport = TransportOf(socket)) {
        // The transport ends its own stream first, since nothing can be sent once the write half
        // is shut.
        transport->EndSending(socket);
    }
    ::shutdown(socket, SHUT_WR);
}

}  // namespace lf::platform
