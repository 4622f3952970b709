#include "app/stored_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace lf {
namespace {

constexpr int64_t kNow = 1'790'000'000;
constexpr int64_t kDay = 86400;

const tls::CertificateNames kNames{"host", {"192.168.1.20"}};

class StoredIdentityTest : public ::testing::Test {
protected:
    test::TempFolder sandbox;
    // The folder does not exist before the first use.
    const StoredIdentityFiles files{sandbox.path() + "/config/Lanternfield/cert.pem",
                                    sandbox.path() + "/config/Lanternfield/key.pem"};

    std::shared_ptr<const tls::TlsIdentity> Keep(int64_t now) {
        return KeepStoredIdentity(files, kNames, now);
    }
};

TEST_F(StoredIdentityTest, MadeOnFirstUseWithAKeyOnlyTheUserReads) {
    const mode_t umaskBefore = ::umask(022);
    auto identity = Keep(kNow);
    ::umask(umaskBefore);
    ASSERT_TRUE(identity);
    EXPECT_EQ(test::FileMode(files.keyPath), 0600u);
    EXPECT_EQ(test::ReadWholeFile(files.certificatePath), identity->certificateChainPem);
    EXPECT_NE(test::ReadWholeFile(files.keyPath).find("BEGIN PRIVATE KEY"), std::string::npos);

    // A key someone opened up to others is closed again.
    ASSERT_EQ(::chmod(files.keyPath.c_str(), 0644), 0);
    ASSERT_TRUE(Keep(kNow));
    EXPECT_EQ(test::FileMode(files.keyPath), 0600u);
}

TEST_F(StoredIdentityTest, KeptWhileValidAndRenewedWithTheSameKeyNearItsEnd) {
    auto first = Keep(kNow);
    ASSERT_TRUE(first);
    const std::string keyText = test::ReadWholeFile(files.keyPath);

    // Another network or a later day: still the very certificate a person compared.
    auto kept = KeepStoredIdentity(files, {"other", {"10.9.8.7"}}, kNow + 700 * kDay);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->certificateSha256, first->certificateSha256);

    // Fewer than kRenewWithinDays left: a new certificate for the same key.
    const int64_t late = first->notAfterUnix - (kRenewWithinDays - 1) * kDay;
    auto renewed = Keep(late);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->certificateSha256, first->certificateSha256);
    EXPECT_EQ(renewed->publicKeySha256, first->publicKeySha256);
    EXPECT_GT(renewed->notAfterUnix, late + 800 * kDay);
    EXPECT_EQ(test::ReadWholeFile(files.keyPath), keyText);
    EXPECT_EQ(test::ReadWholeFile(files.certificatePath), renewed->certificateChainPem);
    EXPECT_EQ(test::FileMode(files.keyPath), 0600u);

    // Past its end altogether (a machine switched off for years): the same.
    auto revived = Keep(renewed->notAfterUnix + 400 * kDay);
    ASSERT_TRUE(revived);
    EXPECT_EQ(revived->publicKeySha256, first->publicKeySha256);
}

TEST_F(StoredIdentityTest, DamagedFilesAreReplacedNeverServed) {
    auto first = Keep(kNow);
    ASSERT_TRUE(first);
    const std::string certificateText = test::ReadWholeFile(files.certificatePath);
    struct Case {
        const char* what;
        std::string certificate;
        std::string key;
        bool sameKey;  // the key still reads, so it is kept
    };
    const Case cases[] = {
        {"a cut certificate", certificateText.substr(0, certificateText.size() / 2),
         test::ReadWholeFile(files.keyPath), true},
        {"an empty certificate", "", test::ReadWholeFile(files.keyPath), true},
        {"a damaged key", certificateText, "-----BEGIN PRIVATE KEY-----\nAAAA\n", false},
        {"both gone", "", "", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const std::string keyBefore = test::ReadWholeFile(files.keyPath);
        sandbox.WriteFile("config/Lanternfield/cert.pem", row.certificate);
        sandbox.WriteFile("config/Lanternfield/key.pem", row.key);
        auto identity = Keep(kNow + kDay);
        ASSERT_TRUE(identity);
        EXPECT_NE(identity->certificateChainPem, row.certificate);
        EXPECT_EQ(identity->publicKeySha256 == first->publicKeySha256, row.sameKey);
        // What is served is what is stored now, whole.
        EXPECT_EQ(test::ReadWholeFile(files.certificatePath), identity->certificateChainPem);
        EXPECT_EQ(test::FileMode(files.keyPath), 0600u);
        auto again = Keep(kNow + 2 * kDay);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->certificateSha256, identity->certificateSha256);
    }
}

}  // namespace
}  // namespace lf
