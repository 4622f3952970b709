/*
 * Builds the HTML text of a folder listing in a chosen language: a head that ends at the column
 * headers, one table row per entry appended to a caller's string, and then either a totals footer
 * or an empty-listing tail. Page texts come from per-language templates filled by position. Paths,
 * names and server texts are escaped here before they go in, and the response head with its
 * Authentication-Info line is built separately.
 */
#include "server/files/listing_page.h"

#include "connlog/value_format.h"
#include "platform/program_identity.h"
#include "platform/text_template.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"
#include "server/http/http_response.h"
#include "server/http/server_texts.h"

namespace lf {
namespace {

// The link query is URL-encoded first and then escaped for the attribute. The label goes in
// unescaped because it is one of the page's own texts.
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

}  // namespace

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
    // The template's seven values are positional: the escaped path fills the first and fourth,
    // then come the server header value, the server name and the three column cells.
    return FillTemplate(pages::kListingHead.In(language),
                        {path, EscapeHtmlAttribute(kServerHeaderValue), EscapeHtmlText(serverName),
                         path, name, size, type});
}

std::string ListingResponseHead(std::string_view authenticationInfo) {
    return ResponseHead(kListingResponseCode, {.afterDate = authenticationInfo});
}

void AppendListingRow(std::string& out, const ListingEntry& entry,
                      std::string_view encodedLinkQuery) {
    AppendListingRow(out, entry.name, entry.size, entry.isFolder, entry.isDrive, encodedLinkQuery);
}

void AppendListingRow(std::string& out, std::string_view name, uint64_t size, bool isFolder,
                      bool isDrive, std::string_view encodedLinkQuery) {
    // Encoded paths and queries hold nothing an attribute must escape, so links go in as they are.
    out.append(R"html(<TR><TD><A HREF=")html");
    // A file links by its bare name, relative to the page. A folder "docs" with the query "?N=D"
    // gives HREF="docs/?N=D", and a drive gets a leading "/" so its link starts from the server
    // root.
    if (!isFolder) {
        AppendUrlPath(out, name);
    } else {
        // A folder link keeps the sort keys and the filter; a drive link is absolute.
        std::string path = isDrive ? "/" : "";
        path.append(name).append("/");
        AppendUrlPath(out, path);
        out.append(encodedLinkQuery);
    }
    out.append(R"html(">)html");
    AppendHtmlText(out, name);
    // A folder shows a trailing "/" after its name and "(DIR)" in the type column; files and
    // folders both show their size.
    out.append(isFolder ? R"html(/</A></TD><TD ALIGN="Right">)html"
                        : R"html(</A></TD><TD ALIGN="Right">)html");
    out.append(FormatByteSize(size));
    out.append(isFolder ? R"html(</TD><TD>(DIR)</TD></TR>)html"
                        : R"html(</TD><TD>FILE</TD></TR>)html");
}

std::string ListingFooter(UiLanguage language, uint64_t count, uint64_t totalBytes,
                          std::optional<uint32_t> elapsedMillis, std::string_view productPageUrl) {
    const std::string countText = std::to_string(count);
    // Only a count of exactly 1 takes no plural ending, so a listing of 0 entries reads as plural.
    std::string_view ending = count == 1 ? "" : generated_pages::kListingPluralEnding.In(language);
    const std::string total = FormatByteSize(totalBytes);
    const std::string server = EscapeHtmlText(kServerHeaderValue);
    const std::string productPage = ProductPageAttribute(productPageUrl);
    // Without an elapsed time the quick-footer template takes five values; with one, the
    // milliseconds go fourth among six.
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

}  // namespace lf
