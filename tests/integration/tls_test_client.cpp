/*
 * Runs a TLS client against a loopback server, with OpenSSL reading and writing memory BIOs so
 * that the test decides how encrypted bytes meet the socket. TlsExchange sets up the context and
 * session, then alternates SSL_do_handshake with Pump::Flush and Pump::Fill. Flush sends
 * everything OpenSSL has queued, in pieces of at most bytesPerSend. Fill waits for one recv and
 * feeds it to OpenSSL. The same pattern then sends the request and reads until the stream ends or
 * the deadline fixed when the Pump was built passes, while RunCommand separately captures a shell
 * command's output and exit status.
 */
#include "integration/tls_test_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "integration/loopback_client.h"

namespace lf::test {
namespace {

using Clock = std::chrono::steady_clock;

// The client's session over memory buffers, which this pump moves to and from the socket.
class Pump {
public:
    Pump(int socket, SSL* ssl, const TlsExchangeOptions& options)
        : socket_(socket), ssl_(ssl), options_(options), deadline_(Clock::now() + options.timeout) {
        in_ = BIO_new(BIO_s_mem());
        out_ = BIO_new(BIO_s_mem());
        // SSL_set_bio hands both BIOs to the session, so freeing ssl frees them; Pump never frees
        // them itself.
        SSL_set_bio(ssl_, in_, out_);
    }

    bool Flush() {
        char buffer[16384];
        while (BIO_ctrl_pending(out_) > 0) {
            // The chunk is the smaller of the stack buffer and bytesPerSend; the default maximum
            // size_t gives 16384-byte pieces.
            const int want = static_cast<int>(std::min(sizeof buffer, options_.bytesPerSend));
            const int got = BIO_read(out_, buffer, want);
            // send may take only part of a chunk, so the rest is sent again until the whole chunk
            // is out; MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
            for (int sent = 0; sent < got;) {
                const ssize_t count =
                    ::send(socket_, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
                if (count <= 0) {
                    return false;
                }
                sent += static_cast<int>(count);
            }
            // The pause follows each chunk: with bytesPerSend 100, a 250-byte flight goes out as
            // 100, 100 and 50 bytes, with a pause after each.
            if (options_.pauseBetweenSends.count() > 0) {
                std::this_thread::sleep_for(options_.pauseBetweenSends);
            }
        }
        return true;
    }

    // False at the end of the stream or the time.
    bool Fill() {
        // The time left is measured against one deadline for the whole exchange, so the handshake
        // and the reading share options.timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        pollfd wait{socket_, POLLIN, 0};
        // poll returning 0 means the deadline passed without data, and a negative value means it
        // failed; both end the exchange.
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        if (options_.pauseBetweenReads.count() > 0) {
            std::this_thread::sleep_for(options_.pauseBetweenReads);
        }
        char buffer[65536];
        const ssize_t count =
            ::recv(socket_, buffer, std::min(sizeof buffer, options_.bytesPerRead), 0);
        // A count of 0 is an orderly close by the server, which ends the reading.
        if (count <= 0) {
            return false;
        }
        BIO_write(in_, buffer, static_cast<int>(count));
        return true;
    }

private:
    int socket_;
    SSL* ssl_;
    // Held by reference, so the options must outlive the Pump; in TlsExchange both live in the
    // same frame.
    const TlsExchangeOptions& options_;
    Clock::time_point deadline_;
    BIO* in_;
    BIO* out_;
};

}  // namespace

TlsExchangeResult TlsExchange(uint16_t port, const std::string& certificatePem,
                              std::string_view request, const TlsExchangeOptions& options) {
    TlsExchangeResult result;
    // A negative descriptor means the connection failed; the result then has handshakeDone false
    // and empty strings.
    const int socket = ConnectLoopback(port, options.beforeConnect);
    if (socket < 0) {
        return result;
    }
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    BIO* pem = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    X509* trusted = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
    // The one certificate parsed from certificatePem is the only trust anchor added, so with
    // SSL_VERIFY_PEER a server chain that does not end there fails the handshake; the store takes
    // its own reference, so trusted can be freed right after.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context), trusted);
    X509_free(trusted);
    BIO_free(pem);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context);
    // Verification checks the certificate's name against localhost, and the next line sends the
    // same name as SNI.
    SSL_set1_host(ssl, "localhost");
    SSL_set_tlsext_host_name(ssl, "localhost");
    SSL_set_connect_state(ssl);
    {
        // The pump sits in its own block so that it is gone before ssl is freed.
        Pump pump(socket, ssl, options);
        for (;;) {
            const int done = SSL_do_handshake(ssl);
            // Flushing comes before the success check so that the client's last handshake flight
            // still leaves on the round that completes it.
            if (!pump.Flush()) {
                break;
            }
            if (done == 1) {
                result.handshakeDone = true;
                break;
            }
            // Only a wish to read more continues the loop, and Fill must satisfy it; any other
            // error, or a timeout, leaves handshakeDone false.
            if (SSL_get_error(ssl, done) != SSL_ERROR_WANT_READ || !pump.Fill()) {
                break;
            }
        }
        if (result.handshakeDone) {
            result.protocol = SSL_get_version(ssl);
            size_t written = 0;
            // SSL_write_ex only fills the out BIO; the following Flush puts the encrypted record
            // on the socket.
            SSL_write_ex(ssl, request.data(), request.size(), &written);
            pump.Flush();
            char buffer[65536];
            for (;;) {
                size_t count = 0;
                if (SSL_read_ex(ssl, buffer, sizeof buffer, &count) == 1) {
                    result.response.append(buffer, count);
                    continue;
                }
                // On WANT_READ, pending output is sent first and then more input is read; a
                // close_notify, an error or a failed Fill ends the loop, leaving in response
                // whatever was decrypted so far.
                if (SSL_get_error(ssl, 0) != SSL_ERROR_WANT_READ || !pump.Flush() || !pump.Fill()) {
                    break;
                }
            }
        }
    }
    // Errors that OpenSSL queued during a failed exchange are dropped so they do not show up in
    // later calls on this thread.
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(socket);
    return result;
}

// Output is read until end of file before pclose, which waits for the command; a failed popen, or
// a command ended by a signal, gives exitCode -1.
std::string RunCommand(const std::string& command, int& exitCode) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        exitCode = -1;
        return output;
    }
    char buffer[65536];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

}  // namespace lf::test
