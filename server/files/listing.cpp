#include "server/files/listing.h"

#include <malloc.h>
#include <cstdlib>
#include <new>

#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "server/archive/folder_archive.h"
#include "server/common/receiving_names.h"
#include "server/files/listing_entries.h"
#include "server/files/listing_outlet.h"
#include "server/files/listing_page.h"
#include "server/files/listing_query.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"
#include "server/http/phone_page.h"
#include "server/http/server_texts.h"

namespace lf {
namespace {

void AddDriveEntries(PackedListingEntries& entries, const std::vector<std::string>& drives) {
    for (std::string name : drives) {
        while (!name.empty() && name.back() == '\\') {
            name.pop_back();
        }
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        entries.Add(name, 0, true, true);
    }
}

// Asks every so many entries whether the client is still there; once gone, it stays gone.
class GoneClientCheck {
public:
    explicit GoneClientCheck(const std::function<bool()>& clientGone) : clientGone_(clientGone) {}

    bool Gone() {
        gone_ = gone_ || (clientGone_ && clientGone_());
        return gone_;
    }
    // One more entry done: true when the client has gone.
    bool GoneAfterStep() {
        constexpr unsigned kEntriesPerLook = 256;
        return ++steps_ % kEntriesPerLook == 0 ? Gone() : gone_;
    }

private:
    const std::function<bool()>& clientGone_;
    unsigned steps_ = 0;
    bool gone_ = false;
};

// The entries of folder + pattern as one search would give them: a pattern holding a separator
// searches the folder it names. The folder itself is read only when the request has not read it
// yet; sizes are read here, for the entries listed.
void AddFolderEntries(PackedListingEntries& entries, ListingRequest& request,
                      std::string_view pattern, GoneClientCheck& check) {
    const std::optional<std::string> folder = request.path.NativeFolder();
    if (!folder) {
        return;
    }
    const std::string search = *folder + platform::WithSlashes(pattern);
    const size_t split = search.find_last_of('/');
    const std::string native = search.substr(0, split + 1);
    const std::string_view namePattern = std::string_view(search).substr(split + 1);
    const platform::FolderEntryDetails details(native);
    // A drive root lists neither "." nor "..".
    const bool driveRoot = native.find_first_not_of('/') == std::string::npos;
    // Returns false once the client has gone.
    auto add = [&](platform::DirectoryEntry& found) {
        // A file still being received is no file yet.
        if (!platform::WildcardMatch(namePattern, found.name) ||
            (driveRoot && (found.name == "." || found.name == "..")) ||
            IsReceivingName(found.name) || !details.Complete(found)) {
            return true;
        }
        entries.Add(found.name, found.size, found.isFolder, false);
        return !check.GoneAfterStep();
    };
    if (request.folderEntries && native == *folder) {
        for (platform::DirectoryEntry& found : *request.folderEntries) {
            if (!add(found)) {
                break;
            }
        }
        request.folderEntries.reset();
        return;
    }
    request.folderEntries.reset();
    platform::DirectoryEntry current;  // one entry's room for the whole folder
    platform::EnumerateFolder(
        native, namePattern,
        [&](const platform::DirectoryEntry& found) {
            current.name.assign(found.name);
            current.isFolder = found.isFolder;
            current.size = found.size;
            current.lastWriteSeconds = found.lastWriteSeconds;
            current.detailsUnread = found.detailsUnread;
            return add(current);
        },
        platform::EntryDetails::NameAndKind);
}

Response ClientGone() {
    Response response;
    response.responseCode = kListingResponseCode;
    response.clientGone = true;
    return response;
}

Response AllocationFailure() {
    Response response;
    response.responseCode = kListingResponseCode;
    response.allocationFailed = true;
    return response;
}

enum class RowsOutcome { Appended, OutOfMemory, ClientGone };

// Where the rows go: after the first row (kept with the head), into the row buffer, and at the
// end into the text at once; or, gathered in the row buffer, through the outlet in large pieces
// as they are made.
class RowSink {
public:
    RowSink(std::string& text, ListingOutlet* outlet, RowMemory memory)
        : text_(text), outlet_(outlet), rows_(std::move(memory)) {}

