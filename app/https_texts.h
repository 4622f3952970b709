/*
 * Holds the HTTPS texts as pairs, English first and German second; In(language) chooses one. Most
 * are refusal sentences whose one %s is filled by FillTemplate with the path of the file at fault,
 * as IdentityProblemText does. kOneFileOnly and kCannotMake have no place to fill and are shown as
 * they are. The last two are labels that FingerprintLines puts before each hex value, followed by
 * a space.
 */
#pragma once
// The texts of HTTPS in both interface languages: why Start is refused and the fingerprint
// lines. The "%s" places take the file's name.

#include "platform/ui_language.h"

namespace lf::https_texts {

inline constexpr Bilingual kMissing{"The HTTPS file %s does not exist.",
                                    "Die HTTPS-Datei %s existiert nicht."};
inline constexpr Bilingual kUnreadable{"The HTTPS file %s cannot be read.",
                                       "Die HTTPS-Datei %s kann nicht gelesen werden."};
// These two split the NotPem case: kNoCertificate is used for the certificate file, and kNoKey for
// the key file.
inline constexpr Bilingual kNoCertificate{"The file %s holds no PEM certificate.",
                                          "Die Datei %s enthält kein PEM-Zertifikat."};
inline constexpr Bilingual kNoKey{"The file %s holds no PEM private key.",
                                  "Die Datei %s enthält keinen privaten PEM-Schlüssel."};
inline constexpr Bilingual kKeyEncrypted{
    "The private key in %s is protected by a passphrase; name a key without one.",
    "Der private Schlüssel in %s ist durch eine Passphrase geschützt; wählen Sie einen "
    "Schlüssel ohne."};
inline constexpr Bilingual kKeyMismatch{"The private key in %s does not belong to the certificate.",
                                        "Der private Schlüssel in %s gehört nicht zum Zertifikat."};
inline constexpr Bilingual kExpired{"The certificate in %s has expired.",
                                    "Das Zertifikat in %s ist abgelaufen."};
inline constexpr Bilingual kNotYetValid{"The certificate in %s is not valid yet.",
                                        "Das Zertifikat in %s ist noch nicht gültig."};
inline constexpr Bilingual kOneFileOnly{
    "HTTPS needs both a certificate file and a key file, or neither.",
    "HTTPS braucht eine Zertifikatsdatei und eine Schlüsseldatei, oder keine von beiden."};
// Besides a kept identity that cannot be made, this also serves as the fallback for a load that
// reports no named problem.
inline constexpr Bilingual kCannotMake{"No HTTPS certificate could be made.",
                                       "Es konnte kein HTTPS-Zertifikat erstellt werden."};

// The headless program's lines after the addresses.
inline constexpr Bilingual kCertificateSha256{"Certificate SHA-256:", "Zertifikat SHA-256:"};
// The label shows the form a pinning client expects, which is why the public key's hash is printed
// next to it.
inline constexpr Bilingual kPublicKeySha256{
    "Public key SHA-256 (curl --pinnedpubkey sha256//...):",
    "Öffentlicher Schlüssel SHA-256 (curl --pinnedpubkey sha256//...):"};

}  // namespace lf::https_texts
