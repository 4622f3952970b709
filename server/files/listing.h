#pragma once
// The generated HTML listing of a folder, or of the drives under the virtual root: what the
// query asks for, the folder's entries, the page texts in English or German, and the growable
// buffer that holds the rows. The order of the rows lives in listing_order.h.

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
#include "server/http/http_response.h"
#include "server/http/served_path.h"

namespace lf {

class ListingOutlet;

// Where the row buffer's memory comes from: realloc's contract (nullptr on failure, the old
// block then untouched). Tests pass one that fails.
using RowMemory = std::function<void*(void* block, size_t bytes)>;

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

// --- What a listing reads from its folder path and query text. Pure; any thread.

inline constexpr std::string_view kAllNamesPattern = "*.*";

// The folder as its page shows it: "docs/sub" for docs/sub/, every "./" of its folder text
// removed, trailing "/" dropped.
std::string DisplayedPath(const ServedPath& folder);

// The text after the first "?Filter=" up to the next "?", or "*.*"; with path hacking refused,
// a pattern IsRefusedPath refuses becomes "*.txt".
std::string FilterPattern(std::string_view queryText, bool noPathHacking);

// The sort keys of the query in their order. "N=A" is always taken, "N=D" only while no name
// key has been taken; likewise S= and T=. Anything else is skipped.
std::vector<SortToken> AcceptedSortTokens(std::string_view queryText);

// A query up to this length travels in the links as it came; a longer one is replaced there by
// what the page understands of it, so a page costs per folder, not per query byte.
inline constexpr size_t kMaxLinkedQuery = 1024;
// The most sort keys a listing applies; browsing by the column links never needs more than 3.
inline constexpr size_t kMaxAppliedSortKeys = 16;

// What a listing takes from its query text, worked out once per listing.
struct ListingQuery {
    std::string pattern;              // FilterPattern
    std::vector<SortToken> sortKeys;  // applied: a key repeating the one before is skipped
    std::vector<SortToken> linkKeys;  // what the column links carry
    std::string folderLinkQuery;      // what folder links carry, not yet encoded
};
ListingQuery ReadListingQuery(std::string_view queryText, bool noPathHacking);

// The unencoded targets of the three column header links: each keeps the other columns' keys
// and reverses its own column (ascending when it is not sorted), then carries the filter.
struct ColumnLinkQueries {
    std::string name;
    std::string size;
    std::string type;
};
ColumnLinkQueries BuildColumnLinkQueries(std::span<const SortToken> keys, std::string_view pattern);

// --- The texts of a listing page. Pure; any thread.

// The page up to the column headers; links == nullptr gives plain labels (no client sorting).
std::string ListingPageHead(UiLanguage language, std::string_view displayedPath,
                            std::string_view serverName, const ColumnLinkQueries* links);

// Status line and headers, blank line included; the Authentication-Info line (without its line
// end) follows the Date line when it is not empty.
std::string ListingResponseHead(std::string_view authenticationInfo);

// One row appended to `out`: a folder's or drive's link carries the (encoded) query along, a
// file's is its bare name.
void AppendListingRow(std::string& out, const ListingEntry& entry,
                      std::string_view encodedLinkQuery);
void AppendListingRow(std::string& out, std::string_view name, uint64_t size, bool isFolder,
                      bool isDrive, std::string_view encodedLinkQuery);

// Totals, build time and the product page link; no elapsed time reads "&lt;10 milliseconds".
std::string ListingFooter(UiLanguage language, uint64_t count, uint64_t totalBytes,
                          std::optional<uint32_t> elapsedMillis, std::string_view productPageUrl);

// What follows the page head when there is nothing to list.
std::string EmptyListingTail(UiLanguage language, std::string_view productPageUrl);

// --- The growable text that holds a listing's rows after the first. Used by one thread.
class RowBuffer {
public:
    static constexpr size_t kStep = 1'048'576;   // initial size and growth
    static constexpr size_t kReserve = 131'072;  // room kept free after every row

    explicit RowBuffer(RowMemory memory);
    ~RowBuffer();
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    // Takes the first block; false when it cannot be had.
    bool Obtain();
    // Adds one row, then grows by one step when less than the reserve is left; false (with the
    // buffer released) when it cannot grow.
    bool Append(std::string_view row);
    void Release();
    // Forgets the rows, keeping the memory for the next ones.
    void Empty() { length_ = 0; }

    std::string_view Text() const { return {block_, length_}; }
    size_t Capacity() const { return capacity_; }

private:
    bool Grow();

    RowMemory memory_;
    char* block_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

}  // namespace lf
