#include "tls/tls_session.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lf::tls {
namespace {

// The first byte of every TLS record that opens a handshake.
constexpr unsigned char kHandshakeRecord = 0x16;
// A file step read into memory for the library: four of its records.
constexpr size_t kFileStep = 64 * 1024;

}  // namespace

TlsSession::TlsSession(std::shared_ptr<ServerContext> context) : context_(std::move(context)) {}

TlsSession::~TlsSession() {
    if (ssl_ != nullptr) {
        EndSending(SSL_get_fd(ssl_));
        SSL_free(ssl_);
    }
}

long TlsSession::Decide(platform::SocketHandle socket) {
    unsigned char first = 0;
    const long peeked = platform::PeekByte(socket, first);
    if (peeked < 1) {
        return peeked;
    }
    if (first != kHandshakeRecord) {
        scheme_ = Scheme::Clear;
        return 1;
    }
    scheme_ = Scheme::Encrypted;
    ssl_ = context_ ? SSL_new(context_->Handle()) : nullptr;
    if (ssl_ == nullptr || SSL_set_fd(ssl_, socket) != 1) {
        failed_ = true;
        return 1;
    }
    SSL_set_accept_state(ssl_);
    return 1;
}

long TlsSession::Failure(int result) {
    const int error = SSL_get_error(ssl_, result);
    ERR_clear_error();  // the queue is the thread's: the next connection's calls start clean
    switch (error) {
        case SSL_ERROR_WANT_READ:
            return platform::kWouldWait;
        case SSL_ERROR_WANT_WRITE:
            waitsForRoom_ = true;
            return platform::kWouldWait;
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        default:
            failed_ = true;
            return -1;
    }
}

long TlsSession::Receive(platform::SocketHandle socket, char* buffer, size_t capacity) {
    waitsForRoom_ = false;
    if (scheme_ == Scheme::Undecided) {
        if (const long decided = Decide(socket); decided != 1) {
            return decided;  // nothing yet, closed, or failed
        }
    }
    if (scheme_ == Scheme::Clear) {
        return platform::ReceivePlain(socket, buffer, capacity);
    }
    if (failed_) {
        return 0;
    }
    size_t count = 0;
    ERR_clear_error();
    if (SSL_read_ex(ssl_, buffer, capacity, &count) == 1) {
        return static_cast<long>(count);
    }
    const long failure = Failure(0);
    // A handshake that fails (a protocol we do not speak, bytes that are no TLS) ends a
    // connection that never made a request, as if its client had closed it.
    return failure == -1 && !SSL_is_init_finished(ssl_) ? 0 : failure;
}

long TlsSession::Send(platform::SocketHandle socket, const char* data, size_t length,
                      bool moreFollows) {
    waitsForRoom_ = false;
    if (scheme_ == Scheme::Clear) {
        return platform::SendPlain(socket, data, length, moreFollows);
    }
    if (scheme_ != Scheme::Encrypted || failed_) {
        return -1;
    }
    if (length == 0) {
        return 0;
    }
    size_t count = 0;
    ERR_clear_error();
    if (SSL_write_ex(ssl_, data, length, &count) == 1) {
        return static_cast<long>(count);
    }
    return Failure(0);
}

long TlsSession::SendFile(platform::SocketHandle, int file, uint64_t& offset, size_t count) {
    waitsForRoom_ = false;
    // A connection in clear gets a redirect, never a file.
    if (scheme_ != Scheme::Encrypted || failed_) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    if (KernelSends() && buffered_ == 0) {
        ERR_clear_error();
        const ossl_ssize_t sent = SSL_sendfile(ssl_, file, static_cast<off_t>(offset), count, 0);
        if (sent >= 0) {
            offset += static_cast<uint64_t>(sent);
            return static_cast<long>(sent);
        }
        return Failure(-1);
    }
    return SendFileThroughBuffer(file, offset, count);
}

long TlsSession::SendFileThroughBuffer(int file, uint64_t& offset, size_t count) {
    if (!fileBuffer_) {
        fileBuffer_ = std::make_unique<char[]>(kFileStep);
    }
    // After a step that could not finish, the library takes the same bytes again.
    if (buffered_ == 0 || offset < bufferedFrom_ || offset >= bufferedFrom_ + buffered_) {
        const size_t want = std::min(count, kFileStep);
        ssize_t got;
        do {
            got = ::pread(file, fileBuffer_.get(), want, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            buffered_ = 0;
            return got == 0 ? 0 : -1;
        }
        bufferedFrom_ = offset;
        buffered_ = static_cast<size_t>(got);
    }
    const auto start = static_cast<size_t>(offset - bufferedFrom_);
    const size_t available = std::min(buffered_ - start, count);
    size_t total = 0;
    while (total < available) {
        size_t written = 0;
        ERR_clear_error();
        if (SSL_write_ex(ssl_, fileBuffer_.get() + start + total, available - total, &written) ==
            1) {
            total += written;
            continue;
        }
        const long failure = Failure(0);
        if (total == 0) {
            return failure;
        }
        break;  // what went out counts; the failure shows on the next step
    }
    offset += total;
    if (offset >= bufferedFrom_ + buffered_) {
        buffered_ = 0;
    }
    return static_cast<long>(total);
}

void TlsSession::EndSending(platform::SocketHandle) {
    if (scheme_ != Scheme::Encrypted || ssl_ == nullptr || failed_ || saidGoodbye_ ||
        !SSL_is_init_finished(ssl_)) {
        return;
    }
    saidGoodbye_ = true;
    // One attempt: a client that does not take it has what it needs already.
    ERR_clear_error();
    SSL_shutdown(ssl_);
    ERR_clear_error();
}

bool TlsSession::HoldsInput() const {
    return scheme_ == Scheme::Encrypted && ssl_ != nullptr && !failed_ && SSL_has_pending(ssl_);
}

bool TlsSession::KernelSends() const {
    return ssl_ != nullptr && BIO_get_ktls_send(SSL_get_wbio(ssl_));
}

bool StartSession(platform::SocketHandle socket,
                  const std::shared_ptr<const TlsIdentity>& identity) {
    return platform::AttachTransport(socket,
                                     std::make_unique<TlsSession>(ServerContextFor(identity)));
}

std::optional<Scheme> SchemeOf(platform::SocketHandle socket) {
    const auto* session = dynamic_cast<const TlsSession*>(platform::TransportOf(socket));
    if (session == nullptr) {
        return std::nullopt;
    }
    return session->Kind();
}

}  // namespace lf::tls
