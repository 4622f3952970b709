#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace lf::platform {
namespace {

// How long accept rests after running out of descriptors or memory, as nginx does.
constexpr std::chrono::milliseconds kOutOfResourcesPause{100};

bool IsOutOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// accept honours the receive timeout of a blocking listening socket.
bool SetAcceptWait(SocketHandle listener, std::chrono::milliseconds wait) {
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(wait.count() / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
    return ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.Release();
    }
    return *this;
}

void Socket::Close() {
    if (handle_ != kNoSocket) {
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
    std::string copy(text);
    in_addr parsed{};
    if (inet_aton(copy.c_str(), &parsed) == 0) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

std::string FormatDottedIPv4(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

ListeningSocket OpenListeningSocket(uint32_t interfaceAddress, uint16_t port, int backlog,
                                    std::chrono::milliseconds acceptWait) {
    ListeningSocket result;
    // Without an accept wait, not blocking: a thread takes the next waiting client only.
    const int blocking = acceptWait.count() > 0 ? 0 : SOCK_NONBLOCK;
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | blocking, IPPROTO_TCP));
    if (!socket.IsOpen()) {
        result.failure = ListenFailure::Create;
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
        return result;
    }
    if (::listen(socket.Handle(), backlog) != 0) {
        result.failure = ListenFailure::Listen;
        return result;
    }
    if (acceptWait.count() > 0) {
        SetAcceptWait(socket.Handle(), acceptWait);
    }
    socklen_t length = sizeof address;
    ::getsockname(socket.Handle(), reinterpret_cast<sockaddr*>(&address), &length);
    result.socket = std::move(socket);
    result.port = ntohs(address.sin_port);
    return result;
}

AcceptResult AcceptClient(SocketHandle listener, AcceptedClient& client) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd >= 0) {
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // A client's socket inherits the listener's receive timeout, which is the accept
            // wait; its reads are timed by the request watchdog alone.
            timeval none{};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
            client = AcceptedClient{Socket(fd), ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
            return AcceptResult::Accepted;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return AcceptResult::NoneWaiting;
        }
        if (IsOutOfResources(errno)) {
            // Clients wait in the backlog until descriptors or memory come back.
            std::this_thread::sleep_for(kOutOfResourcesPause);
            continue;
        }
        // A client that gave up before we took it is no reason to stop listening.
        if (errno != EINTR && errno != ECONNABORTED && errno != EPROTO) {
            return AcceptResult::Failed;
        }
    }
}

long ReceiveSome(SocketHandle socket, char* buffer, size_t capacity) {
    for (;;) {
        ssize_t count = ::recv(socket, buffer, capacity, 0);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

bool SendAll(SocketHandle socket, const char* data, size_t length) {
    while (length > 0) {
        ssize_t count = ::send(socket, data, length, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += count;
        length -= static_cast<size_t>(count);
    }
    return true;
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(socket, SHUT_RDWR);
}

}  // namespace lf::platform
