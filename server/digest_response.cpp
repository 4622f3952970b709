/*
 * Computes the MD5 Digest values: the expected response for qop auth, the stored HA1 for the empty
 * user name, and a comparison of a received response that does not stop at the first difference.
 */
#include "server/digest_response.h"

#include <string.h>

#include <algorithm>
#include <cctype>

#include "server/md5.h"

namespace lf {

std::string DigestResponse(std::string_view ha1, std::string_view method, std::string_view uri,
                           std::string_view nonce, std::string_view nc, std::string_view cnonce,
                           std::string_view qop) {
    std::string a2;
    a2.append(method).append(":").append(uri);
    std::string ha2 = Md5Hex(a2);
    std::string text;
    text.append(ha1).append(":").append(nonce).append(":").append(nc);
    text.append(":").append(cnonce).append(":").append(qop).append(":").append(ha2);
    return Md5Hex(text);
}

std::string MakePasswordDigest(std::string_view serverName, std::string_view password) {
    if (password.empty()) {
        return {};
    }
    std::string composed;
    // Reserving the exact final size keeps the appends from reallocating, so no unwiped copy of
    // the password is left in a freed buffer.
    composed.reserve(serverName.size() + password.size() + 2);
    // The leading colon follows the empty user name, giving user:realm:password with no user.
    composed.append(":").append(serverName).append(":").append(password);
    std::string digest = Md5Hex(composed);
    explicit_bzero(composed.data(), composed.size());
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return digest;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    volatile unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // A XOR is zero only where two bytes agree; for example, 'a' against 'c' gives 0x02, and
        // any nonzero bit survives the OR. volatile keeps the loop from being cut short.
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace lf
