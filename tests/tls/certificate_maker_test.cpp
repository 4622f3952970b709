/*
 * Checks the self-signed certificates that MakeSelfSignedCertificate returns by parsing the PEM
 * back with OpenSSL and inspecting it. Parse, UnixTime and AltNames turn the certificate into
 * plain values that the assertions compare. The tests cover the leaf profile, a distinct serial
 * and key on each call, reuse of a given key on renewal, replacement of unusable key text, and
 * dropping names that cannot be a DNS name or an IP address.
 */
#include "tls/certificate_maker.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <set>

#include "tls/openssl_handles.h"
#include "tls/tls_identity.h"

namespace lf::tls {
namespace {

// A fixed clock, so the validity checks do not depend on the real time; kDay is the number of
// seconds in a day.
constexpr int64_t kNow = 1'790'000'000;  // Sep 2026
constexpr int64_t kDay = 86400;

// The expected names below show this host name lowercased and also given with ".local", next to
// "localhost".
const CertificateNames kNames{"Laptop-7", {"192.168.1.20", "10.0.0.5", "127.0.0.1"}};

// An empty pointer when the PEM cannot be read, which the tests assert against.
OpenSslPtr<X509> Parse(const std::string& pem) {
    OpenSslPtr<BIO> bio = ReadingBio(pem);
    return OpenSslPtr<X509>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// timegm reads the broken-down time as UTC, which matches ASN.1 times given in GMT.
int64_t UnixTime(const ASN1_TIME* time) {
    struct tm parts {};
    EXPECT_EQ(ASN1_TIME_to_tm(time, &parts), 1);
    return static_cast<int64_t>(timegm(&parts));
}

// The DNS names and IP addresses of the certificate's subjectAltName, as text.
std::set<std::string> AltNames(X509* certificate) {
    std::set<std::string> names;
    // The decoded extension list belongs to this function and is freed once it has been read.
    auto* list = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; list != nullptr && i < sk_GENERAL_NAME_num(list); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(list, i);
        if (name->type == GEN_DNS) {
            const ASN1_STRING* text = name->d.dNSName;
            names.insert("DNS:" +
                         std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                                     static_cast<size_t>(ASN1_STRING_length(text))));
        } else if (name->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* bytes = name->d.iPAddress;
            std::string dotted = "IP:";
            for (int at = 0; at < bytes->length; ++at) {
                dotted += (at > 0 ? "." : "") + std::to_string(bytes->data[at]);
            }
            names.insert(dotted);
        }
    }
    GENERAL_NAMES_free(list);
    return names;
}

TEST(CertificateMakerTest, MakesALeafWithTheProfileBrowsersAccept) {
    std::optional<MadeCertificate> made = MakeSelfSignedCertificate(kNames, kNow);
    ASSERT_TRUE(made);
    OpenSslPtr<X509> certificate = Parse(made->certificatePem);
    ASSERT_TRUE(certificate);

    EXPECT_EQ(X509_get_version(certificate.get()), X509_VERSION_3);
    // A leaf: CA:FALSE, for servers only, signing only.
    const uint32_t flags = X509_get_extension_flags(certificate.get());
    // EXFLAG_BCONS shows that basicConstraints is present, and EXFLAG_CA being absent means it
    // says CA:FALSE.
    EXPECT_FALSE(flags & EXFLAG_CA);
    EXPECT_TRUE(flags & EXFLAG_BCONS);
    EXPECT_EQ(X509_get_extended_key_usage(certificate.get()), XKU_SSL_SERVER);
    EXPECT_EQ(X509_get_key_usage(certificate.get()), static_cast<uint32_t>(KU_DIGITAL_SIGNATURE));
    // Self-signed, yet no CA: it may not sign other certificates.
    EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(certificate.get()),
                            X509_get_issuer_name(certificate.get())),
              0);
    // Checked as its own issuer, the names match, so the only error left is the missing
    // keyCertSign usage.
    EXPECT_EQ(X509_check_issued(certificate.get(), certificate.get()),
              X509_V_ERR_KEYUSAGE_NO_CERTSIGN);

    // An ECDSA P-256 key, and the key handed back is that key.
    EVP_PKEY* publicKey = X509_get0_pubkey(certificate.get());
    ASSERT_NE(publicKey, nullptr);
    char group[32] = {};
    size_t length = 0;
    // The curve name is read from the public key and must equal the short name of prime256v1, that
    // is P-256.
    ASSERT_EQ(EVP_PKEY_get_utf8_string_param(publicKey, "group", group, sizeof group, &length), 1);
    EXPECT_STREQ(group, SN_X9_62_prime256v1);
    OpenSslPtr<BIO> keyBio = ReadingBio(made->privateKeyPem);
    OpenSslPtr<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(key);
    // The returned private key matches the certificate's key, and X509_verify confirms that this
    // key made the signature.
    EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1);
    EXPECT_EQ(X509_verify(certificate.get(), key.get()), 1);

    // Valid now, for at most 825 days in all.
    const int64_t start = UnixTime(X509_get0_notBefore(certificate.get()));
    const int64_t end = UnixTime(X509_get0_notAfter(certificate.get()));
    // notBefore lies within the day before kNow, the whole span is at most
    // kCertificateValidityDays, and notAfter lies more than 800 days ahead.
    EXPECT_LE(start, kNow);
    EXPECT_GT(start, kNow - kDay);
    EXPECT_LE(end - start, kCertificateValidityDays * kDay);
    EXPECT_GT(end, kNow + 800 * kDay);

    // Comparing sets makes the order of the subjectAltName entries irrelevant.
    EXPECT_EQ(AltNames(certificate.get()),
              (std::set<std::string>{"DNS:laptop-7", "DNS:laptop-7.local", "DNS:localhost",
                                     "IP:192.168.1.20", "IP:10.0.0.5", "IP:127.0.0.1"}));

    // A positive serial of about 128 random bits.
    OpenSslPtr<BIGNUM> serial(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate.get()), nullptr));
    ASSERT_TRUE(serial);
    EXPECT_FALSE(BN_is_negative(serial.get()));
    // A bound of 100 bits leaves room for leading zero bits in a random value of about 128 bits.
    EXPECT_GT(BN_num_bits(serial.get()), 100);
}

