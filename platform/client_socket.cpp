/*
 * Runs one bounded request over a nonblocking IPv4 socket. ExchangeOnce fixes a single deadline,
 * resolves the host on a detached thread, then connects, sends and receives in turn, each step
 * waiting through WaitFor against that same deadline. Every step returns 0 or an errno-style code,
 * and the first nonzero one skips the rest.
 */
#include "platform/client_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/bounded_call.h"
#include "platform/name_resolution.h"

namespace lf::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` until the deadline; the errno-style code of the failure, or 0.
int WaitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        // Recomputed each pass, so after a poll cut short by a signal or returning 0 the next wait
        // covers only what is left.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return kTimedOut;
        }
        pollfd entry{socket, events, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            // Any readiness counts, errors included; the next send, recv or SO_ERROR read reports
            // them.
            return 0;
        }
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
    }
}

int Connect(int socket, uint32_t address, uint16_t port, Clock::time_point deadline) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
        return 0;
    }
    if (errno != EINPROGRESS) {
        return errno;
    }
    // The socket is nonblocking, so connect reports EINPROGRESS; writability marks the end of the
    // attempt and SO_ERROR holds its result, 0 on success.
    if (int waited = WaitFor(socket, POLLOUT, deadline); waited != 0) {
        return waited;
    }
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

int Send(int socket, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
        ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<size_t>(sent));
        } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return errno;
        } else if (int waited = WaitFor(socket, POLLOUT, deadline); waited != 0) {
            return waited;
        }
    }
    return 0;
}

int Receive(int socket, std::string& answer, size_t enough, size_t limit,
            Clock::time_point deadline) {
    char buffer[4096];
    while (answer.size() < enough && answer.size() < limit) {
        // Never asks for more than the limit leaves, so the answer never grows past it.
        size_t room = std::min(sizeof buffer, limit - answer.size());
        ssize_t got = ::recv(socket, buffer, room, 0);
        if (got > 0) {
            answer.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            // The peer closing is success: what arrived so far is the answer.
            return 0;
        } else if (errno != EAGAIN && errno != EINTR) {
            return errno;
        } else if (int waited = WaitFor(socket, POLLIN, deadline); waited != 0) {
            return waited;
        }
    }
    return 0;
}

}  // namespace

Exchange ExchangeOnce(const std::string& host, uint16_t port, std::string_view request,
                      size_t enough, size_t limit, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    Exchange exchange;
    // The resolver cannot be interrupted; its answer counts only within the exchange's time.
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The outer optional is empty when the resolver did not return in time, the inner one when it
    // found no address; host is captured by copy so the detached thread keeps its own.
    std::optional<std::optional<uint32_t>> lookedUp =
        CallWithin<std::optional<uint32_t>>([host] { return LookUpAddress(host); }, remaining);
    if (!lookedUp) {
        exchange.error = kTimedOut;
        return exchange;
    }
    std::optional<uint32_t> address = *lookedUp;
    if (!address) {
        exchange.error = kResolveFailed;
        return exchange;
    }
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        exchange.error = errno;
        return exchange;
    }
    exchange.error = Connect(socket, *address, port, deadline);
    if (exchange.error == 0) {
        exchange.error = Send(socket, request, deadline);
    }
    if (exchange.error == 0) {
        exchange.error = Receive(socket, exchange.answer, enough, limit, deadline);
    }
    ::close(socket);
    return exchange;
}

}  // namespace lf::platform
