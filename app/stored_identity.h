#pragma once
// The certificate and key we make for HTTPS when the user names none, kept under
// $XDG_CONFIG_HOME/Lanternfield/: made on first use, kept while valid (so the fingerprint a
// person compared and a browser's exception still hold), made again with the same key shortly
// before it ends, and replaced when either file is damaged. Any thread; waits for the disk.

#include <cstdint>
#include <memory>
#include <string>

#include "tls/certificate_maker.h"
#include "tls/tls_identity.h"

namespace lf {

// A certificate with fewer days left than this is made again.
inline constexpr int64_t kRenewWithinDays = 30;

struct StoredIdentityFiles {
    std::string certificatePath;
    std::string keyPath;  // mode 0600
};

// https-certificate.pem and https-key.pem beside our options file.
StoredIdentityFiles StoredIdentityPaths();

// The machine's host name and IPv4 addresses as they are now.
tls::CertificateNames MachineCertificateNames();

// The stored identity at nowUnix, made, renewed or replaced first where it has to be; `names`
// go into a new certificate only. Null only when OpenSSL cannot make one; when the files cannot
// be written the new identity is still given, for this run.
std::shared_ptr<const tls::TlsIdentity> KeepStoredIdentity(const StoredIdentityFiles& files,
                                                           const tls::CertificateNames& names,
                                                           int64_t nowUnix);

}  // namespace lf
