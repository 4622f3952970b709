#pragma once
// One connection of a server that speaks HTTPS: its first byte decides whether the client
// speaks TLS (a handshake record) or plain HTTP, which gets nothing but a redirect. An
// encrypted connection's handshake runs within its first receives, on the thread's event
// poll like a request's bytes; its response goes out through the library, a file from a
// bounded buffer, or by the kernel where the kernel encrypts.

#include <memory>
#include <optional>

#include "platform/socket.h"
#include "platform/socket_transport.h"
#include "tls/server_context.h"

typedef struct ssl_st SSL;

namespace lf::tls {

// What a connection of an HTTPS server has turned out to be.
enum class Scheme {
    Undecided,  // no byte has come yet
    Encrypted,  // it began with a TLS handshake
    Clear,      // it began with anything else: plain HTTP, answered with a redirect only
};

class TlsSession : public platform::SocketTransport {
public:
    // context: empty when the identity cannot be served; a handshake then fails.
    explicit TlsSession(std::shared_ptr<ServerContext> context);
    ~TlsSession() override;
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    long Receive(platform::SocketHandle socket, char* buffer, size_t capacity) override;
    long Send(platform::SocketHandle socket, const char* data, size_t length,
              bool moreFollows) override;
    long SendFile(platform::SocketHandle socket, int file, uint64_t& offset, size_t count) override;
    void EndSending(platform::SocketHandle socket) override;
    bool WaitsForRoom() const override { return waitsForRoom_; }
    bool HoldsInput() const override;

    Scheme Kind() const { return scheme_; }
    // The kernel encrypts what is sent (files go out with sendfile).
    bool KernelSends() const;

private:
    // Looks at the first byte: 1 once the scheme is known, else what the look answered.
    long Decide(platform::SocketHandle socket);
    // An SSL call's failure as a socket call's result: kWouldWait, 0 for an end, or -1.
    long Failure(int result);
    long SendFileThroughBuffer(int file, uint64_t& offset, size_t count);

    std::shared_ptr<ServerContext> context_;
    SSL* ssl_ = nullptr;
    Scheme scheme_ = Scheme::Undecided;
    bool waitsForRoom_ = false;
    bool failed_ = false;  // the session broke: nothing more goes through it
    bool saidGoodbye_ = false;
    // File bytes read and not yet all taken by the library, which must be offered the same
    // bytes again after a step that could not finish.
    std::unique_ptr<char[]> fileBuffer_;
    uint64_t bufferedFrom_ = 0;
    size_t buffered_ = 0;
};

// Serves the connection on `socket` as an HTTPS server with the identity: attaches its
// session. False when it cannot be served so (the connection is then to be closed unanswered).
bool StartSession(platform::SocketHandle socket,
                  const std::shared_ptr<const TlsIdentity>& identity);
// The scheme of a connection StartSession served; nullopt for one of a plain server.
std::optional<Scheme> SchemeOf(platform::SocketHandle socket);

}  // namespace lf::tls
