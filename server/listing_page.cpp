/*
 * Composes the pieces of the listing page from fixed English and German HTML templates, which Fill
 * completes by replacing "%s" and "%ld" markers in order with given strings. Paths, names and the
 * server name go through HTML text escaping, and link targets through URL encoding. The HTTP
 * response head is assembled separately and carries the current date. ListingPageHead, then the
 * rows, then either ListingFooter or EmptyListingTail make one page, in that order.
 */
#include "server/listing_page.h"

#include <initializer_list>

#include "app/endpoints.h"
#include "connlog/value_format.h"
#include "server/html_encoding.h"
#include "server/responses.h"

namespace lf {
namespace {

// Seven places, in order: title path, generator, server name, heading path, then the three column
// labels.
constexpr std::string_view kHeadEnglish =
    R"html(<HTML><HEAD><TITLE>Listing of /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Welcome to the directory listing of<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html";
constexpr std::string_view kHeadGerman =
    R"html(<HTML><HEAD><TITLE>Verzeichnisauflistung von /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Willkommen zur Verzeichnisauflistung von<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html";
// Six places: item count, plural ending, total size, elapsed milliseconds, product page link and
// its text.
constexpr std::string_view kFooterEnglish =
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in %ld milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";
constexpr std::string_view kFooterGerman =
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in %ld Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";
// Like the footer, but with fixed text in place of the elapsed milliseconds, so it has five
// places.
constexpr std::string_view kQuickFooterEnglish =
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in &lt;10 milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";
constexpr std::string_view kQuickFooterGerman =
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in &lt;10 Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";
// Two places: the product page link and its text.
constexpr std::string_view kEmptyEnglish =
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>The specified path is either empty or does not exist.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";
constexpr std::string_view kEmptyGerman =
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>Der spezifizierte Weg ist entweder sich leeren oder bestehen nicht.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html";

// Column heading labels as raw HTML, inserted into the head unescaped.
struct Labels {
    std::string_view name, size, type;
};
constexpr Labels kLabelsEnglish = {
    R"html(<FONT COLOR="#0033FF" SIZE=3>File/Directory name:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Size:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Type:</FONT>)html"};
constexpr Labels kLabelsGerman = {
    R"html(<FONT COLOR="#0033FF" SIZE=3>Akte/Verzeichnisname:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Größe:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Art:</FONT>)html"};

// Puts the values into the template's "%s" and "%ld" places, in order; values are not rescanned.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // The reserve is an upper bound, since the markers themselves are dropped.
    std::string text;
    size_t size = pattern.size();
    for (std::string_view value : values) {
        size += value.size();
    }
    text.reserve(size);
    const std::string_view* next = values.begin();
    size_t from = 0;
    // Any other "%", or a marker past the last value, is copied as it stands. Example: "a%sb%d"
    // with {"X"} gives "aXb%d".
    for (size_t at = pattern.find('%'); at != std::string_view::npos;
         at = pattern.find('%', from)) {
        // "%ld" matches only as a whole, so "%l" followed by anything else is kept literally.
        size_t placeLength = pattern.substr(at, 2) == "%s"    ? 2
                             : pattern.substr(at, 3) == "%ld" ? 3
                                                              : 0;
        if (placeLength == 0 || next == values.end()) {
            // Copies up to and including the '%' and resumes just past it.
            text.append(pattern.substr(from, at + 1 - from));
            from = at + 1;
            continue;
        }
        text.append(pattern.substr(from, at - from)).append(*next++);
        from = at + placeLength;
    }
    text.append(pattern.substr(from));
    return text;
}

std::string ColumnCell(std::string_view linkQuery, std::string_view label) {
    std::string cell = "<A HREF=\"";
    // The query is URL-encoded first and the result is then escaped for the attribute; the label
    // goes in as HTML.
    cell.append(EscapeHtmlAttribute(EncodeUrlQuery(linkQuery)));
    cell.append("\">").append(label).append("</A>");
    return cell;
}

// The product page the footer links to, with its quotes: the templates insert it unquoted.
std::string ProductPageAttribute() {
    return "\"" + EscapeHtmlAttribute(ProductPageUrl()) + "\"";
}

}  // namespace

std::string ListingPageHead(UiLanguage language, std::string_view displayedPath,
                            std::string_view serverName, const ColumnLinkQueries* links) {
    // Without links the headings are plain labels; with links, each label points to the query that
    // sorts by its column.
    const Labels& labels = ByLanguage(language, kLabelsEnglish, kLabelsGerman);
    std::string name(labels.name), size(labels.size), type(labels.type);
    if (links != nullptr) {
        name = ColumnCell(links->name, labels.name);
        size = ColumnCell(links->size, labels.size);
        type = ColumnCell(links->type, labels.type);
    }
    // Escaped once and used in both the title and the heading.
    const std::string path = EscapeHtmlText(displayedPath);
    // The generator attribute carries the server header value, escaped for an attribute.
    return Fill(ByLanguage(language, kHeadEnglish, kHeadGerman),
                {path, EscapeHtmlAttribute(kServerHeaderValue), EscapeHtmlText(serverName), path,
                 name, size, type});
}

std::string ListingResponseHead(std::string_view authenticationInfo) {
    // No Content-Length is sent: with Connection: close, the body ends where the connection does.
    std::string head = "HTTP/1.1 200 OK\r\nDate: ";
    head.append(HttpDateNow()).append("\r\n");
    // The Authentication-Info line goes in whole, name included, only when the request was
    // authenticated.
    if (!authenticationInfo.empty()) {
        head.append(authenticationInfo).append("\r\n");
    }
    head.append("Server: ").append(kServerHeaderValue);
    head.append(
        "\r\nAccept-Ranges: none\r\nConnection: close\r\nContent-Type: text/html; "
        "charset=utf-8\r\n\r\n");
    return head;
}

std::string ListingRow(const ListingEntry& entry, std::string_view queryText) {
    std::string row;
    AppendListingRow(row, entry, queryText);
    return row;
}

void AppendListingRow(std::string& out, const ListingEntry& entry, std::string_view queryText) {
    // Encoded paths and queries hold nothing an attribute must escape, so links go in as they are.
    out.append(R"html(<TR><TD><A HREF=")html");
    // Files link to their name alone, without the query.
    if (!entry.isFolder) {
        AppendUrlPath(out, entry.name);
    } else {
        // A folder link keeps the sort keys and the filter; a drive link is absolute.
        std::string path = entry.isDrive ? "/" + entry.name + "/" : entry.name + "/";
        AppendUrlPath(out, path);
        out.append(EncodeUrlQuery(queryText));
    }
    out.append(R"html(">)html");
    // The name is escaped as text, and folders and drives show a trailing slash after it.
    AppendHtmlText(out, entry.name);
    out.append(entry.isFolder ? R"html(/</A></TD><TD ALIGN="Right">)html"
                              : R"html(</A></TD><TD ALIGN="Right">)html");
    out.append(FormatByteSize(entry.size));
    out.append(entry.isFolder ? R"html(</TD><TD>(DIR)</TD></TR>)html"
                              : R"html(</TD><TD>FILE</TD></TR>)html");
}

std::string ListingFooter(UiLanguage language, uint64_t count, uint64_t totalBytes,
                          std::optional<uint32_t> elapsedMillis) {
    const std::string countText = std::to_string(count);
    // Example: 1 gives "1 item", and 3 gives "3 items" or "3 Einzelteile".
    std::string_view ending = count == 1 ? "" : ByLanguage<std::string_view>(language, "s", "e");
    const std::string total = FormatByteSize(totalBytes);
    const std::string server = EscapeHtmlText(kServerHeaderValue);
    const std::string productPage = ProductPageAttribute();
    // With no elapsed time, the quick footer's fixed text stands in for the figure.
    if (!elapsedMillis) {
        return Fill(ByLanguage(language, kQuickFooterEnglish, kQuickFooterGerman),
                    {countText, ending, total, productPage, server});
    }
    return Fill(ByLanguage(language, kFooterEnglish, kFooterGerman),
                {countText, ending, total, std::to_string(*elapsedMillis), productPage, server});
}

std::string EmptyListingTail(UiLanguage language) {
    // The empty tail closes the table and the page without a count or total.
    return Fill(ByLanguage(language, kEmptyEnglish, kEmptyGerman),
                {ProductPageAttribute(), EscapeHtmlText(kServerHeaderValue)});
}

}  // namespace lf
