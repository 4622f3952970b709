#pragma once
// A TLS client for tests, driven by hand over a loopback socket, so that a test decides how
// its bytes are cut into sends.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace lf::test {

struct TlsExchangeOptions {
    size_t bytesPerSend = std::numeric_limits<size_t>::max();
    std::chrono::milliseconds pauseBetweenSends{0};  // lets each send arrive on its own
    std::chrono::milliseconds pauseBetweenReads{0};  // a reader slower than the sender
    size_t bytesPerRead = 65536;
    std::chrono::milliseconds timeout{10000};
    std::function<void(int)> beforeConnect{};  // see ConnectLoopback
};

struct TlsExchangeResult {
    bool handshakeDone = false;
    std::string protocol;  // "TLSv1.3", ...
    std::string response;  // decrypted, until the server closed
};

// Connects to 127.0.0.1:port, trusting exactly `certificatePem` for "localhost", sends the
// request once the handshake is done and reads the answer.
TlsExchangeResult TlsExchange(uint16_t port, const std::string& certificatePem,
                              std::string_view request, const TlsExchangeOptions& options = {});

// Runs a shell command, returns its standard output; exitCode gets its status.
std::string RunCommand(const std::string& command, int& exitCode);

}  // namespace lf::test
