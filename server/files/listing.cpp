#include "server/files/listing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "connlog/value_format.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/program_identity.h"
#include "platform/text_template.h"
#include "server/archive/folder_archive.h"
#include "server/common/receiving_names.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"
#include "server/http/server_texts.h"

namespace lf {
namespace {

constexpr std::string_view kListingResponseCode = "200 OK";

std::string ColumnCell(std::string_view linkQuery, std::string_view label) {
    std::string cell = "<A HREF=\"";
    cell.append(EscapeHtmlAttribute(EncodeUrlQuery(linkQuery)));
    cell.append("\">").append(label).append("</A>");
    return cell;
}

// The product page the footer links to, with its quotes: the templates insert it unquoted.
std::string ProductPageAttribute(std::string_view url) {
    std::string quoted = "\"";
    quoted.append(EscapeHtmlAttribute(url)).append("\"");
    return quoted;
}

struct TokenText {
    std::string_view text;
    SortToken token;
};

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
        if (c != '*' || collapsed.empty() || collapsed.back() != '*') {
            collapsed.push_back(c);
        }
    }
    return collapsed;
}

std::vector<ListingEntry> DriveEntries(const std::vector<std::string>& drives) {
    std::vector<ListingEntry> entries;
    for (std::string name : drives) {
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

// The names and kinds of a native folder matching a pattern, in the file system's order.
std::vector<platform::DirectoryEntry> ReadNames(const std::string& native,
                                                std::string_view pattern) {
    std::vector<platform::DirectoryEntry> names;
    platform::EnumerateFolder(
        native, pattern,
        [&](const platform::DirectoryEntry& found) {
            // A file still being received is no file yet.
            if (!IsReceivingName(found.name)) {
                names.push_back(found);
            }
            return true;
        },
        platform::EntryDetails::NameAndKind);
    return names;
}

// The entries of folder + pattern as one search would give them: a pattern holding a separator
// searches the folder it names. The folder itself is read only when the request has not read it
// yet; sizes are read here, for the entries listed.
std::vector<ListingEntry> FolderEntries(ListingRequest& request, std::string_view pattern,
                                        GoneClientCheck& check) {
    std::vector<ListingEntry> entries;
    const std::optional<std::string> folder = request.path.NativeFolder();
    if (!folder) {
        return entries;
    }
    const std::string search = *folder + platform::WithSlashes(pattern);
    const size_t split = search.find_last_of('/');
    const std::string native = search.substr(0, split + 1);
    const std::string_view namePattern = std::string_view(search).substr(split + 1);
    std::vector<platform::DirectoryEntry> names = request.folderEntries && native == *folder
                                                      ? std::move(*request.folderEntries)
                                                      : ReadNames(native, namePattern);
    request.folderEntries.reset();
    const platform::FolderEntryDetails details(native);
    // A drive root lists neither "." nor "..".
    const bool driveRoot = native.find_first_not_of('/') == std::string::npos;
    for (platform::DirectoryEntry& found : names) {
        if (!platform::WildcardMatch(namePattern, found.name) ||
            (driveRoot && (found.name == "." || found.name == "..")) || !details.Complete(found)) {
            continue;
        }
        entries.push_back(ListingEntry{std::move(found.name), found.size, found.isFolder, false});
        if (check.GoneAfterStep()) {
            break;
        }
    }
    return entries;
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

// Appends the rows and the footer, unless the row buffer cannot be had or grown or the client
// goes meanwhile.
RowsOutcome AppendRows(std::string& text, std::vector<ListingEntry>& entries,
                       std::string_view encodedLinkQuery, const ServingOptions& options,
                       const ListingMachine& machine, uint32_t start, GoneClientCheck& check) {
    RowBuffer rows(machine.rowMemory);
    if (!rows.Obtain()) {
        return RowsOutcome::OutOfMemory;
    }
    uint64_t total = 0;
    std::string row;  // one buffer for every row
    for (size_t i = 0; i < entries.size(); ++i) {
        row.clear();
        AppendListingRow(row, entries[i], encodedLinkQuery);
        total += entries[i].size;
        // Printed entries are let go at once, so a large folder never holds both for long.
        entries[i] = ListingEntry{};
        if (i == 0) {
            text.append(row);
        } else if (!rows.Append(row)) {
            return RowsOutcome::OutOfMemory;
        }
        if (check.GoneAfterStep()) {
            return RowsOutcome::ClientGone;
        }
    }
    // One copy of the rows: room for them and the footer at once, so the page is not moved
    // again when the footer comes.
    constexpr size_t kFooterRoom = 1024;
    text.reserve(text.size() + rows.Text().size() + kFooterRoom);
    text.append(rows.Text());
    rows.Release();
    std::optional<uint32_t> elapsed;
    if (machine.millis() - start != 0) {
        elapsed = machine.millis() - start;
    }
    text.append(
        ListingFooter(options.language, entries.size(), total, elapsed, options.productPageUrl));
    return RowsOutcome::Appended;
}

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
    if (request.headComposed) {
        request.headComposed(response.responseCode);
    }
    if (request.isHead) {
        return response;
    }

    const uint32_t start = machine.millis();
    GoneClientCheck check(request.clientGone);
    std::vector<ListingEntry> entries = request.path.IsVirtualTop()
                                            ? DriveEntries(machine.drives())
                                            : FolderEntries(request, query.pattern, check);
    if (check.Gone()) {
        return ClientGone();
    }
    if (!options.noClientSorting) {
        SortListing(entries, query.sortKeys);
    }
    if (entries.empty()) {
        response.text.append(EmptyListingTail(options.language, options.productPageUrl));
        return response;
    }
    switch (AppendRows(response.text, entries, EncodeUrlQuery(query.folderLinkQuery), options,
                       machine, start, check)) {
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

std::string DisplayedPath(const ServedPath& folder) {
    std::string path = folder.FolderText();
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
    if (queryText.size() <= kMaxLinkedQuery) {
        query.linkKeys = std::move(accepted);
        query.folderLinkQuery = queryText;
        return query;
    }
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
        links[column].append(direction[column] > 0 ? "=D" : "=A");
        if (pattern != kAllNamesPattern) {
            links[column].append("?Filter=").append(pattern);
        }
    }
    return {std::move(links[0]), std::move(links[1]), std::move(links[2])};
}

std::string ListingPageHead(UiLanguage language, std::string_view displayedPath,
                            std::string_view serverName, const ColumnLinkQueries* links) {
    namespace pages = generated_pages;
    const std::string_view nameLabel = pages::kListingNameLabel.In(language);
    const std::string_view sizeLabel = pages::kListingSizeLabel.In(language);
    const std::string_view typeLabel = pages::kListingTypeLabel.In(language);
    std::string name(nameLabel), size(sizeLabel), type(typeLabel);
    if (links != nullptr) {
        name = ColumnCell(links->name, nameLabel);
        size = ColumnCell(links->size, sizeLabel);
        type = ColumnCell(links->type, typeLabel);
    }
    const std::string path = EscapeHtmlText(displayedPath);
    return FillTemplate(pages::kListingHead.In(language),
                        {path, EscapeHtmlAttribute(kServerHeaderValue), EscapeHtmlText(serverName),
                         path, name, size, type});
}

std::string ListingResponseHead(std::string_view authenticationInfo) {
    return ResponseHead(kListingResponseCode, {.afterDate = authenticationInfo});
}

void AppendListingRow(std::string& out, const ListingEntry& entry,
                      std::string_view encodedLinkQuery) {
    // Encoded paths and queries hold nothing an attribute must escape, so links go in as they are.
    out.append(R"html(<TR><TD><A HREF=")html");
    if (!entry.isFolder) {
        AppendUrlPath(out, entry.name);
    } else {
        // A folder link keeps the sort keys and the filter; a drive link is absolute.
        std::string path = entry.isDrive ? "/" + entry.name + "/" : entry.name + "/";
        AppendUrlPath(out, path);
        out.append(encodedLinkQuery);
    }
    out.append(R"html(">)html");
    AppendHtmlText(out, entry.name);
    out.append(entry.isFolder ? R"html(/</A></TD><TD ALIGN="Right">)html"
                              : R"html(</A></TD><TD ALIGN="Right">)html");
    out.append(FormatByteSize(entry.size));
    out.append(entry.isFolder ? R"html(</TD><TD>(DIR)</TD></TR>)html"
                              : R"html(</TD><TD>FILE</TD></TR>)html");
}

std::string ListingFooter(UiLanguage language, uint64_t count, uint64_t totalBytes,
                          std::optional<uint32_t> elapsedMillis, std::string_view productPageUrl) {
    const std::string countText = std::to_string(count);
    std::string_view ending = count == 1 ? "" : generated_pages::kListingPluralEnding.In(language);
    const std::string total = FormatByteSize(totalBytes);
    const std::string server = EscapeHtmlText(kServerHeaderValue);
    const std::string productPage = ProductPageAttribute(productPageUrl);
    if (!elapsedMillis) {
        return FillTemplate(generated_pages::kListingQuickFooter.In(language),
                            {countText, ending, total, productPage, server});
    }
    return FillTemplate(
        generated_pages::kListingFooter.In(language),
        {countText, ending, total, std::to_string(*elapsedMillis), productPage, server});
}

std::string EmptyListingTail(UiLanguage language, std::string_view productPageUrl) {
    return FillTemplate(generated_pages::kListingEmpty.In(language),
                        {ProductPageAttribute(productPageUrl), EscapeHtmlText(kServerHeaderValue)});
}

RowBuffer::RowBuffer(RowMemory memory) : memory_(std::move(memory)) {}

RowBuffer::~RowBuffer() {
    Release();
}

bool RowBuffer::Obtain() {
    return Grow();
}

bool RowBuffer::Append(std::string_view row) {
    // Encoded links can make a row longer than the reserve; grow until it fits.
    while (length_ + row.size() > capacity_) {
        if (!Grow()) {
            return false;
        }
    }
    std::memcpy(block_ + length_, row.data(), row.size());
    length_ += row.size();
    if (length_ > capacity_ - kReserve) {
        return Grow();
    }
    return true;
}

void RowBuffer::Release() {
    std::free(block_);
    block_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

bool RowBuffer::Grow() {
    void* larger = memory_(block_, capacity_ + kStep);
    if (larger == nullptr) {
        Release();
        return false;
    }
    block_ = static_cast<char*>(larger);
    capacity_ += kStep;
    return true;
}

}  // namespace lf