    // false: out of memory.
    bool Start() {
        if (!rows_.Obtain()) {
            return false;
        }
        if (outlet_ != nullptr) {
            const bool added = rows_.Append(text_);
            std::string().swap(text_);
            return added;
        }
        return true;
    }
    // false: out of memory, or the outlet cannot go on.
    bool Add(std::string_view row) {
        if (outlet_ != nullptr) {
            if (!rows_.Append(row)) {
                return false;
            }
            return rows_.Text().size() < kGathered || HandOver();
        }
        if (first_) {
            first_ = false;
            text_.append(row);
            return true;
        }
        return rows_.Append(row);
    }
    bool End(std::string_view footer) {
        if (outlet_ != nullptr) {
            return rows_.Append(footer) && HandOver();
        }
        // One copy of the rows: room for them and the footer at once, so the page is not
        // moved again when the footer comes.
        text_.reserve(text_.size() + rows_.Text().size() + footer.size());
        text_.append(rows_.Text());
        rows_.Release();
        text_.append(footer);
        return true;
    }
    bool OutletGaveUp() const {
        return outlet_ != nullptr && outlet_->Ended() != ListingOutlet::Ending::None;
    }

private:
    // What is gathered before it goes out: few sends, and few writes when the reader is slow.
    static constexpr size_t kGathered = 256 * 1024;

    bool HandOver() {
        const bool taken = outlet_->Take(rows_.Text());
        rows_.Empty();
        return taken;
    }

    std::string& text_;
    ListingOutlet* outlet_;
    RowBuffer rows_;
    bool first_ = true;
};

// Appends the rows in their order and the footer, unless the row buffer cannot be had or grown,
// the outlet cannot go on or the client goes meanwhile.
RowsOutcome AppendRows(RowSink& sink, const PackedListingEntries& entries,
                       const std::vector<uint32_t>& order, std::string_view encodedLinkQuery,
                       const ListingRequest& request, const ServingOptions& options,
                       const ListingMachine& machine, uint32_t start, GoneClientCheck& check) {
    if (!sink.Start()) {
        return RowsOutcome::OutOfMemory;
    }
    uint64_t total = 0;
    std::string row;  // one buffer for every row
    // The order jumps about the entries: an entry is fetched two steps ahead of its row, its
    // name one step, so that rows do not wait on memory one by one.
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 2 * kAhead < order.size()) {
            entries.PrefetchEntry(order[k + 2 * kAhead]);
        }
        if (k + kAhead < order.size()) {
            entries.PrefetchName(order[k + kAhead]);
        }
        const uint32_t index = order[k];
        row.clear();
        AppendListingRow(row, entries.Name(index), entries.Size(index), entries.IsFolder(index),
                         entries.IsDrive(index), encodedLinkQuery);
        total += entries.Size(index);
        if (!sink.Add(row)) {
            return sink.OutletGaveUp() ? RowsOutcome::ClientGone : RowsOutcome::OutOfMemory;
        }
        if (check.GoneAfterStep()) {
            return RowsOutcome::ClientGone;
        }
    }
    std::optional<uint32_t> elapsed;
    if (machine.millis() - start != 0) {
        elapsed = machine.millis() - start;
    }
    std::string footer =
        ListingFooter(options.language, order.size(), total, elapsed, options.productPageUrl);
    if (request.pageEnd) {
        request.pageEnd(footer);
    }
    if (!sink.End(footer)) {
        return sink.OutletGaveUp() ? RowsOutcome::ClientGone : RowsOutcome::OutOfMemory;
    }
    return RowsOutcome::Appended;
}

// A listing of many entries leaves freed pages with the allocator; they go back once the
// listing's memory is let go, however it ends, so that memory after any run of listings returns
// to where it was. Declared before what it is to outlive.
class TrimAfterBigListing {
public:
    TrimAfterBigListing() {
        // The allocator's own thresholds grow with the largest block freed (a page of many
        // megabytes), after which the pool threads' heaps keep that much each; fixed ones let
        // big blocks go back when freed.
        static const bool fixed = [] {
            ::mallopt(M_MMAP_THRESHOLD, 512 * 1024);
            ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
            return true;
        }();
        (void)fixed;
    }
    ~TrimAfterBigListing() {
        if (big_) {
            ::malloc_trim(0);
        }
    }
    TrimAfterBigListing(const TrimAfterBigListing&) = delete;
    TrimAfterBigListing& operator=(const TrimAfterBigListing&) = delete;
    void Note(size_t entryCount) { big_ = entryCount >= kEntriesWorthTrimming; }

private:
    static constexpr size_t kEntriesWorthTrimming = 8192;
    bool big_ = false;
};

