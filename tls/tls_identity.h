#pragma once
// A certificate chain and its private key, as the engine serves them over HTTPS, with the
// fingerprints a person compares against what a browser or pinning tool shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace lf::tls {

struct TlsIdentity {
    std::string certificateChainPem;  // the leaf first, then any intermediates
    std::string privateKeyPem;        // unencrypted; never logged, shown or copied elsewhere
    std::string certificateSha256;  // of the leaf's DER: "AB:CD:..." as certificate viewers show it
    std::string publicKeySha256;    // base64 of the leaf's SubjectPublicKeyInfo hash (pinning)
    int64_t notAfterUnix = 0;       // the leaf's end of validity, seconds since the epoch
};

// The two fingerprints of the first certificate in pem; false when it holds none.
bool ReadFingerprints(std::string_view pem, std::string& certificateSha256,
                      std::string& publicKeySha256, int64_t& notAfterUnix);

}  // namespace lf::tls
