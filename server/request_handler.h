#pragma once
// Turns a parsed request into its response: method check, path mapping and access checks,
// then a redirect, refusal, file or listing.

#include "server/request.h"
#include "server/response.h"
#include "server/serving_controls.h"

namespace lf {

class DigestAuthenticator;

// Prepares the response to a GET or HEAD request (any other method gets 501). Touches the file
// system, never the socket; a file response comes back with its header and an open file.
Response PrepareResponse(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator);

}  // namespace lf
