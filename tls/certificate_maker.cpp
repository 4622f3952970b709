/*
 * Makes a self-signed TLS server certificate and its private key, both as PEM text.
 * MakeSelfSignedCertificate keeps a given key when it is a P-256 EC key and makes a new one
 * otherwise. It then builds a version 3 certificate with a random serial, a validity period
 * backdated by an hour and a subject common name that is the lower-cased host name or "localhost".
 * Server-only extensions and the alternative names follow, and the certificate is signed with
 * SHA-256. A failing step before signing clears the OpenSSL error queue and yields std::nullopt.
 */
#include "tls/certificate_maker.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cctype>
#include <ctime>

#include "tls/openssl_handles.h"

namespace lf::tls {
namespace {

// A phone whose clock runs a little behind still accepts a certificate made a moment ago.
constexpr int64_t kBackdateSeconds = 3600;
constexpr int64_t kSecondsPerDay = 86400;

// A DNS label set: letters, digits, hyphens and dots, nothing else (a host name with other
// characters is left out rather than put into the certificate mangled).
bool IsDnsName(const std::string& name) {
    // A text DNS name is at most 253 characters, and an empty name or one that starts or ends with
    // a dot is refused before its characters are checked.
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.back() == '.') {
        return false;
    }
    // Each char goes to isalnum as unsigned char, since a negative char value is outside what the
    // <cctype> functions accept.
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::string Lowercase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The stored key is reused only when it parses and is an EC key on prime256v1. An empty,
// unreadable, non-EC or other-curve key falls through to a newly generated P-256 key.
OpenSslPtr<EVP_PKEY> P256Key(std::string_view keyPem) {
    if (!keyPem.empty()) {
        const std::string text(keyPem);
        OpenSslPtr<BIO> bio = ReadingBio(text);
        OpenSslPtr<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                                     : nullptr);
        char group[32] = {};
        size_t length = 0;
        if (key && EVP_PKEY_is_a(key.get(), "EC") &&
            EVP_PKEY_get_utf8_string_param(key.get(), "group", group, sizeof group, &length) == 1 &&
            std::string_view(group) == SN_X9_62_prime256v1) {
            return key;
        }
        // The failed parse leaves entries on the thread's error queue, and clearing them keeps
        // them from showing up behind later OpenSSL calls.
        ERR_clear_error();
    }
    return OpenSslPtr<EVP_PKEY>(EVP_EC_gen(SN_X9_62_prime256v1));
}

// 128 random bits, the top one cleared so the serial is positive in its DER form.
bool SetRandomSerial(X509* certificate) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    bytes[0] &= 0x7f;
    // The first byte now lies in 0x01..0x7f, so the serial is nonzero and its DER form is always
    // exactly 16 bytes, with no leading zero byte.
    bytes[0] |= 0x01;  // never zero
    OpenSslPtr<BIGNUM> number(BN_bin2bn(bytes, sizeof bytes, nullptr));
    if (!number) {
        return false;
    }
    OpenSslPtr<ASN1_INTEGER> serial(BN_to_ASN1_INTEGER(number.get(), nullptr));
    return serial && X509_set_serialNumber(certificate, serial.get()) == 1;
}

bool SetValidity(X509* certificate, int64_t nowUnix) {
    // The end is counted from the backdated start, so the full kCertificateValidityDays span
    // follows notBefore. With nowUnix 1000000, notBefore is 996400.
    const time_t start = static_cast<time_t>(nowUnix - kBackdateSeconds);
    const time_t end =
        static_cast<time_t>(nowUnix - kBackdateSeconds + kCertificateValidityDays * kSecondsPerDay);
    return ASN1_TIME_set(X509_getm_notBefore(certificate), start) != nullptr &&
           ASN1_TIME_set(X509_getm_notAfter(certificate), end) != nullptr;
}

bool SetSubject(X509* certificate, const std::string& commonName) {
    X509_NAME* name = X509_get_subject_name(certificate);
    // An X.509 common name holds at most 64 characters. Setting the issuer to the same name makes
    // the certificate self-issued.
    const std::string shortened = commonName.substr(0, 64);
    return X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>(shortened.c_str()), -1,
                                      -1, 0) == 1 &&
           X509_set_issuer_name(certificate, name) == 1;
}

bool AddDnsName(GENERAL_NAMES* names, const std::string& text) {
    ASN1_IA5STRING* value = ASN1_IA5STRING_new();
    GENERAL_NAME* name = GENERAL_NAME_new();
    // Until GENERAL_NAME_set0_value runs, both objects belong to this function and are freed here
    // on failure. After it, the string belongs to the name.
    if (value == nullptr || name == nullptr ||
        ASN1_STRING_set(value, text.data(), static_cast<int>(text.size())) != 1) {
        ASN1_IA5STRING_free(value);
        GENERAL_NAME_free(name);
        return false;
    }
    GENERAL_NAME_set0_value(name, GEN_DNS, value);
    return sk_GENERAL_NAME_push(names, name) > 0;
}

