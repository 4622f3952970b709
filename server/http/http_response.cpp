/*
 * Builds the text of responses: ResponseHead writes the status line and headers in a fixed order,
 * GeneratedResponse and RedirectResponse pick a status and a page and put them together, and the
 * date helpers format times as HTTP header dates. Date texts are cached per thread, in one cache
 * for the current time and another for HttpDateFrom. Repeated calls within the same second
 * therefore reuse text that was already formatted.
 */
#include "server/http/http_response.h"

#include <optional>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/program_identity.h"
#include "platform/text_template.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"

namespace lf {
namespace {

// Refers to the texts instead of copying them; PageOf fills it from generated_pages.
struct GeneratedPage {
    const Bilingual& status;  // status line text after "HTTP/1.1 "; also the Response code cell
    const Bilingual& page;
};

// The four 403 kinds share one status line and differ only in their page. NotImplemented breaks
// out of the switch, so it reaches the 501 texts after it.
GeneratedPage PageOf(ResponseKind kind) {
    namespace pages = generated_pages;
    switch (kind) {
        case ResponseKind::PathRefused:
            return {pages::kPathRefusedStatus, pages::kPathRefusedPage};
        case ResponseKind::FolderContentsRefused:
            return {pages::kPathRefusedStatus, pages::kContentsRefusedPage};
        case ResponseKind::ArchiveTooLarge:
            return {pages::kPathRefusedStatus, pages::kArchiveTooLargePage};
        case ResponseKind::ArchiveOfSystemFolder:
            return {pages::kPathRefusedStatus, pages::kArchiveOfSystemFolderPage};
        case ResponseKind::NotFound:
            return {pages::kNotFoundStatus, pages::kNotFoundPage};
        case ResponseKind::InternalError:
            return {pages::kInternalErrorStatus, pages::kInternalErrorPage};
        case ResponseKind::NotImplemented:
            break;
    }
    return {pages::kNotImplementedStatus, pages::kNotImplementedPage};
}

std::string HttpDate(const platform::CalendarTime& time) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text;
    // 29 is the length of a date such as "Sun, 06 Nov 1994 08:49:37 GMT" with a four-digit year.
    text.reserve(29);
    // weekday counts from Sunday, matching the order of days; "% 7" keeps the index inside the
    // table.
    text.append(days[time.weekday % 7]).append(", ");
    AppendDecimal(text, time.day, 2);
    // month runs from 1 to 12: (1 + 11) % 12 is 0 for Jan, and (12 + 11) % 12 is 11 for Dec.
    text.append(" ").append(months[(time.month + 11) % 12]).append(" ");
    AppendDecimal(text, time.year);
    text.push_back(' ');
    AppendDecimal(text, time.hour, 2);
    text.push_back(':');
    AppendDecimal(text, time.minute, 2);
    text.push_back(':');
    AppendDecimal(text, time.second, 2);
    text.append(" GMT");
    return text;
}

// A thread's last date text and its second: responses in one second share their Date, and
// the same file's Last-Modified, so the text is made again only when the second differs.
struct LastHttpDate {
    std::optional<int64_t> second;
    std::string text;

    const std::string& Of(int64_t secondsSince1970) {
        // An empty optional never equals a second, so the first call always formats.
        if (second != secondsSince1970) {
            text = HttpDate(platform::UtcFromSeconds(secondsSince1970));
            second = secondsSince1970;
        }
        return text;
    }
};

const std::string& HttpDateOfThisSecond() {
    // Each thread keeps its own cache, so threads share no state here. This cache is separate from
    // HttpDateFrom's, so file times do not push out the current second.
    thread_local LastHttpDate last;
    return last.Of(platform::SecondsSince1970());
}

void AppendLine(std::string& head, std::string_view line) {
    // An empty line adds nothing, so a header that is left out cannot leave a blank line that
    // would end the head early.
    if (!line.empty()) {
        head.append("\r\n").append(line);
    }
}

}  // namespace

std::string ResponseHead(std::string_view status, const HeadLines& lines) {
    std::string head;
    // 200 bytes covers the fixed lines; the two free-form lines are added on top.
    head.reserve(200 + lines.afterDate.size() + lines.afterServer.size());
    head.append("HTTP/1.1 ").append(status);
    head.append("\r\nDate: ").append(HttpDateOfThisSecond());
    AppendLine(head, lines.afterDate);
    head.append("\r\nServer: ").append(kServerHeaderValue);
    AppendLine(head, lines.afterServer);
    if (lines.acceptRanges) {
        head.append(lines.rangesAccepted ? "\r\nAccept-Ranges: bytes" : "\r\nAccept-Ranges: none");
    }
    head.append("\r\nConnection: close");
    if (lines.contentLength) {
        head.append("\r\nContent-Length: ").append(std::to_string(*lines.contentLength));
    }
    AppendLine(head, lines.contentRange);
    // encodingLine brings its own leading line end, unlike afterDate, afterServer and
    // contentRange.
    head.append("\r\nContent-Type: ").append(lines.contentType).append(lines.encodingLine);
    // The blank line ends the head, and any page follows it directly.
    head.append("\r\n\r\n");
    return head;
}

Response GeneratedResponse(ResponseKind kind, UiLanguage language, bool isHead) {
    const GeneratedPage generated = PageOf(kind);
    const std::string_view status = generated.status.In(language);
    // The 501 page belongs to its template and goes out for every method.
    bool omitPage = isHead && kind != ResponseKind::NotImplemented;
    Response response;
    // Default HeadLines: no Content-Length, "Accept-Ranges: none" and the HTML content type.
    response.text = ResponseHead(status, {});
    if (!omitPage) {
        response.text.append(generated.page.In(language));
    }
    // The status text doubles as the Response code cell.
    response.responseCode = status;
    return response;
}

Response RedirectResponse(std::string_view location, bool isHead, bool keepMethod) {
    namespace pages = generated_pages;
    const std::string_view status =
        keepMethod ? pages::kPermanentRedirectStatus : pages::kMovedPermanentlyStatus;
    Response response;
    const std::string locationLine = "Location: " + std::string(location);
    // Location goes after Server, and a redirect head has no Accept-Ranges line.
    response.text = ResponseHead(status, {.afterServer = locationLine, .acceptRanges = false});
    if (!isHead) {
        // The location is the page's only template value. It is escaped as an attribute, so a
        // quote or "<" in it cannot end the attribute.
        response.text.append(
            FillTemplate(keepMethod ? pages::kPermanentRedirectPage : pages::kMovedPermanentlyPage,
                         {EscapeHtmlAttribute(location)}));
    }
    response.responseCode = status;
    return response;
}

std::string HttpDateNow() {
    return HttpDateOfThisSecond();
}

std::string HttpDateFrom(int64_t secondsSince1970) {
    // Its own cache, apart from the current-time one, so a file's time and the current time do not
    // replace each other.
    thread_local LastHttpDate last;
    return last.Of(secondsSince1970);
}

}  // namespace lf
