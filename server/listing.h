#pragma once
// The generated HTML listing of a folder, or of the drives under the virtual root.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/listing_row_buffer.h"
#include "server/response.h"
#include "server/serving_controls.h"
#include "server/user_notifier.h"

namespace lf {

struct ListingRequest {
    std::string servedFolder;  // engine form: "" (virtual root) or ending in one backslash
    std::string relativePath;  // engine form, "" or ending in one backslash
    std::string queryText;     // from the first "?" on, or empty
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
    // Called on the worker thread with the Response code ("200 OK") as soon as the head is
    // composed, before the folder is read, so that the row can show it at once. May be empty.
    std::function<void(std::string_view responseCode)> headComposed{};
};

// What a listing takes from the machine besides the folder itself; tests replace parts.
struct ListingMachine {
    std::function<uint32_t()> millis;                  // the process millisecond clock
    std::function<std::vector<std::string>()> drives;  // drive roots in engine form ("C:\")
    RowMemory rowMemory;                               // the row buffer's memory

    static ListingMachine Real();
};

// Prepares the listing response (status line, headers, page) with ListingHeaderLength set.
// Runs on the connection's worker thread. When the rows run out of memory the response has
// allocationFailed set and no text: nothing is to be sent, the user is to be told with
// ListingAllocationNotice and the row's Status set to ListingAllocationStatus.
Response BuildListing(const ListingRequest& request, const ServingOptions& options);
Response BuildListing(const ListingRequest& request, const ServingOptions& options,
                      const ListingMachine& machine);

Notice ListingAllocationNotice(UiLanguage language);
std::string_view ListingAllocationStatus(UiLanguage language);

}  // namespace lf
