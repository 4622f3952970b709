#include "server/request_handler.h"

#include "server/digest_auth.h"
#include "server/file_response.h"
#include "server/listing.h"
#include "server/path_mapping.h"
#include "server/percent_decoding.h"
#include "server/responses.h"

namespace lf {

Response PrepareResponse(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator) {
    if (request.method == Request::Method::Other) {
        return GeneratedResponse(ResponseKind::NotImplemented, options.language, false);
    }
    DecodedTarget decoded = DecodeTarget(request.target);
    std::string authenticationInfo;
    if (!IsBlank(options.passwordDigest)) {
        AuthCheck check =
            authenticator.Authenticate(request, decoded.path + decoded.query, options);
        if (!check.accepted) {
            return std::move(check.refusal);
        }
        authenticationInfo = std::move(check.authenticationInfo);
    }
    MappedPath mapped = MapRequestPath(decoded, request.host, request.IsHead(), options);
    switch (mapped.kind) {
        case MappedPath::Kind::Answered:
            break;
        case MappedPath::Kind::File:
            return BuildFileResponse(
                FileRequest{std::move(mapped.servedFolder), std::move(mapped.relativePath),
                            request.IsHead(), std::move(authenticationInfo)},
                options.language);
        case MappedPath::Kind::Folder:
            return BuildListing(
                ListingRequest{std::move(mapped.servedFolder), std::move(mapped.relativePath),
                               std::move(mapped.queryText), request.IsHead(),
                               std::move(authenticationInfo)},
                options);
    }
    return std::move(mapped.answer);
}

}  // namespace lf
