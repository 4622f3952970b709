#pragma once
// The texts of a listing page in English or German: its head, one row, the footer. Pure; any
// thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_language.h"
#include "server/files/listing_order.h"
#include "server/files/listing_query.h"

namespace lf {

inline constexpr std::string_view kListingResponseCode = "200 OK";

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

}  // namespace lf
