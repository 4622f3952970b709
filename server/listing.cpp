/*
 * Builds the whole response for a folder listing: the HTTP head, the page head with optional sort
 * links, one row per entry and a footer with count, total size and time. When both the served
 * folder and the relative path are empty, the drives are listed instead. Entries are read, sorted
 * by the query's tokens unless client sorting is off, then printed and released one by one. Any
 * failed allocation, whether thrown or reported by the row buffer, yields a response that holds
 * only the status code and the allocationFailed flag.
 */
#include "server/listing.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/paths.h"
#include "server/listing_entry.h"
#include "server/listing_page.h"
#include "server/listing_query.h"
#include "server/listing_sort.h"

namespace lf {
namespace {

constexpr std::string_view kListingResponseCode = "200 OK";

std::vector<ListingEntry> DriveEntries(const std::vector<std::string>& drives) {
    std::vector<ListingEntry> entries;
    for (std::string name : drives) {
        // Example: "C:\" becomes "C:".
        while (!name.empty() && name.back() == '\\') {
            name.pop_back();
        }
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        entries.push_back(ListingEntry{std::move(name), 0, true, true});
    }
    return entries;
}

// Enumerates folder + "\" + pattern as one search would: a pattern holding a separator searches
// the folder it names.
std::vector<ListingEntry> FolderEntries(const std::string& folder, std::string_view pattern) {
    std::string search = folder;
    // folder is never empty here, since Build lists drives for the empty root.
    if (search.back() != '\\') {
        search.push_back('\\');
    }
    search.append(pattern);
    // search always holds a backslash, so split is never npos. Example: folder "D:\pub\" with
    // pattern "sub\*.txt" searches "D:\pub\sub\" for "*.txt".
    const size_t split = search.find_last_of("\\/");
    std::optional<std::string> native = platform::NativePath(search.substr(0, split + 1));
    std::vector<ListingEntry> entries;
    // A folder that cannot be converted lists as empty, and the page then shows the empty tail.
    if (!native) {
        return entries;
    }
    // A drive root lists neither "." nor "..".
    const bool driveRoot = native->find_first_not_of('/') == std::string::npos;
    platform::EnumerateFolder(
        *native, std::string_view(search).substr(split + 1),
        [&](const platform::DirectoryEntry& found) {
            if (driveRoot && (found.name == "." || found.name == "..")) {
                return true;
            }
            entries.push_back(ListingEntry{found.name, found.size, found.isFolder, false});
            return true;
        });
    return entries;
}

Response AllocationFailure() {
    Response response;
    response.responseCode = kListingResponseCode;
    response.allocationFailed = true;
    return response;
}

// Appends the rows and the footer; false when the row buffer cannot be had or grown.
bool AppendRows(std::string& text, std::vector<ListingEntry>& entries,
                const ListingRequest& request, const ServingOptions& options,
                const ListingMachine& machine, uint32_t start) {
    // When Obtain fails, the whole listing fails as an allocation failure.
    RowBuffer rows(machine.rowMemory);
    if (!rows.Obtain()) {
        return false;
    }
    uint64_t total = 0;
    std::string row;  // one buffer for every row
    for (size_t i = 0; i < entries.size(); ++i) {
        row.clear();
        AppendListingRow(row, entries[i], request.queryText);
        total += entries[i].size;
        // Printed entries are let go at once, so a large folder never holds both for long.
        entries[i] = ListingEntry{};
        // The first row goes straight into text; the rest gather in the row buffer, which is
        // appended after it.
        if (i == 0) {
            text.append(row);
        } else if (!rows.Append(row)) {
            return false;
        }
    }
    text.append(rows.Text());
    rows.Release();
    std::optional<uint32_t> elapsed;
    // Unsigned subtraction gives the right span even across a clock wrap; a span of zero leaves
    // elapsed empty and takes the quick footer.
    if (machine.millis() - start != 0) {
        elapsed = machine.millis() - start;
    }
    // entries keeps its size after its rows are cleared, so the count is still right.
    text.append(ListingFooter(options.language, entries.size(), total, elapsed));
    return true;
}

Response Build(const ListingRequest& request, const ServingOptions& options,
               const ListingMachine& machine) {
    const std::string pattern = FilterPattern(request.queryText, options.noPathHacking);
    std::optional<ColumnLinkQueries> links;
    if (!options.noClientSorting) {
        links = BuildColumnLinkQueries(request.queryText, pattern);
    }

    Response response;
    response.text = ListingResponseHead(request.authenticationInfo);
    // Measured before the page head, so it covers only the status line and headers.
    response.listingHeaderLength = static_cast<int64_t>(response.text.size());
    response.responseCode = kListingResponseCode;
    if (!request.isHead) {
        response.text.append(ListingPageHead(options.language, DisplayedPath(request.relativePath),
                                             options.serverName, links ? &*links : nullptr));
    }
    if (request.headComposed) {
        request.headComposed(response.responseCode);
    }
    // A HEAD request ends with the HTTP head alone, after headComposed has been called.
    if (request.isHead) {
        return response;
    }

    // Timing starts after the head, so the footer's figure covers reading, sorting and printing
    // the rows.
    const uint32_t start = machine.millis();
    std::vector<ListingEntry> entries =
        request.servedFolder.empty() && request.relativePath.empty()
            ? DriveEntries(machine.drives())
            : FolderEntries(request.servedFolder + request.relativePath, pattern);
    if (!options.noClientSorting) {
        SortListing(entries, AcceptedSortTokens(request.queryText));
    }
    // An empty list gets the empty tail and no footer.
    if (entries.empty()) {
        response.text.append(EmptyListingTail(options.language));
        return response;
    }
    if (!AppendRows(response.text, entries, request, options, machine, start)) {
        return AllocationFailure();
    }
    return response;
}

}  // namespace

ListingMachine ListingMachine::Real() {
    return ListingMachine{platform::ProcessMillis, platform::LogicalDrives,
                          [](void* block, size_t bytes) { return std::realloc(block, bytes); }};
}

Response BuildListing(const ListingRequest& request, const ServingOptions& options) {
    return BuildListing(request, options, ListingMachine::Real());
}

Response BuildListing(const ListingRequest& request, const ServingOptions& options,
                      const ListingMachine& machine) {
    // A bad_alloc anywhere in Build gives the same response as a row buffer that cannot grow.
    try {
        return Build(request, options, machine);
    } catch (const std::bad_alloc&) {
        return AllocationFailure();
    }
}

Notice ListingAllocationNotice(UiLanguage language) {
    return Notice{
        std::string(ByLanguage<std::string_view>(language, "Error", "Störung")),
        std::string(ByLanguage<std::string_view>(
            language,
            "Error, unable to allocate the memory necessary to serve folder content information.",
            "Störung, nicht imstande, das Gedächtnis zuzuteilen notwendig, Heftinhalt "
            "Informationen zu dienen.")),
        NoticeIcon::Error};
}

std::string_view ListingAllocationStatus(UiLanguage language) {
    return ByLanguage<std::string_view>(language, "Allocation Error", "Verteilung Störung");
}

}  // namespace lf