// Text that a2i_IPADDRESS cannot parse is skipped with success, so one unusable entry does not
// stop the certificate.
bool AddIpAddress(GENERAL_NAMES* names, const std::string& dotted) {
    ASN1_OCTET_STRING* value = a2i_IPADDRESS(dotted.c_str());
    if (value == nullptr) {
        ERR_clear_error();
        return true;  // not an address: left out
    }
    GENERAL_NAME* name = GENERAL_NAME_new();
    if (name == nullptr) {
        ASN1_OCTET_STRING_free(value);
        return false;
    }
    GENERAL_NAME_set0_value(name, GEN_IPADD, value);
    return sk_GENERAL_NAME_push(names, name) > 0;
}

bool AddSubjectAltNames(X509* certificate, const CertificateNames& names) {
    OpenSslPtr<GENERAL_NAMES> list(GENERAL_NAMES_new());
    if (!list) {
        return false;
    }
    // For host "MyPC" the names are "mypc", then "mypc.local", then "localhost", then each
    // parsable IPv4 address. A host already ending in ".local" gets no second suffix, and host
    // "localhost" is not added twice.
    const std::string host = Lowercase(names.hostName);
    bool added = true;
    if (IsDnsName(host) && host != "localhost") {
        added = AddDnsName(list.get(), host);
        if (!host.ends_with(".local")) {
            added = added && AddDnsName(list.get(), host + ".local");
        }
    }
    added = added && AddDnsName(list.get(), "localhost");
    for (const std::string& address : names.ipv4Addresses) {
        added = added && AddIpAddress(list.get(), address);
    }
    // X509_add1_ext_i2d stores an encoded copy, and the list itself is freed by its OpenSslPtr.
    return added && X509_add1_ext_i2d(certificate, NID_subject_alt_name, list.get(), 0,
                                      X509V3_ADD_DEFAULT) == 1;
}

bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is given as both issuer and subject. The "hash" subject key identifier is
    // taken from its public key, so AddProfile must run after X509_set_pubkey.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    // X509_add_ext keeps its own copy, so the extension built here is freed whatever the outcome.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool AddProfile(X509* certificate) {
    return AddExtension(certificate, NID_basic_constraints, "critical,CA:FALSE") &&
           AddExtension(certificate, NID_key_usage, "critical,digitalSignature") &&
           AddExtension(certificate, NID_ext_key_usage, "serverAuth") &&
           AddExtension(certificate, NID_subject_key_identifier, "hash");
}

// The key is written without a cipher or passphrase, as plain PEM.
std::optional<MadeCertificate> Pem(X509* certificate, EVP_PKEY* key) {
    OpenSslPtr<BIO> certificateBio(BIO_new(BIO_s_mem()));
    OpenSslPtr<BIO> keyBio(BIO_new(BIO_s_mem()));
    if (!certificateBio || !keyBio || PEM_write_bio_X509(certificateBio.get(), certificate) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return std::nullopt;
    }
    MadeCertificate made{BioText(certificateBio.get()), BioText(keyBio.get())};
    // The memory BIO's copy of the key is wiped before it is freed.
    char* data = nullptr;
    if (long length = BIO_get_mem_data(keyBio.get(), &data); length > 0) {
        OPENSSL_cleanse(data, static_cast<size_t>(length));
    }
    return made;
}

}  // namespace

std::optional<MadeCertificate> MakeSelfSignedCertificate(const CertificateNames& names,
                                                         int64_t nowUnix, std::string_view keyPem) {
    OpenSslPtr<EVP_PKEY> key = P256Key(keyPem);
    OpenSslPtr<X509> certificate(X509_new());
    // The name is checked before lower-casing, since IsDnsName accepts letters of either case. A
    // name that fails the check gives a common name of "localhost".
    const std::string host = IsDnsName(names.hostName) ? Lowercase(names.hostName) : "localhost";
    // The chain stops at the first failure. The public key goes in before the extensions that hash
    // it, and signing comes last so that the signature covers every extension.
    const bool made =
        key && certificate && X509_set_version(certificate.get(), X509_VERSION_3) == 1 &&
        SetRandomSerial(certificate.get()) && SetValidity(certificate.get(), nowUnix) &&
        SetSubject(certificate.get(), host) && X509_set_pubkey(certificate.get(), key.get()) == 1 &&
        AddProfile(certificate.get()) && AddSubjectAltNames(certificate.get(), names) &&
        X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
    if (!made) {
        ERR_clear_error();
        return std::nullopt;
    }
    return Pem(certificate.get(), key.get());
}

}  // namespace lf::tls
