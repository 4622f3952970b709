/*
 * Checks how the HTTPS identity is chosen from the own options: nothing when HTTPS is off, the
 * user's certificate and key when both files are named, or a refusal with its reason in the
 * interface language. It also checks the fingerprint layout, and that IdentityRenewal hands on
 * only a certificate that differs from the one in use.
 */
#include "app/https_identity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/identity_renewal.h"
#include "support/test_support.h"
#include "tls/certificate_maker.h"

namespace lf {
namespace {

// A fixed time in seconds since 1970, passed where the code takes the current time, so results
// here do not depend on the clock.
constexpr int64_t kNow = 1'790'000'000;

TEST(HttpsIdentityTest, OffMeansNothingAtAll) {
    // useHttps is left unset and the files do not exist, yet nothing is loaded and no problem is
    // reported.
    const HttpsIdentity https = HttpsIdentityFor({.certificateFile = "/none", .keyFile = "/none"},
                                                 UiLanguage::English, kNow);
    EXPECT_FALSE(https.identity);
    EXPECT_EQ(https.problem, "");
}

TEST(HttpsIdentityTest, TheUsersFilesAreServedOrRefusedWithTheReason) {
    test::TempFolder sandbox;
    // A self-signed pair made on the spot gives real PEM files to serve from.
    std::optional<tls::MadeCertificate> made = tls::MakeSelfSignedCertificate({"h", {}}, kNow);
    ASSERT_TRUE(made);
    const std::string certificate = sandbox.WriteFile("c.pem", made->certificatePem);
    const std::string key = sandbox.WriteFile("k.pem", made->privateKeyPem);
    const std::string gone = sandbox.path() + "/gone.pem";

    HttpsIdentity served =
        HttpsIdentityFor({.useHttps = true, .certificateFile = certificate, .keyFile = key},
                         UiLanguage::English, kNow);
    ASSERT_TRUE(served.identity);
    EXPECT_EQ(served.problem, "");
    EXPECT_FALSE(served.ownCertificate);
    // The chain served is the certificate file's text as it stands.
    EXPECT_EQ(served.identity->certificateChainPem, made->certificatePem);

    struct Case {
        OwnOptions own;
        UiLanguage language;
        std::string problem;
    };
    // A missing certificate or key file is named by its path, in the language asked for. A key
    // file holding only a certificate is refused, and so is a certificate named without a key
    // file.
    const Case cases[] = {
        {{.useHttps = true, .certificateFile = gone, .keyFile = key},
         UiLanguage::English,
         "The HTTPS file " + gone + " does not exist."},
        {{.useHttps = true, .certificateFile = certificate, .keyFile = gone},
         UiLanguage::German,
         "Die HTTPS-Datei " + gone + " existiert nicht."},
        {{.useHttps = true, .certificateFile = certificate, .keyFile = certificate},
         UiLanguage::English,
         "The file " + certificate + " holds no PEM private key."},
        {{.useHttps = true, .certificateFile = certificate},
         UiLanguage::English,
         "HTTPS needs both a certificate file and a key file, or neither."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.problem);
        HttpsIdentity refused = HttpsIdentityFor(row.own, row.language, kNow);
        EXPECT_FALSE(refused.identity);
        EXPECT_EQ(refused.problem, row.problem);
    }
}

TEST(HttpsIdentityTest, TheFingerprintReadsAloudInFourLinesOfEight) {
    std::string colonHex;
    // Builds 32 colon-separated pairs: A for the first 16, B for the rest, each followed by the
    // digit i % 10. For example, i = 16 gives B6, which opens the third line.
    for (int i = 0; i < 32; ++i) {
        colonHex += (i > 0 ? ":" : "") + std::string(i < 16 ? "A" : "B") + std::to_string(i % 10);
    }
    EXPECT_EQ(GroupedFingerprint(colonHex),
              "A0 A1 A2 A3 A4 A5 A6 A7\n"
              "A8 A9 A0 A1 A2 A3 A4 A5\n"
              "B6 B7 B8 B9 B0 B1 B2 B3\n"
              "B4 B5 B6 B7 B8 B9 B0 B1");
}

TEST(IdentityRenewalTest, HandsOnOnlyACertificateThatChanged) {
    // The identities differ only in certificateSha256, which is all that tells them apart here.
    auto identity = [](const char* sha) {
        auto made = std::make_shared<tls::TlsIdentity>();
        made->certificateSha256 = sha;
        return std::shared_ptr<const tls::TlsIdentity>(made);
    };
    std::mutex mutex;
    // Starting from A, the fetch answers A, A, nothing and B in turn, then B for ever. Only the
    // first B differs from the identity in use, so it alone should be handed on.
    std::vector<std::shared_ptr<const tls::TlsIdentity>> kept{identity("A"), identity("A"), nullptr,
                                                              identity("B")};
    std::atomic<size_t> asked{0};
    std::vector<std::string> handedOn;
    {
        IdentityRenewal renewal(
            identity("A"),
            [&] {
                std::lock_guard lock(mutex);
                const size_t at = asked++;
                return at < kept.size() ? kept[at] : identity("B");
            },
            [&](std::shared_ptr<const tls::TlsIdentity> renewed) {
                std::lock_guard lock(mutex);
                handedOn.push_back(renewed->certificateSha256);
            },
            std::chrono::milliseconds(1));
        // Waits until the fetch has been asked three times beyond the list, so that repeated Bs
        // were seen, or about a minute at most. Leaving the block destroys the renewal before the
        // check.
        for (int wait = 0; wait < 60000 && asked < kept.size() + 3; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The callbacks run on the renewal's own thread, so the result is read under the same mutex.
    std::lock_guard lock(mutex);
    EXPECT_EQ(handedOn, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace lf
