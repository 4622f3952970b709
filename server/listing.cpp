#include "server/listing.h"

#include "server/responses.h"

namespace lf {

Response BuildListing(const ListingRequest& request, const ServingOptions& options) {
    return GeneratedResponse(ResponseKind::NotFound, options.language, request.isHead);
}

}  // namespace lf
