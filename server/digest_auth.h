#pragma once
// HTTP Digest access authentication (MD5, qop "auth") with an empty user name and the server
// name as realm.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/digest_params.h"
#include "server/request.h"
#include "server/response.h"
#include "server/serving_controls.h"

namespace lf {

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
    // decodedTarget: the percent-decoded target, query still included. Any thread: the object
    // does not change after construction.
    AuthCheck Authenticate(const Request& request, std::string_view decodedTarget,
                           const ServingOptions& options) const;

    // A nonce issued now to this client address (host byte order).
    std::string MakeNonce(uint32_t clientAddress) const;

private:
    AuthCheck Refuse(Challenge challenge, const Request& request,
                     const ServingOptions& options) const;

    int64_t noncePrivateValue_;
    SecondsClock clock_;
};

}  // namespace lf
