#pragma once
// The identity both programs serve HTTPS with: the user's own certificate and key files when
// the options name them, otherwise the one we keep; and why it cannot be had, in the interface
// language, for the Start checks. Called where Start is checked; reads files.

#include <cstdint>
#include <memory>
#include <string>

#include "app/own_options.h"
#include "platform/ui_language.h"
#include "tls/identity_loader.h"

namespace lf {

struct HttpsIdentity {
    std::shared_ptr<const tls::TlsIdentity> identity;  // null: HTTPS is off, or problem is set
    std::string problem;                               // why Start is refused; empty when none
    bool ownCertificate = false;  // ours (renewed while serving), not the user's files
};

// Nothing at all while own.useHttps is off.
HttpsIdentity HttpsIdentityFor(const OwnOptions& own, UiLanguage language, int64_t nowUnix);

// One sentence naming the file and what is wrong with it.
std::string IdentityProblemText(const tls::IdentityLoad& load, const std::string& certificateFile,
                                const std::string& keyFile, UiLanguage language);

// The certificate's SHA-256 as a person reads it aloud: the 32 bytes in `rows` lines.
std::string GroupedFingerprint(const std::string& colonHex, int rows = 4);

}  // namespace lf
