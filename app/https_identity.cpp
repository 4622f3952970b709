/*
 * Turns the HTTPS options into an identity to serve with, or into one sentence saying why Start is
 * refused. HttpsIdentityFor works in a fixed order: nothing while HTTPS is off, a refusal when
 * only one of the two files is named, then the user's pair through tls::LoadIdentityFiles, or else
 * the kept identity from KeepStoredIdentity. A failed load becomes text through ProblemTemplate
 * and IdentityProblemText. GroupedFingerprint only reformats a colon-separated hex string.
 */
#include "app/https_identity.h"

#include "app/https_texts.h"
#include "app/stored_identity.h"
#include "platform/text_template.h"

namespace lf {
namespace {

// NotPem picks its text by which file lacked the PEM block; None, and any value not listed, falls
// through to kCannotMake.
const Bilingual& ProblemTemplate(const tls::IdentityLoad& load) {
    using tls::IdentityProblem;
    switch (load.problem) {
        case IdentityProblem::Missing:
            return https_texts::kMissing;
        case IdentityProblem::Unreadable:
            return https_texts::kUnreadable;
        case IdentityProblem::NotPem:
            return load.inKeyFile ? https_texts::kNoKey : https_texts::kNoCertificate;
        case IdentityProblem::KeyEncrypted:
            return https_texts::kKeyEncrypted;
        case IdentityProblem::KeyMismatch:
            return https_texts::kKeyMismatch;
        case IdentityProblem::Expired:
            return https_texts::kExpired;
        case IdentityProblem::NotYetValid:
            return https_texts::kNotYetValid;
        case IdentityProblem::None:
            break;
    }
    return https_texts::kCannotMake;
}

}  // namespace

std::string IdentityProblemText(const tls::IdentityLoad& load, const std::string& certificateFile,
                                const std::string& keyFile, UiLanguage language) {
    // The single %s gets the key file's path when the load blames the key file, otherwise the
    // certificate file's path.
    return FillTemplate(ProblemTemplate(load).In(language),
                        {load.inKeyFile ? keyFile : certificateFile});
}

HttpsIdentity HttpsIdentityFor(const OwnOptions& own, UiLanguage language, int64_t nowUnix) {
    HttpsIdentity result;
    if (!own.useHttps) {
        return result;
    }
    // This refuses exactly one named path before any file is read.
    if (own.certificateFile.empty() != own.keyFile.empty()) {
        result.problem = https_texts::kOneFileOnly.In(language);
        return result;
    }
    if (!own.certificateFile.empty()) {
        tls::IdentityLoad load = tls::LoadIdentityFiles(own.certificateFile, own.keyFile, nowUnix);
        if (!load.identity) {
            result.problem = IdentityProblemText(load, own.certificateFile, own.keyFile, language);
        }
        result.identity = std::move(load.identity);
        return result;
    }
    // Neither file is named, so the kept identity is used; ownCertificate is set even when none
    // could be had.
    result.identity = KeepStoredIdentity(StoredIdentityPaths(), MachineCertificateNames(), nowUnix);
    result.ownCertificate = true;
    if (!result.identity) {
        result.problem = https_texts::kCannotMake.In(language);
    }
    return result;
}

std::string GroupedFingerprint(const std::string& colonHex, int rows) {
    // "AB:CD:..." has 3 characters per byte but the last.
    const size_t bytes = (colonHex.size() + 1) / 3;
    // For 32 bytes the string has 95 characters, so (95+1)/3 = 32, and with rows 4 perRow is
    // (32+3)/4 = 8. A rows of 0 or less puts every byte on one line. Empty input gives bytes 0, so
    // the loop never divides by perRow.
    const size_t perRow =
        rows > 0 ? (bytes + static_cast<size_t>(rows) - 1) / static_cast<size_t>(rows) : bytes;
    std::string text;
    for (size_t i = 0; i < bytes; ++i) {
        if (i > 0) {
            text += i % perRow == 0 ? '\n' : ' ';
        }
        // This takes two hex digits at offset i*3 and skips the colon after them.
        text.append(colonHex, i * 3, 2);
    }
    return text;
}

}  // namespace lf
