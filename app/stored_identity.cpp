/*
 * Keeps one self-signed HTTPS certificate and key on disk across runs. KeepStoredIdentity loads
 * both files and returns them while more than kRenewWithinDays remain. Otherwise it makes a new
 * certificate, handing the maker whatever key text still reads. WriteIdentity writes the key
 * before the certificate, and KeepPrivate resets the key file's mode whenever the key is kept or
 * written. Key text held in memory is wiped with OPENSSL_cleanse once it is no longer needed.
 */
#include "app/stored_identity.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_replace.h"
#include "platform/name_resolution.h"
#include "platform/paths.h"
#include "tls/identity_loader.h"

namespace lf {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A missing or unreadable file gives an empty string, which is then passed to the maker as the old
// key.
std::string ReadKeyText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// Readable by the user alone, whatever happened to the file since we wrote it.
void KeepPrivate(const std::string& keyPath) {
    struct stat info {};
    // Only the group and other bits (077) are tested; if any is set, the mode becomes 0600, owner
    // read and write. A failed stat leaves the file untouched.
    if (::stat(keyPath.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        ::chmod(keyPath.c_str(), 0600);
    }
}

bool WriteIdentity(const StoredIdentityFiles& files, const tls::MadeCertificate& made,
                   bool keyIsNew) {
    // Errors from making the folder are discarded; only the file writes decide the result.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(files.keyPath).parent_path(),
                                        ignored);
    // The key first: a crash between the two leaves a key whose certificate is made again.
    if (keyIsNew && !platform::ReplaceFileContents(files.keyPath, made.privateKeyPem, 0600)) {
        return false;
    }
    KeepPrivate(files.keyPath);
    return platform::ReplaceFileContents(files.certificatePath, made.certificatePem, 0644);
}

}  // namespace

StoredIdentityFiles StoredIdentityPaths() {
    const std::string folder = platform::ConfigHome() + "/Lanternfield/";
    return {folder + "https-certificate.pem", folder + "https-key.pem"};
}

tls::CertificateNames MachineCertificateNames() {
    return {platform::LocalHostName(), platform::LocalIPv4Addresses()};
}

std::shared_ptr<const tls::TlsIdentity> KeepStoredIdentity(const StoredIdentityFiles& files,
                                                           const tls::CertificateNames& names,
                                                           int64_t nowUnix) {
    tls::IdentityLoad stored =
        tls::LoadIdentityFiles(files.certificatePath, files.keyPath, nowUnix);
    // Kept while more than 30 days (2592000 seconds) remain: 31 days left keeps it, exactly 30
    // renews. A failed load gives no identity and falls through to making one.
    if (stored.identity &&
        stored.identity->notAfterUnix - nowUnix > kRenewWithinDays * kSecondsPerDay) {
        KeepPrivate(files.keyPath);
        return stored.identity;
    }
    // Renewed, or replaced: a key that still reads is kept, so a pinned key still holds.
    std::string keyText = ReadKeyText(files.keyPath);
    std::optional<tls::MadeCertificate> made =
        tls::MakeSelfSignedCertificate(names, nowUnix, keyText);
    // The key counts as new only when the maker returned text different from what was read.
    const bool keyIsNew = made && made->privateKeyPem != keyText;
    // Wiped before the null check, so the old key text is cleared on both paths.
    OPENSSL_cleanse(keyText.data(), keyText.size());
    if (!made) {
        return nullptr;
    }
    // The write result is not used: the identity below is built from the PEM texts in memory, so
    // this run has it even when the files could not be written.
    WriteIdentity(files, *made, keyIsNew);
    tls::IdentityLoad fresh =
        tls::IdentityFromPem(made->certificatePem, made->privateKeyPem, nowUnix);
    // The key text is wiped only after the identity has been built from it.
    OPENSSL_cleanse(made->privateKeyPem.data(), made->privateKeyPem.size());
    return fresh.identity;
}

}  // namespace lf
