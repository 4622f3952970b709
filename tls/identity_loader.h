#pragma once
// A certificate chain and key in PEM, checked and made into the identity the engine serves:
// the user's own files, or the ones we keep. Any thread; reading files waits for the disk.

#include <cstdint>
#include <memory>
#include <string>

#include "tls/tls_identity.h"

namespace lf::tls {

enum class IdentityProblem {
    None,
    Missing,       // the file does not exist
    Unreadable,    // it exists but cannot be read (permissions, a folder, too large)
    NotPem,        // no PEM certificate (or private key) in it
    KeyEncrypted,  // the key needs a passphrase, which nobody is there to type
    KeyMismatch,   // the key is not the certificate's
    Expired,       // the first certificate's validity has ended
    NotYetValid,   // its validity has not begun
};

struct IdentityLoad {
    IdentityProblem problem = IdentityProblem::None;
    bool inKeyFile = false;  // the problem is the key's (Missing, Unreadable, NotPem)
    std::shared_ptr<const TlsIdentity> identity;  // set when problem is None
};

// Certificates (the leaf first, intermediates after it) and a private key; nowUnix is the time
// the validity is checked against.
IdentityLoad IdentityFromPem(const std::string& chainPem, const std::string& keyPem,
                             int64_t nowUnix);

// The same from two files; the key file may be the same file as the certificate's.
IdentityLoad LoadIdentityFiles(const std::string& certificatePath, const std::string& keyPath,
                               int64_t nowUnix);

}  // namespace lf::tls
