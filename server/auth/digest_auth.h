#pragma once
// HTTP Digest access authentication (RFC 2617: MD5, qop "auth") with an empty user name and
// the server name as realm: reading the Authorization value, the digest computations, the
// check, and the 401 challenge. The nonce lives in nonce.h. Any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/common/serving_controls.h"
#include "server/http/http_response.h"
#include "server/http/request.h"

namespace lf {

// Finds the parameter called name (any case) in an Authorization value and puts its value,
// without its double quotes, into value; with keepQuotes a quoted value keeps one quote at
// each end. Returns the length of the value as it stood (quotes included), or -1 when the
// parameter is missing. Only whole parameter names count, never text inside another
// parameter's name or quoted value.
int GetAuthParam(std::string_view name, std::string_view authorization, std::string& value,
                 bool keepQuotes);

// The ten Digest parameters; a missing one is empty.
struct DigestParams {
    std::string username, realm, nonce, uri, response, algorithm, cnonce, opaque, qop, nc;
};

DigestParams ExtractDigestParams(std::string_view authorization);

// 32 lower-case hex digits: MD5 over "HA1:nonce:nc:cnonce:qop:HA2" with HA2 = MD5 of
// "method:uri". Every value enters exactly as given, also when empty.
std::string DigestResponse(std::string_view ha1, std::string_view method, std::string_view uri,
                           std::string_view nonce, std::string_view nc, std::string_view cnonce,
                           std::string_view qop);

// The stored password digest: HA1 for the empty user name, with the server name as realm, as
// 32 upper-case hex digits; empty for an empty password, which removes the password. The
// composed text is wiped before it is released.
std::string MakePasswordDigest(std::string_view serverName, std::string_view password);

struct AuthCheck {
    bool accepted = false;
    // "Authentication-Info: ..." (no line end) for every 200 response to an accepted request.
    std::string authenticationInfo;
    // The prepared 401 response when not accepted.
    Response refusal;
};

enum class Challenge {
    Original,     // no credentials
    BadChecksum,  // wrong digest, wrong user name or password, or a uri for another resource
    StaleNonce,   // expired, malformed or foreign nonce: the client may retry with a fresh one
};

// The 401 response with its challenge; the page is omitted for HEAD.
Response UnauthorizedResponse(Challenge challenge, std::string_view realm, std::string_view nonce,
                              bool isHead);

// "Authentication-Info: ..." for an accepted request, with the received parameters.
std::string AuthenticationInfoLine(std::string_view nextNonce, std::string_view ha1,
                                   const DigestParams& received);

// True when the Digest uri names the requested resource: the whole target, or its path when the
// client left the query out.
bool UriNamesTarget(std::string_view uri, std::string_view rawTarget);

class DigestAuthenticator {
public:
    using SecondsClock = std::function<int64_t()>;

    // A fresh secret for this run and the system clock.
    DigestAuthenticator();
    // A given secret and clock (seconds since 1970), for tests.
    DigestAuthenticator(int64_t noncePrivateValue, SecondsClock clock);

    // Checks the request against options.passwordDigest (called only when it is not blank).
    // Any thread: the object does not change after construction.
    AuthCheck Authenticate(const Request& request, const ServingOptions& options) const;

    // A nonce issued now to this client address (host byte order).
    std::string MakeNonce(uint32_t clientAddress) const;

private:
    AuthCheck Refuse(Challenge challenge, const Request& request,
                     const ServingOptions& options) const;

    int64_t noncePrivateValue_;
    SecondsClock clock_;
};

}  // namespace lf
