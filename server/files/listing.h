#pragma once
// The generated HTML listing of a folder, or of the drives under the virtual root, made from
// the folder's entries: what the query asks for is read in listing_query.h, the page's texts
// come from listing_page.h, the rows wait in a row_buffer.h, their order is listing_order.h's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/ui_language.h"
#include "server/common/serving_controls.h"
#include "server/common/user_notifier.h"
#include "server/files/listing_order.h"
#include "server/files/row_buffer.h"
#include "server/http/http_response.h"
#include "server/http/served_path.h"

namespace lf {

class ListingOutlet;

struct ListingRequest {
    ServedPath path;        // the folder; the virtual root's top lists the drives
    std::string queryText;  // from the first "?" on, or empty
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
    // Called on the worker thread with the Response code ("200 OK") as soon as the head is
    // composed, before the folder is read, so that the row can show it at once. May be empty.
    std::function<void(std::string_view responseCode)> headComposed{};
    // Asked now and then while the listing is made: true when its client has gone, and the
    // listing ends at once with clientGone set. May be empty.
    std::function<bool()> clientGone{};
    // The folder's names and kinds as already read for this request (the default-document
    // search); nothing: the listing reads the folder itself.
    std::optional<std::vector<platform::DirectoryEntry>> folderEntries{};
    // Where the page goes as it is made; nullptr: the response's text holds it whole.
    ListingOutlet* outlet = nullptr;
    // Called with the page's last part (its footer) before it is added; may add to it. May be
    // empty.
    std::function<void(std::string& pageEnd)> pageEnd{};
    // Put above the rows of a listing of more than kLongListingEntries entries (a link down to
    // what pageEnd adds); may be empty.
    std::string longListingTop{};
};

// A listing longer than this fills more than a phone's screen.
inline constexpr size_t kLongListingEntries = 20;

// What a listing takes from the machine besides the folder itself; tests replace parts.
struct ListingMachine {
    std::function<uint32_t()> millis;                  // the process millisecond clock
    std::function<std::vector<std::string>()> drives;  // drive roots in engine form ("C:\")
    RowMemory rowMemory;                               // the row buffer's memory

    static ListingMachine Real();
};

// Prepares the listing response (status line, headers, page) with its headLength set. Runs on
// the connection's worker thread. When the rows run out of memory the response has
// allocationFailed set and no text: nothing is to be sent, the user is to be told with
// ListingAllocationNotice and the row's Status set to ListingAllocationStatus. With an outlet
// that was used, the response's text is empty: the outlet holds where the page stands; when
// the outlet could not go on, the response has clientGone set.
Response BuildListing(ListingRequest request, const ServingOptions& options);
Response BuildListing(ListingRequest request, const ServingOptions& options,
                      const ListingMachine& machine);

Notice ListingAllocationNotice(UiLanguage language);
std::string_view ListingAllocationStatus(UiLanguage language);

}  // namespace lf
