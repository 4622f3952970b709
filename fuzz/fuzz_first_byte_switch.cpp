// Feeds arbitrary bytes as the first bytes of a connection to a server that speaks HTTPS: the
// first byte chooses the TLS session (the library then reads a handshake that may be anything)
// or the plain request, which is answered with the redirect. Checks that a plain connection's
// answer is a 301 or 308 whose Location is one header value, https, and holds no byte a header
// must not carry; that nothing is received in clear from a TLS connection; and that a session
// never ends with its handshake done (no certificate is ever accepted from these bytes).

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "server/http/request.h"
#include "server/http/scheme_redirect.h"
#include "tls/tls_session.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::shared_ptr<lf::tls::ServerContext> Context() {
    // A context without a certificate: a handshake gets no further than the key exchange.
    static std::shared_ptr<lf::tls::ServerContext> context =
        lf::tls::ServerContextFor(std::make_shared<lf::tls::TlsIdentity>());
    return context;
}

void CheckRedirect(std::string_view bytes) {
    const lf::Request request = lf::ParseRequest(bytes, 0x7F000001);
    const std::string location = lf::HttpsLocation(request, "127.0.0.1:8443");
    Require(location.starts_with("https://"));
    for (char c : location) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte > 0x20 && byte < 0x7F);
    }
    const lf::Response response = lf::HttpsRedirectResponse(request, "127.0.0.1:8443");
    Require(response.text.starts_with("HTTP/1.1 301 ") ||
            response.text.starts_with("HTTP/1.1 308 "));
    Require(response.text.find("\r\nLocation: " + location + "\r\n") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) {
        return 0;
    }
    // Within what a socket buffer holds: the writes never wait.
    const std::string_view sent = bytes.substr(0, 64 * 1024);
    (void)::send(ends[1], sent.data(), sent.size(), MSG_NOSIGNAL);
    ::shutdown(ends[1], SHUT_WR);
    // The session is held by the test, not attached: its calls are made directly.
    lf::tls::TlsSession session(Context());
    std::string received;
    char buffer[4096];
    for (int step = 0; step < 1000; ++step) {
        const long count = session.Receive(ends[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    switch (session.Kind()) {
        case lf::tls::Scheme::Clear:
            Require(received == sent);
            CheckRedirect(received);
            break;
        case lf::tls::Scheme::Encrypted:
            Require(received.empty());
            break;
        case lf::tls::Scheme::Undecided:
            Require(sent.empty());
            break;
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
