#pragma once
// The Digest computations (RFC 2617, MD5, qop "auth") shared by the check and the programs
// that set a password. Any thread.

#include <string>
#include <string_view>

namespace lf {

// 32 lower-case hex digits: MD5 over "HA1:nonce:nc:cnonce:qop:HA2" with HA2 = MD5 of
// "method:uri". Every value enters exactly as given, also when empty.
std::string DigestResponse(std::string_view ha1, std::string_view method, std::string_view uri,
                           std::string_view nonce, std::string_view nc, std::string_view cnonce,
                           std::string_view qop);

// The stored password digest: HA1 for the empty user name, with the server name as realm, as
// 32 upper-case hex digits; empty for an empty password, which removes the password. The
// composed text is wiped before it is released.
std::string MakePasswordDigest(std::string_view serverName, std::string_view password);

// Compares without an early exit on the first differing byte, so the time taken does not tell
// how much of a secret a guess got right. Lengths are not secret.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace lf
