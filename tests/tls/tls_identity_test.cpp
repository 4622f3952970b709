#include "tls/tls_identity.h"

#include <gtest/gtest.h>

namespace lf::tls {
namespace {

// Made once with the openssl command line, which also gave the expected values:
// `openssl x509 -fingerprint -sha256`, and the base64 SHA-256 of `openssl x509 -pubkey`
// in DER (what curl --pinnedpubkey and browsers' key pins take).
constexpr const char* kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBeTCCAR+gAwIBAgIUeLEa7+aRDdzwB3WdeR0qUNe3DlYwCgYIKoZIzj0EAwIw
EjEQMA4GA1UEAwwHZml4dHVyZTAeFw0yNjEyMTQxOTEzNTdaFw0zNjEyMTExOTEz
NTdaMBIxEDAOBgNVBAMMB2ZpeHR1cmUwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNC
AATK3pvliYic8VXxh+RMTzs7TJtLtZpMi+lJc1Wb9G0mKAg6vKbdgvQEKXFopn5d
uef6yfWRCZG57HiG7MRAJJsdo1MwUTAdBgNVHQ4EFgQU9xd7uh58wp+bPvpDXfsJ
2vc44F8wHwYDVR0jBBgwFoAU9xd7uh58wp+bPvpDXfsJ2vc44F8wDwYDVR0TAQH/
BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiBWgSaMfQDVph6UjNW7XP9xADU9Xs7N
J3VTURpTuN6ewgIhAJChTQAjWC583oVWSXMW3b5Xq6Crh93hlGDudJ4hBrva
-----END CERTIFICATE-----
)";

TEST(TlsIdentityTest, FingerprintsAreTheOnesBrowsersAndPinningToolsShow) {
    std::string certificateSha256, publicKeySha256;
    int64_t notAfter = 0;
    ASSERT_TRUE(ReadFingerprints(kCertificate, certificateSha256, publicKeySha256, notAfter));
    EXPECT_EQ(certificateSha256,
              "BD:B9:8E:3C:2E:64:8A:71:5F:9A:78:98:C5:60:52:9D:22:39:8F:59:85:3F:7B:A7:DE:40:EA:8E:"
              "9D:DE:A6:C9");
    EXPECT_EQ(publicKeySha256, "jRbsbAnwzTPGF1O+WzsYqcbDEpFCNk2ZSDFTy7WOg9Q=");
    EXPECT_EQ(notAfter, 2112635637);  // Dec 11 19:13:57 2036 GMT

    EXPECT_FALSE(ReadFingerprints("no certificate", certificateSha256, publicKeySha256, notAfter));
}

}  // namespace
}  // namespace lf::tls
