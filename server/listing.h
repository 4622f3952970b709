#pragma once
// The generated HTML listing of a folder, or of the drives under the virtual root.

#include <string>

#include "server/response.h"
#include "server/serving_controls.h"

namespace lf {

struct ListingRequest {
    std::string servedFolder;  // engine form: "" (virtual root) or ending in one backslash
    std::string relativePath;  // engine form, "" or ending in one backslash
    std::string queryText;     // from the first "?" on, or empty
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
};

// Prepares the listing response (status line, headers, page) with ListingHeaderLength set.
Response BuildListing(const ListingRequest& request, const ServingOptions& options);

}  // namespace lf