Response Build(ListingRequest& request, const ServingOptions& options,
               const ListingMachine& machine) {
    const ListingQuery query = ReadListingQuery(request.queryText, options.noPathHacking);
    std::optional<ColumnLinkQueries> links;
    if (!options.noClientSorting) {
        links = BuildColumnLinkQueries(query.linkKeys, query.pattern);
    }

    Response response;
    response.text = ListingResponseHead(request.authenticationInfo);
    response.headLength = static_cast<int64_t>(response.text.size());
    response.responseCode = kListingResponseCode;
    if (!request.isHead) {
        response.text.append(ListingPageHead(options.language, DisplayedPath(request.path),
                                             options.serverName, links ? &*links : nullptr));
        if (OffersArchive(request.path, options)) {
            response.text.append(generated_pages::kListingArchiveRow.In(options.language));
        }
    }
    // The page may go out as it is made, before the door could fit it.
    if (options.phonePages) {
        FitResponseForPhones(response);
    }
    if (request.headComposed) {
        request.headComposed(response.responseCode);
    }
    if (request.isHead) {
        return response;
    }

    const uint32_t start = machine.millis();
    GoneClientCheck check(request.clientGone);
    TrimAfterBigListing trim;
    PackedListingEntries entries;
    if (request.path.IsVirtualTop()) {
        AddDriveEntries(entries, machine.drives());
    } else {
        AddFolderEntries(entries, request, query.pattern, check);
    }
    trim.Note(entries.Count());
    if (check.Gone()) {
        return ClientGone();
    }
    if (entries.Count() == 0) {
        std::string tail = EmptyListingTail(options.language, options.productPageUrl);
        if (request.pageEnd) {
            request.pageEnd(tail);
        }
        response.text.append(tail);
        return response;
    }
    const std::span<const SortToken> keys =
        options.noClientSorting ? std::span<const SortToken>() : query.sortKeys;
    std::optional<std::vector<uint32_t>> enumerated = EnumeratedOrder(entries);
    if (!enumerated) {
        return AllocationFailure();
    }
    std::optional<std::vector<uint32_t>> order =
        keys.empty() ? std::move(enumerated) : ListingOrder(entries, keys, *enumerated);
    if (!order) {
        // Left in the enumeration order, as when sorting cannot be had.
        order = std::move(enumerated);
    }
    if (entries.Count() > kLongListingEntries) {
        response.text.append(request.longListingTop);
    }
    RowsOutcome outcome;
    {
        RowSink sink(response.text, request.outlet, machine.rowMemory);
        outcome = AppendRows(sink, entries, *order, EncodeUrlQuery(query.folderLinkQuery), request,
                             options, machine, start, check);
    }
    switch (outcome) {
        case RowsOutcome::OutOfMemory:
            return AllocationFailure();
        case RowsOutcome::ClientGone:
            return ClientGone();
        case RowsOutcome::Appended:
            break;
    }
    return response;
}

}  // namespace

ListingMachine ListingMachine::Real() {
    return ListingMachine{platform::ProcessMillis, platform::LogicalDrives,
                          [](void* block, size_t bytes) { return std::realloc(block, bytes); }};
}

Response BuildListing(ListingRequest request, const ServingOptions& options) {
    return BuildListing(std::move(request), options, ListingMachine::Real());
}

Response BuildListing(ListingRequest request, const ServingOptions& options,
                      const ListingMachine& machine) {
    try {
        return Build(request, options, machine);
    } catch (const std::bad_alloc&) {
        return AllocationFailure();
    }
}

Notice ListingAllocationNotice(UiLanguage language) {
    return NoticeIn(language, kErrorTitle, server_texts::kListingAllocation);
}

std::string_view ListingAllocationStatus(UiLanguage language) {
    return server_texts::kListingAllocationStatus.In(language);
}
}  // namespace lf
