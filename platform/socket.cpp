#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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

}  // namespace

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

ListeningSocket OpenListeningSocket(uint32_t interfaceAddress, uint16_t port, int backlog) {
    ListeningSocket result;
    // Not blocking: workers take the next waiting client without ever waiting for one.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) {
        result.failure = ListenFailure::Create;
        return result;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(interfaceAddress);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        result.failure = ListenFailure::Bind;
        return result;
    }
    if (::listen(fd, backlog) != 0) {
        ::close(fd);
        result.failure = ListenFailure::Listen;
        return result;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    result.socket = fd;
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
            client = AcceptedClient{fd, ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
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

bool WaitForClient(SocketHandle listener) {
    pollfd wait{listener, POLLIN, 0};
    while (::poll(&wait, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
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

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) {
        ::close(socket);
    }
}

}  // namespace lf::platform
