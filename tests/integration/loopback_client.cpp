/*
 * Gives tests a raw TCP client on the loopback interface. ConnectLoopback opens a connected
 * socket, after an optional hook has acted on it. Exchange sends a request whole and then gathers
 * the reply through ReadUntilClosed. FromAddress builds a hook that binds the source to another
 * 127.x address. Replies come back as the raw bytes, with no HTTP parsing.
 */
#include "integration/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lf::test {

int ConnectLoopback(uint16_t port, const std::function<void(int)>& beforeConnect) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The hook runs after the socket exists and before connect, so a bind it makes sets the source
    // address of the handshake.
    if (beforeConnect) {
        beforeConnect(fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadUntilClosed(int socket, int timeoutMs) {
    std::string received;
    // One deadline covers the whole read, so many small arrivals cannot stretch it past timeoutMs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        pollfd wait{socket, POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        // Zero means the server closed; a negative count also ends the read, and what arrived so
        // far is kept.
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    return received;
}

std::function<void(int)> FromAddress(uint32_t loopbackAddress) {
    return [loopbackAddress](int fd) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(loopbackAddress);
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    };
}

std::string Exchange(uint16_t port, std::string_view request, int timeoutMs,
                     const std::function<void(int)>& beforeConnect) {
    int fd = ConnectLoopback(port, beforeConnect);
    if (fd < 0) {
        return "(connect failed)";
    }
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL stops a peer that closed early from raising SIGPIPE. A failed send only
        // stops the sending, and the reply is still read, because a server may answer before it
        // has taken the whole request.
        ssize_t count = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            break;
        }
        sent += static_cast<size_t>(count);
    }
    std::string response = ReadUntilClosed(fd, timeoutMs);
    ::close(fd);
    return response;
}

}  // namespace lf::test
