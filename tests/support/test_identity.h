#pragma once
// A self-signed P-256 certificate and its key, made afresh, for tests that serve HTTPS.

#include <memory>
#include <string>

#include "tls/tls_identity.h"

namespace lf::test {

// A leaf (CA:FALSE, serverAuth) for "localhost" and 127.0.0.1, valid from an hour ago for a
// day; its fingerprints filled in.
std::shared_ptr<const tls::TlsIdentity> MakeTestIdentity();

// Base64 of the SHA-256 of the first certificate's SubjectPublicKeyInfo (DER): what
// `curl --pinnedpubkey sha256//` takes.
std::string PinnedKeyOf(const std::string& certificatePem);

}  // namespace lf::test
