#pragma once
// The texts of a listing page: response head, page head with the column headers, rows, footer
// and the page for an empty folder, in English or German. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_language.h"
#include "server/listing_entry.h"
#include "server/listing_query.h"

namespace lf {

// The page up to the column headers; links == nullptr gives plain labels (no client sorting).
std::string ListingPageHead(UiLanguage language, std::string_view displayedPath,
                            std::string_view serverName, const ColumnLinkQueries* links);

// Status line and headers, blank line included; the Authentication-Info line (without its line
// end) follows the Date line when it is not empty.
std::string ListingResponseHead(std::string_view authenticationInfo);

// One row: a folder's or drive's link carries the query along, a file's is its bare name.
std::string ListingRow(const ListingEntry& entry, std::string_view queryText);
// The same row appended to `out`.
void AppendListingRow(std::string& out, const ListingEntry& entry, std::string_view queryText);

// Totals and build time; no elapsed time reads "&lt;10 milliseconds".
std::string ListingFooter(UiLanguage language, uint64_t count, uint64_t totalBytes,
                          std::optional<uint32_t> elapsedMillis);

// What follows the page head when there is nothing to list.
std::string EmptyListingTail(UiLanguage language);

}  // namespace lf
