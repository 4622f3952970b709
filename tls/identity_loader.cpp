/*
 * Reads a certificate chain and a private key, from two small files or from text, checks them, and
 * builds a shared TlsIdentity from them. LoadIdentityFiles reads each file with ReadSmallFile and
 * hands both texts to IdentityFromPem. IdentityFromPem parses every certificate, reads the key
 * without ever prompting for a passphrase, matches the key to the leaf and checks the leaf's
 * validity against nowUnix. It then writes the chain and key back out as PEM and fills in the
 * fingerprints through ReadFingerprints. Every failure goes through Problem, so no OpenSSL error
 * is left queued for later calls.
 */
#include "tls/identity_loader.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "tls/openssl_handles.h"

namespace lf::tls {
namespace {

// A certificate chain or a key is a few kilobytes; a larger file is no such file.
constexpr off_t kMaxFileBytes = 1 << 20;

// The passphrase callback: a key that asks for one is noted and refused.
int RefusePassphrase(char*, int, int, void* asked) {
    *static_cast<bool*>(asked) = true;
    // Returning -1 makes the key read fail at once instead of waiting for input; the flag lets
    // IdentityFromPem report KeyEncrypted rather than NotPem.
    return -1;
}

// Failed parses leave errors in the thread's OpenSSL queue, so they are cleared here before any
// problem is returned; inKeyFile defaults to blaming the certificate file.
IdentityLoad Problem(IdentityProblem problem, bool inKeyFile = false) {
    ERR_clear_error();
    return IdentityLoad{problem, inKeyFile, nullptr};
}

IdentityProblem ReadSmallFile(const std::string& path, std::string& text) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such a file is then refused
    // by the S_ISREG check.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        // ENOTDIR means some part of the path is not a folder, which also counts as Missing.
        return errno == ENOENT || errno == ENOTDIR ? IdentityProblem::Missing
                                                   : IdentityProblem::Unreadable;
    }
    struct stat info {};
    IdentityProblem problem = IdentityProblem::None;
    // The checks use the opened descriptor, so they apply to the very file that is read; folders,
    // devices and files over 1 MiB are Unreadable.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        problem = IdentityProblem::Unreadable;
    } else {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(descriptor, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // A zero read (the file shrank) or a real error ends the loop; the resize after it
            // keeps only the bytes actually read.
            if (got <= 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    }
    ::close(descriptor);
    return problem;
}

// Every certificate in the text, in order.
std::vector<OpenSslPtr<X509>> ReadCertificates(const std::string& pem) {
    std::vector<OpenSslPtr<X509>> certificates;
    OpenSslPtr<BIO> bio = ReadingBio(pem);
    // A null BIO or a failed first parse leaves the list empty, which IdentityFromPem reports as
    // NotPem.
    while (bio) {
        OpenSslPtr<X509> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!certificate) {
            break;
        }
        certificates.push_back(std::move(certificate));
    }
    ERR_clear_error();  // the end of the text reads as an error
    return certificates;
}

// The chain again as PEM, without whatever text stood between the certificates.
std::string ChainPem(const std::vector<OpenSslPtr<X509>>& certificates) {
    OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    for (const OpenSslPtr<X509>& certificate : certificates) {
        // A single failed write gives an empty string, which IdentityFromPem treats as NotPem.
        if (!bio || PEM_write_bio_X509(bio.get(), certificate.get()) != 1) {
            return {};
        }
    }
    return bio ? BioText(bio.get()) : std::string();
}

std::string KeyPem(EVP_PKEY* key) {
    OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return {};
    }
    std::string text = BioText(bio.get());
    char* data = nullptr;
    // Once the text is copied out, the BIO's buffer is wiped before the BIO frees it, so only the
    // returned string holds the key.
    if (long length = BIO_get_mem_data(bio.get(), &data); length > 0) {
        OPENSSL_cleanse(data, static_cast<size_t>(length));
    }
    return text;
}

}  // namespace

IdentityLoad IdentityFromPem(const std::string& chainPem, const std::string& keyPem,
                             int64_t nowUnix) {
    const std::vector<OpenSslPtr<X509>> certificates = ReadCertificates(chainPem);
    if (certificates.empty()) {
        return Problem(IdentityProblem::NotPem);
    }
    bool passphraseAsked = false;
    OpenSslPtr<BIO> keyBio = ReadingBio(keyPem);
    OpenSslPtr<EVP_PKEY> key(
        keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, RefusePassphrase, &passphraseAsked)
               : nullptr);
    if (!key) {
        return Problem(passphraseAsked ? IdentityProblem::KeyEncrypted : IdentityProblem::NotPem,
                       true);
    }
    X509* leaf = certificates.front().get();
    // Compares the leaf's public key with the private key.
    if (X509_check_private_key(leaf, key.get()) != 1) {
        return Problem(IdentityProblem::KeyMismatch, true);
    }
    time_t now = static_cast<time_t>(nowUnix);
    // X509_cmp_time gives 1 for a later time, -1 for an earlier one and 0 when it cannot compare.
    // A notBefore 60 seconds after now gives 1 (NotYetValid), and an unreadable time counts as
    // invalid in both checks.
    if (X509_cmp_time(X509_get0_notBefore(leaf), &now) >= 0) {
        return Problem(IdentityProblem::NotYetValid);
    }
    if (X509_cmp_time(X509_get0_notAfter(leaf), &now) <= 0) {
        return Problem(IdentityProblem::Expired);
    }
    auto identity = std::make_shared<TlsIdentity>();
    // Both texts are re-encoded, so text between certificates is dropped and the key is stored as
    // unencrypted PEM whatever form it came in.
    identity->certificateChainPem = ChainPem(certificates);
    identity->privateKeyPem = KeyPem(key.get());
    // ReadFingerprints reads the first certificate of the re-encoded chain, so the fingerprints
    // and notAfterUnix are the leaf's.
    if (identity->certificateChainPem.empty() || identity->privateKeyPem.empty() ||
        !ReadFingerprints(identity->certificateChainPem, identity->certificateSha256,
                          identity->publicKeySha256, identity->notAfterUnix)) {
        return Problem(IdentityProblem::NotPem);
    }
    return IdentityLoad{IdentityProblem::None, false, std::move(identity)};
}

IdentityLoad LoadIdentityFiles(const std::string& certificatePath, const std::string& keyPath,
                               int64_t nowUnix) {
    std::string chainPem;
    if (IdentityProblem problem = ReadSmallFile(certificatePath, chainPem);
        problem != IdentityProblem::None) {
        return Problem(problem);
    }
    std::string keyPem;
    if (IdentityProblem problem = ReadSmallFile(keyPath, keyPem);
        problem != IdentityProblem::None) {
        // The true flag marks a failure of the key file.
        return Problem(problem, true);
    }
    IdentityLoad load = IdentityFromPem(chainPem, keyPem, nowUnix);
    // Wipes this copy of the key text; the identity keeps its own re-encoded copy.
    OPENSSL_cleanse(keyPem.data(), keyPem.size());
    return load;
}

}  // namespace lf::tls
