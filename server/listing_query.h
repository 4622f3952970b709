#pragma once
// What a listing reads from its folder path and query text: the displayed path, the filter
// pattern, the accepted sort keys and the queries of the column header links. Pure functions;
// called on the connection's worker thread.

#include <string>
#include <string_view>
#include <vector>

namespace lf {

inline constexpr std::string_view kAllNamesPattern = "*.*";

enum class SortColumn { Name, Size, Type };

struct SortToken {
    SortColumn column = SortColumn::Name;
    int direction = +1;  // +1 ascending ("=A"), -1 descending ("=D")

    bool operator==(const SortToken&) const = default;
};

// "docs\sub\" reads "docs/sub": backslashes turned, every "./" removed, trailing "/" dropped.
std::string DisplayedPath(std::string_view relativePath);

// The text after the first "?Filter=" up to the next "?", or "*.*"; with path hacking refused,
// a pattern holding ".." or any of :"<>| becomes "*.txt".
std::string FilterPattern(std::string_view queryText, bool noPathHacking);

// The sort keys of the query in their order. "N=A" is always taken, "N=D" only while no name
// key has been taken; likewise S= and T=. Anything else is skipped.
std::vector<SortToken> AcceptedSortTokens(std::string_view queryText);

// The unencoded targets of the three column header links: each keeps the other columns' keys
// and reverses its own column (ascending when it is not sorted), then carries the filter.
struct ColumnLinkQueries {
    std::string name;
    std::string size;
    std::string type;
};
ColumnLinkQueries BuildColumnLinkQueries(std::string_view queryText, std::string_view pattern);

}  // namespace lf
