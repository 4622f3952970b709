#pragma once
// The TLS settings every encrypted connection of one identity shares: TLS 1.2 and 1.3 only,
// the library's secure defaults, no renegotiation, no compression, no early data.

#include <memory>

#include "tls/tls_identity.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace lf::tls {

class ServerContext {
public:
    // Nothing when the identity's chain or key cannot be used (not PEM, key not matching).
    static std::shared_ptr<ServerContext> Make(const TlsIdentity& identity);
    ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    SSL_CTX* Handle() const { return context_; }

private:
    explicit ServerContext(SSL_CTX* context) : context_(context) {}
    SSL_CTX* context_;
};

// The context of an identity, made the first time it is asked for and kept while the identity
// lives, so that a new identity published while serving is used from the next connection on.
// Nothing when the identity cannot be served. Any thread.
std::shared_ptr<ServerContext> ServerContextFor(const std::shared_ptr<const TlsIdentity>& identity);

}  // namespace lf::tls
