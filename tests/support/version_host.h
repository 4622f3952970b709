#pragma once
// A stand-in for the maker's version host on a loopback port: it takes one connection, reads
// the request and sends a fixed answer (or nothing), and points the version check at itself
// through LF_VERSION_HOST and LF_VERSION_PORT while it lives.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace lf::test {

class VersionHost {
public:
    // Closed: a port that nobody listens on. Silent: accepts and reads, but never answers
    // until it is destroyed.
    enum class Mode { Answer, Closed, Silent };
    explicit VersionHost(Mode mode) : mode_(mode) { Listen(mode != Mode::Closed); }
    // Answers the first request with `answer`.
    explicit VersionHost(std::string answer) : answer_(std::move(answer)) { Listen(true); }

    VersionHost(const VersionHost&) = delete;
    VersionHost& operator=(const VersionHost&) = delete;
    ~VersionHost() {
        Finish();
        ::unsetenv("LF_VERSION_HOST");
        ::unsetenv("LF_VERSION_PORT");
    }

    // The request as it arrived, once the exchange is over.
    const std::string& Request() {
        Finish();
        return request_;
    }

private:
    void Listen(bool serve) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        ::setenv("LF_VERSION_HOST", "127.0.0.1", 1);
        ::setenv("LF_VERSION_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
        if (!serve) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        ::listen(listener_, 1);
        ::pipe(stop_);
        thread_ = std::thread([this] { Serve(); });
    }

    // Waits for the listener or the client, or the stop pipe; false when stopped or after 10 s.
    bool Wait(int socket) {
        pollfd entries[2] = {{socket, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return ::poll(entries, 2, 10000) > 0 && (entries[0].revents & (POLLIN | POLLHUP)) != 0;
    }

    void Serve() {
        if (!Wait(listener_)) {
            return;
        }
        int client = ::accept(listener_, nullptr, nullptr);
        char buffer[4096];
        while (request_.find("\r\n\r\n") == std::string::npos && Wait(client)) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            request_.append(buffer, static_cast<size_t>(got));
        }
        if (mode_ == Mode::Silent) {
            Wait(stop_[0]);
        } else {
            ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        }
        ::close(client);
    }

    void Finish() {
        if (thread_.joinable()) {
            if (mode_ == Mode::Silent) {
                ::write(stop_[1], "x", 1);
            }
            thread_.join();
            ::close(stop_[0]);
            ::close(stop_[1]);
        }
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

    Mode mode_ = Mode::Answer;
    std::string answer_;
    std::string request_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace lf::test
