#pragma once
// Our own certificate for HTTPS when the user names none: a self-signed leaf with the profile
// browsers accept (ECDSA P-256, CA:FALSE, serverAuth, at most 825 days). Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::tls {

inline constexpr int kCertificateValidityDays = 825;

// What the certificate names: the host name (also as NAME.local) and localhost as DNS names,
// and the machine's IPv4 addresses.
struct CertificateNames {
    std::string hostName;
    std::vector<std::string> ipv4Addresses;
};

struct MadeCertificate {
    std::string certificatePem;
    std::string privateKeyPem;  // PKCS#8, unencrypted
};

// A fresh certificate valid from shortly before nowUnix (the clock comes from the caller, so
// tests can move it). With a P-256 key in keyPem the certificate gets that key again, so a
// pinned public key survives a renewal; otherwise a new key is made. Nothing when OpenSSL fails.
std::optional<MadeCertificate> MakeSelfSignedCertificate(const CertificateNames& names,
                                                         int64_t nowUnix,
                                                         std::string_view keyPem = {});

}  // namespace lf::tls
