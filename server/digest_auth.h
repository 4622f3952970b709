#pragma once
// HTTP Digest access authentication (MD5, qop "auth") with an empty user name and the server
// name as realm.

#include <string>
#include <string_view>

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

class DigestAuthenticator {
public:
    DigestAuthenticator();

    // Checks the request against options.passwordDigest (called only when it is not blank).
    // decodedTarget: the percent-decoded target, query still included. Any thread.
    AuthCheck Authenticate(const Request& request, std::string_view decodedTarget,
                           const ServingOptions& options) const;
};

}  // namespace lf
