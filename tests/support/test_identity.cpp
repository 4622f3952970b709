/*
 * Builds a throwaway TLS identity for tests with OpenSSL, and computes the pin form of a
 * certificate's public key. MakeTestIdentity generates a P-256 key, fills in and self-signs an
 * X509 certificate, writes both as PEM through memory BIOs, and then lets tls::ReadFingerprints
 * fill the fingerprint fields from that PEM text. AddExtension and BioText are local helpers for
 * the certificate build and the PEM read-back. PinnedKeyOf parses a PEM certificate and hashes its
 * DER-encoded public key.
 */
#include "support/test_identity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace lf::test {
namespace {

// BIO_get_mem_data hands back a pointer into the BIO's own buffer, so the text is copied into a
// string here, before the caller frees the BIO.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

// Turns the textual form, e.g. "critical,CA:FALSE", into an extension, with the certificate as
// both issuer and subject in the context because it is self-signed; false when the text cannot be
// built or appending (position -1) fails.
bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}  // namespace

// The result is always a non-null identity; when any step fails, `made` stays false and both PEM
// fields stay empty.
std::shared_ptr<const tls::TlsIdentity> MakeTestIdentity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    auto identity = std::make_shared<tls::TlsIdentity>();
    bool made = key != nullptr && certificate != nullptr;
    if (made) {
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        // Clearing the top bit of the first of the 16 big-endian bytes keeps the serial a positive
        // INTEGER.
        serial[0] &= 0x7f;
        BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
        BN_free(number);
        // Version value 2 encodes X.509 v3, the version that carries the extensions added below.
        X509_set_version(certificate, 2);
        // Validity runs from 3600 s before now to 24 * 3600 = 86400 s after now.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer name equals subject name, which makes the certificate self-signed.
        X509_set_issuer_name(certificate, name);
        X509_set_pubkey(certificate, key);
        // The && chain stops at the first step that fails, and signing comes last so that the
        // signature covers every extension.
        made = AddExtension(certificate, NID_basic_constraints, "critical,CA:FALSE") &&
               AddExtension(certificate, NID_key_usage, "critical,digitalSignature") &&
               AddExtension(certificate, NID_ext_key_usage, "serverAuth") &&
               AddExtension(certificate, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
               X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (made) {
        BIO* chain = BIO_new(BIO_s_mem());
        BIO* privateKey = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(chain, certificate);
        PEM_write_bio_PrivateKey(privateKey, key, nullptr, nullptr, 0, nullptr, nullptr);
        identity->certificateChainPem = BioText(chain);
        identity->privateKeyPem = BioText(privateKey);
        BIO_free(chain);
        BIO_free(privateKey);
        // The fingerprints are read from the PEM just written, so they describe exactly the
        // certificate that the identity serves.
        tls::ReadFingerprints(identity->certificateChainPem, identity->certificateSha256,
                              identity->publicKeySha256, identity->notAfterUnix);
    }
    // Both objects are freed on success and on failure alike; the identity keeps only their PEM
    // text.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

std::string PinnedKeyOf(const std::string& certificatePem) {
    BIO* bio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    std::string pin;
    unsigned char* der = nullptr;
    // A length of -1 when the PEM could not be parsed skips the digest and leaves the pin empty.
    const int length = certificate ? i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der) : -1;
    if (length > 0) {
        unsigned char digest[32];
        EVP_Digest(der, static_cast<size_t>(length), digest, nullptr, EVP_sha256(), nullptr);
        // A 32-byte digest encodes to 44 base64 characters, and EVP_EncodeBlock also writes a
        // terminating zero, so 45 bytes are reserved before the string is cut to the returned
        // length.
        pin.resize(45);
        pin.resize(static_cast<size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(pin.data()), digest, sizeof digest)));
    }
    OPENSSL_free(der);
    X509_free(certificate);
    return pin;
}

}  // namespace lf::test
