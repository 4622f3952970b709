/*
 * Tests LoadIdentityFiles, which reads a certificate file and a key file and returns an
 * IdentityLoad holding either an identity or a problem code, plus whether the problem lies in the
 * key file. Certificates come from MakeSelfSignedCertificate at a chosen creation time and are
 * written into a TempFolder. Every load is judged at the same moment kNow, so validity outcomes
 * depend only on how far each creation time lies from kNow. One test covers a good load and its
 * fingerprints, one a chain sharing its file with the key, and a table the refusals.
 */
#include "tls/identity_loader.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include "support/test_support.h"
#include "tls/certificate_maker.h"
#include "tls/openssl_handles.h"

namespace lf::tls {
namespace {

constexpr int64_t kNow = 1'790'000'000;
constexpr int64_t kDay = 86400;

// Makes a certificate and key for one host name and one address, created at madeAt; a failed make
// marks the test failed and yields an empty MadeCertificate instead of throwing from value().
MadeCertificate Made(int64_t madeAt) {
    std::optional<MadeCertificate> made =
        MakeSelfSignedCertificate({"host", {"192.168.1.20"}}, madeAt);
    EXPECT_TRUE(made);
    return made.value_or(MadeCertificate{});
}

// Re-encodes a PEM private key as passphrase-protected PKCS#8 (AES-256-CBC, passphrase "secret" of
// length 6) so the loader meets an encrypted key.
std::string EncryptedKey(const std::string& keyPem) {
    OpenSslPtr<BIO> in = ReadingBio(keyPem);
    OpenSslPtr<EVP_PKEY> key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    OpenSslPtr<BIO> out(BIO_new(BIO_s_mem()));
    char passphrase[] = "secret";
    EXPECT_EQ(PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), passphrase, 6,
                                            nullptr, nullptr),
              1);
    return BioText(out.get());
}

TEST(IdentityLoaderTest, AGoodCertificateAndKeyBecomeTheIdentity) {
    test::TempFolder folder;
    const MadeCertificate made = Made(kNow);
    const std::string certificate =
        folder.WriteFile("cert.pem", "Comment before\n" + made.certificatePem);
    const std::string key = folder.WriteFile("key.pem", made.privateKeyPem);
    // A key kept as a distribution keeps it for a group of services.
    ASSERT_EQ(::chmod(key.c_str(), 0640), 0);

    IdentityLoad load = LoadIdentityFiles(certificate, key, kNow);
    ASSERT_EQ(load.problem, IdentityProblem::None);
    ASSERT_TRUE(load.identity);
    EXPECT_EQ(load.identity->certificateChainPem, made.certificatePem);
    // The key is checked only for the unencrypted PKCS#8 marker, not byte for byte against the
    // file.
    EXPECT_NE(load.identity->privateKeyPem.find("BEGIN PRIVATE KEY"), std::string::npos);
    // 32 digest bytes as two hex digits each, joined by colons: 64 + 31 = 95 characters.
    EXPECT_EQ(load.identity->certificateSha256.size(), 32u * 3 - 1);
    // Base64 of 32 bytes is 11 groups of 4 characters, 44 in all.
    EXPECT_EQ(load.identity->publicKeySha256.size(), 44u);
    EXPECT_GT(load.identity->notAfterUnix, kNow);
}

TEST(IdentityLoaderTest, AChainKeepsItsOrderAndTheKeyMayShareTheFile) {
    test::TempFolder folder;
    const MadeCertificate leaf = Made(kNow);
    const MadeCertificate other = Made(kNow);
    const std::string both = folder.WriteFile(
        "both.pem", leaf.certificatePem + other.certificatePem + leaf.privateKeyPem);

    IdentityLoad load = LoadIdentityFiles(both, both, kNow);
    ASSERT_EQ(load.problem, IdentityProblem::None);
    // The key block is left out, and the two certificates keep the order they had in the file.
    EXPECT_EQ(load.identity->certificateChainPem, leaf.certificatePem + other.certificatePem);
}

TEST(IdentityLoaderTest, RefusesWhatCannotBeServedAndSaysWhichFile) {
    test::TempFolder folder;
    const MadeCertificate made = Made(kNow);
    const MadeCertificate stranger = Made(kNow);
    // Created 900 days (77,760,000 seconds) before kNow, so at kNow its validity has ended.
    const MadeCertificate old = Made(kNow - 900 * kDay);
    // Created 10 days after kNow, so at kNow it does not yet apply.
    const MadeCertificate future = Made(kNow + 10 * kDay);
    const std::string certificate = folder.WriteFile("cert.pem", made.certificatePem);
    const std::string key = folder.WriteFile("key.pem", made.privateKeyPem);
    const std::string text = folder.WriteFile("text.pem", "just some text\n");
    const std::string aFolder = folder.MakeFolder("a folder");
    const std::string gone = folder.path() + "/gone.pem";

    struct Case {
        const char* what;
        std::string certificatePath;
        std::string keyPath;
        IdentityProblem problem;
        // True when the problem is expected to be reported against the key path rather than the
        // certificate path.
        bool inKeyFile;
    };
    const Case cases[] = {
        {"no certificate file", gone, key, IdentityProblem::Missing, false},
        {"no key file", certificate, gone, IdentityProblem::Missing, true},
        {"a folder as the certificate", aFolder, key, IdentityProblem::Unreadable, false},
        {"a folder as the key", certificate, aFolder, IdentityProblem::Unreadable, true},
        {"no PEM certificate", text, key, IdentityProblem::NotPem, false},
        {"no PEM key", certificate, text, IdentityProblem::NotPem, true},
        {"a key as the certificate", key, key, IdentityProblem::NotPem, false},
        {"another certificate's key", certificate,
         folder.WriteFile("stranger.pem", stranger.privateKeyPem), IdentityProblem::KeyMismatch,
         true},
        {"a key with a passphrase", certificate,
         folder.WriteFile("locked.pem", EncryptedKey(made.privateKeyPem)),
         IdentityProblem::KeyEncrypted, true},
        {"an expired certificate", folder.WriteFile("old.pem", old.certificatePem),
         folder.WriteFile("old-key.pem", old.privateKeyPem), IdentityProblem::Expired, false},
        {"a certificate not yet valid", folder.WriteFile("future.pem", future.certificatePem),
         folder.WriteFile("future-key.pem", future.privateKeyPem), IdentityProblem::NotYetValid,
         false},
    };
    // Each row loads at the same kNow; SCOPED_TRACE names the row in any failure message.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        IdentityLoad load = LoadIdentityFiles(row.certificatePath, row.keyPath, kNow);
        EXPECT_EQ(load.problem, row.problem);
        EXPECT_EQ(load.inKeyFile, row.inKeyFile);
        // Whatever the problem, no partial identity comes back.
        EXPECT_FALSE(load.identity);
    }
}

}  // namespace
}  // namespace lf::tls
