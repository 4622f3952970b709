/*
 * Computes the fingerprints and end of validity of the first certificate in PEM text.
 * ReadFingerprints parses that leaf, hashes its DER with SHA-256 into colon hex, then hashes its
 * DER SubjectPublicKeyInfo into base64 and converts notAfter to Unix seconds. Any failed step
 * returns false, possibly after earlier outputs were already written.
 */
#include "tls/tls_identity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace lf::tls {
namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Each byte becomes two uppercase hex digits, joined by colons: the bytes 0xAB, 0x0C give "AB:0C",
// which is 3n-1 characters.
std::string ColonHex(const unsigned char* bytes, unsigned length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (unsigned i = 0; i < length; ++i) {
        if (i > 0)
            text += ':';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

std::string Base64(const unsigned char* bytes, unsigned length) {
    // EVP_EncodeBlock writes four characters per three-byte group, padded, plus a NUL. A 32-byte
    // SHA-256 digest needs 4*((32+2)/3)+1 = 45 bytes, and the resize keeps the 44 written
    // characters.
    std::string text(4 * ((length + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                  static_cast<int>(length));
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

}  // namespace

bool ReadFingerprints(std::string_view pem, std::string& certificateSha256,
                      std::string& publicKeySha256, int64_t& notAfterUnix) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return false;
    std::unique_ptr<X509, X509Free> leaf(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!leaf)
        return false;

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (X509_digest(leaf.get(), EVP_sha256(), digest, &length) != 1)
        return false;
    certificateSha256 = ColonHex(digest, length);
    // Pinning hashes the whole SubjectPublicKeyInfo, algorithm included, not just the key bits
    // (which X509_pubkey_digest would give).
    unsigned char* publicKeyInfo = nullptr;
    // Given a null buffer pointer, i2d allocates the DER itself; it is released with OPENSSL_free.
    const int infoLength = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(leaf.get()), &publicKeyInfo);
    if (infoLength <= 0)
        return false;
    const int hashed = EVP_Digest(publicKeyInfo, static_cast<size_t>(infoLength), digest, &length,
                                  EVP_sha256(), nullptr);
    OPENSSL_free(publicKeyInfo);
    if (hashed != 1)
        return false;
    publicKeySha256 = Base64(digest, length);

    struct tm end {};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(leaf.get()), &end) != 1)
        return false;
    // timegm reads the broken-down time as UTC, matching ASN.1 times.
    notAfterUnix = static_cast<int64_t>(timegm(&end));
    return true;
}

}  // namespace lf::tls
