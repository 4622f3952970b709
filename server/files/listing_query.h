#pragma once
// What a listing reads from its folder path and query text: the folder as the page names it,
// the filter pattern, the sort keys it applies and the queries its links carry. Pure; any
// thread.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/files/listing_order.h"
#include "server/http/served_path.h"

namespace lf {

// The folder as its page shows it: "docs/sub" for docs/sub/, every "./" of its folder text
// removed, trailing "/" dropped.
std::string DisplayedPath(const ServedPath& folder);

inline constexpr std::string_view kAllNamesPattern = "*.*";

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

}  // namespace lf
