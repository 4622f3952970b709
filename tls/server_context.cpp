#include "tls/server_context.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <utility>
#include <vector>

namespace lf::tls {
namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPointer = std::unique_ptr<BIO, BioFree>;

BioPointer ReadFrom(const std::string& pem) {
    return BioPointer(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

// The leaf, then every further certificate of the chain as an intermediate.
bool UseChain(SSL_CTX* context, const std::string& chainPem) {
    BioPointer bio = ReadFrom(chainPem);
    if (!bio) {
        return false;
    }
    X509* leaf = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (leaf == nullptr) {
        return false;
    }
    const bool used = SSL_CTX_use_certificate(context, leaf) == 1;
    X509_free(leaf);
    if (!used) {
        return false;
    }
    while (X509* further = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (SSL_CTX_add0_chain_cert(context, further) != 1) {
            X509_free(further);
            return false;
        }
    }
    ERR_clear_error();  // the end of the chain reads as an error
    return true;
}

bool UseKey(SSL_CTX* context, const std::string& keyPem) {
    BioPointer bio = ReadFrom(keyPem);
    if (!bio) {
        return false;
    }
    // No passphrase callback: a key that asks for one is refused, never waited on.
    static pem_password_cb* const kNoPassphrase = [](char*, int, int, void*) { return 0; };
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, kNoPassphrase, nullptr);
    if (key == nullptr) {
        return false;
    }
    const bool used = SSL_CTX_use_PrivateKey(context, key) == 1;
    EVP_PKEY_free(key);
    return used && SSL_CTX_check_private_key(context) == 1;
}

}  // namespace

std::shared_ptr<ServerContext> ServerContext::Make(const TlsIdentity& identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        return nullptr;
    }
    std::shared_ptr<ServerContext> made(new ServerContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // A client that leaves without saying so has left; its request was never complete.
    uint64_t options =
        SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_IGNORE_UNEXPECTED_EOF;
#ifdef SSL_OP_ENABLE_KTLS
    options |= SSL_OP_ENABLE_KTLS;  // used only where the kernel offers it
#endif
    SSL_CTX_set_options(context, options);
    SSL_CTX_set_max_early_data(context, 0);
    SSL_CTX_set_recv_max_early_data(context, 0);
    // A response is sent in steps as the socket takes it, from buffers that move between
    // steps; an idle connection gives its buffers back.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                  SSL_MODE_RELEASE_BUFFERS);
    if (!UseChain(context, identity.certificateChainPem) ||
        !UseKey(context, identity.privateKeyPem)) {
        ERR_clear_error();
        return nullptr;
    }
    return made;
}

ServerContext::~ServerContext() {
    SSL_CTX_free(context_);
}

std::shared_ptr<ServerContext> ServerContextFor(
    const std::shared_ptr<const TlsIdentity>& identity) {
    if (!identity) {
        return nullptr;
    }
    struct Entry {
        std::weak_ptr<const TlsIdentity> identity;
        std::shared_ptr<ServerContext> context;  // empty: the identity cannot be served
    };
    static std::mutex mutex;
    static std::vector<Entry> entries;
    std::lock_guard lock(mutex);
    std::erase_if(entries, [](const Entry& entry) { return entry.identity.expired(); });
    for (const Entry& entry : entries) {
        if (entry.identity.lock() == identity) {
            return entry.context;
        }
    }
    std::shared_ptr<ServerContext> context = ServerContext::Make(*identity);
    entries.push_back({identity, context});
    return context;
}

}  // namespace lf::tls