TEST(CertificateMakerTest, EachCertificateHasItsOwnSerialAndKey) {
    std::optional<MadeCertificate> first = MakeSelfSignedCertificate(kNames, kNow);
    std::optional<MadeCertificate> second = MakeSelfSignedCertificate(kNames, kNow);
    ASSERT_TRUE(first && second);
    OpenSslPtr<X509> a = Parse(first->certificatePem);
    OpenSslPtr<X509> b = Parse(second->certificatePem);
    // Two calls with the same names and time must still differ in serial and in private key.
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(a.get()), X509_get0_serialNumber(b.get())),
              0);
    EXPECT_NE(first->privateKeyPem, second->privateKeyPem);
}

TEST(CertificateMakerTest, RenewalKeepsTheKeySoAPinnedKeyStillHolds) {
    std::optional<MadeCertificate> first = MakeSelfSignedCertificate(kNames, kNow);
    ASSERT_TRUE(first);
    // 810 days on, the certificate is renewed from the first one's private key PEM.
    const int64_t later = kNow + 810 * kDay;
    std::optional<MadeCertificate> renewed =
        MakeSelfSignedCertificate(kNames, later, first->privateKeyPem);
    ASSERT_TRUE(renewed);

    TlsIdentity before, after;
    ASSERT_TRUE(ReadFingerprints(first->certificatePem, before.certificateSha256,
                                 before.publicKeySha256, before.notAfterUnix));
    ASSERT_TRUE(ReadFingerprints(renewed->certificatePem, after.certificateSha256,
                                 after.publicKeySha256, after.notAfterUnix));
    // The same public key hash keeps a pinned key valid, while the certificate itself, and so its
    // hash, changes.
    EXPECT_EQ(after.publicKeySha256, before.publicKeySha256);
    EXPECT_NE(after.certificateSha256, before.certificateSha256);
    // The new notAfter is counted from the renewal time, not from the first certificate.
    EXPECT_GT(after.notAfterUnix, later + 800 * kDay);
}

TEST(CertificateMakerTest, AKeyThatIsNoP256KeyIsReplaced) {
    // Both unparsable text and an empty string give a fresh key rather than a failure.
    for (const std::string& badKey : {std::string("not a key"), std::string()}) {
        SCOPED_TRACE(badKey);
        std::optional<MadeCertificate> made = MakeSelfSignedCertificate(kNames, kNow, badKey);
        ASSERT_TRUE(made);
        EXPECT_NE(made->privateKeyPem.find("BEGIN PRIVATE KEY"), std::string::npos);
    }
}

TEST(CertificateMakerTest, AHostNameNoDnsNameCanHoldIsLeftOut) {
    // The host name has a space and a comma that would split it into a second entry, and
    // "nonsense" is no address, so only "localhost" and the valid IP remain.
    std::optional<MadeCertificate> made = MakeSelfSignedCertificate(
        {"bad name,DNS:evil.example", {"192.168.1.20", "nonsense"}}, kNow);
    ASSERT_TRUE(made);
    OpenSslPtr<X509> certificate = Parse(made->certificatePem);
    EXPECT_EQ(AltNames(certificate.get()),
              (std::set<std::string>{"DNS:localhost", "IP:192.168.1.20"}));
}

}  // namespace
}  // namespace lf::tls
