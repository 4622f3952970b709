/*
 * Reads what a listing takes from its query text, which is a run of pieces that each follow a "?":
 * the filter pattern, the sort tokens it recognises, and the queries its folder and column links
 * carry. ReadListingQuery combines the filter with the accepted tokens and caps and deduplicates
 * the keys it applies. BuildColumnLinkQueries turns keys and pattern into the three header
 * targets.
 */
#include "server/files/listing_query.h"

#include <array>

#include "platform/paths.h"
#include "server/http/html_encoding.h"

namespace lf {
namespace {

struct TokenText {
    std::string_view text;
    SortToken token;
};

// These are the only sort pieces recognised, matched whole and case-sensitively. The same table
// maps a token back to its text when links are rebuilt.
constexpr std::array<TokenText, 6> kSortTokens = {{
    {"N=A", {SortColumn::Name, +1}},
    {"N=D", {SortColumn::Name, -1}},
    {"S=A", {SortColumn::Size, +1}},
    {"S=D", {SortColumn::Size, -1}},
    {"T=A", {SortColumn::Type, +1}},
    {"T=D", {SortColumn::Type, -1}},
}};

// Every piece after a "?" up to the next "?" or the end.
std::vector<std::string_view> QueryPieces(std::string_view queryText) {
    std::vector<std::string_view> pieces;
    size_t mark = queryText.find('?');
    while (mark != std::string_view::npos) {
        size_t next = queryText.find('?', mark + 1);
        pieces.push_back(queryText.substr(
            mark + 1, next == std::string_view::npos ? std::string_view::npos : next - mark - 1));
        mark = next;
    }
    return pieces;
}

std::optional<SortToken> SortTokenOf(std::string_view piece) {
    for (const TokenText& known : kSortTokens) {
        if (piece == known.text) {
            return known.token;
        }
    }
    return std::nullopt;
}

std::string_view TokenTextOf(const SortToken& token) {
    for (const TokenText& known : kSortTokens) {
        if (known.token == token) {
            return known.text;
        }
    }
    return {};
}

// "**" matches what "*" does: a long pattern keeps its meaning in a short link.
std::string CollapsedStars(std::string_view pattern) {
    std::string collapsed;
    for (char c : pattern) {
        // A star is dropped only when the previous kept character is a star, so "a***b" becomes
        // "a*b".
        if (c != '*' || collapsed.empty() || collapsed.back() != '*') {
            collapsed.push_back(c);
        }
    }
    return collapsed;
}

}  // namespace

std::string DisplayedPath(const ServedPath& folder) {
    std::string path = folder.FolderText();
    // The search resumes at the erase point, so "docs/./sub/" becomes "docs/sub/" before the
    // trailing slashes are dropped.
    for (size_t at = path.find("./"); at != std::string::npos; at = path.find("./", at)) {
        path.erase(at, 2);
    }
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string FilterPattern(std::string_view queryText, bool noPathHacking) {
    static constexpr std::string_view key = "?Filter=";
    size_t at = queryText.find(key);
    if (at == std::string_view::npos) {
        return std::string(kAllNamesPattern);
    }
    std::string_view rest = queryText.substr(at + key.size());
    std::string pattern(rest.substr(0, rest.find('?')));
    if (noPathHacking && IsRefusedPath(pattern, RefusalOf::FilterPattern)) {
        return "*.txt";
    }
    return pattern;
}

std::vector<SortToken> AcceptedSortTokens(std::string_view queryText) {
    std::vector<SortToken> accepted;
    std::array<bool, 3> columnTaken{};
    for (std::string_view piece : QueryPieces(queryText)) {
        std::optional<SortToken> token = SortTokenOf(piece);
        if (!token) {
            continue;
        }
        // Example: "?N=D?N=D?S=A?N=A" accepts N=D, skips the second N=D because a name key is
        // already taken, then accepts S=A and N=A.
        bool& taken = columnTaken[static_cast<size_t>(token->column)];
        // Ascending is always taken; descending only as the column's first key.
        if (token->direction < 0 && taken) {
            continue;
        }
        taken = true;
        accepted.push_back(*token);
    }
    return accepted;
}

ListingQuery ReadListingQuery(std::string_view queryText, bool noPathHacking) {
    ListingQuery query;
    query.pattern = FilterPattern(queryText, noPathHacking);
    std::vector<SortToken> accepted = AcceptedSortTokens(queryText);
    for (const SortToken& key : accepted) {
        if (query.sortKeys.size() == kMaxAppliedSortKeys) {
            break;
        }
        // Sorting again by the key just applied leaves the order as it is.
        if (query.sortKeys.empty() || !(query.sortKeys.back() == key)) {
            query.sortKeys.push_back(key);
        }
    }
    // A short query goes into folder links unchanged, and the column links keep every accepted
    // token, duplicates included.
    if (queryText.size() <= kMaxLinkedQuery) {
        query.linkKeys = std::move(accepted);
        query.folderLinkQuery = queryText;
        return query;
    }
    // A long query is rebuilt from the applied keys plus the filter with its star runs collapsed;
    // the default "*.*" filter is left out.
    query.linkKeys = query.sortKeys;
    for (const SortToken& key : query.linkKeys) {
        query.folderLinkQuery.append("?").append(TokenTextOf(key));
    }
    if (query.pattern != kAllNamesPattern) {
        query.folderLinkQuery.append("?Filter=").append(CollapsedStars(query.pattern));
    }
    return query;
}

ColumnLinkQueries BuildColumnLinkQueries(std::span<const SortToken> keys,
                                         std::string_view pattern) {
    std::array<std::string, 3> links;
    std::array<int, 3> direction{};  // 0: not sorted
    // The last key for a column decides that column's direction. Every key is also copied, in
    // order, into the other two columns' links.
    for (const SortToken& token : keys) {
        const auto own = static_cast<size_t>(token.column);
        direction[own] = token.direction;
        for (size_t column = 0; column < links.size(); ++column) {
            if (column != own) {
                links[column].append("?").append(TokenTextOf(token));
            }
        }
    }
    static constexpr std::array<std::string_view, 3> reverse = {"N", "S", "T"};
    for (size_t column = 0; column < links.size(); ++column) {
        links[column].append("?").append(reverse[column]);
        // Each column reverses its own direction: ascending becomes "=D", and descending or
        // unsorted becomes "=A". Example: keys N=A, S=D give name "?S=D?N=D", size "?N=A?S=A" and
        // type "?N=A?S=D?T=A".
        links[column].append(direction[column] > 0 ? "=D" : "=A");
        if (pattern != kAllNamesPattern) {
            links[column].append("?Filter=").append(pattern);
        }
    }
    return {std::move(links[0]), std::move(links[1]), std::move(links[2])};
}

}  // namespace lf
