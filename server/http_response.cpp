/*
 * Builds the bytes of HTTP/1.1 responses. ResponseHead writes the status line and the header lines
 * in a fixed order, and GeneratedResponse and RedirectResponse put such a head before a small HTML
 * page. Error pages come from VariantsOf, a table of English and German status texts and pages;
 * ByLanguage picks one by the user's language, and the chosen status text is also stored as the
 * response's responseCode. Every head carries a Date from the UTC clock, the Server value and
 * Connection: close. For a HEAD request the page is left out, except on the 501 page.
 */
#include "server/http_response.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/program_identity.h"
#include "server/html_encoding.h"

namespace lf {
namespace {

struct Template {
    std::string_view status;  // status line text after "HTTP/1.1 "
    std::string_view page;
};

// codeEnglish and codeGerman are the texts stored as responseCode; in every variant below they
// equal the status of the matching template.
struct Variants {
    Template english;
    Template german;
    std::string_view codeEnglish;
    std::string_view codeGerman;
};

// The tables are function-local statics, built on the first call, so the returned reference stays
// valid for the rest of the program. NotImplemented, and any value outside the listed kinds, falls
// through to the final return. The 500 and 501 variants use one template for both languages.
const Variants& VariantsOf(ResponseKind kind) {
    static const Variants pathRefused{
        {"403 Forbidden",
         "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">You are not "
         "authorized to access above or out of the root serve directory.</BODY></HTML>"},
        {"403 Verboten",
         "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">Sie werden "
         "nicht autorisiert, über oder aus das Wurzel Serveverzeichnis heraus zugänglich zu "
         "machen.</BODY></HTML>"},
        "403 Forbidden",
        "403 Verboten"};
    static const Variants contentsRefused{
        {"403 Forbidden",
         "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>You are not authorized to view "
         "folder contents.</BODY></HTML>"},
        {"403 Verboten",
         "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Sie werden nicht autorisiert, "
         "Heftinhalt zu sehen.</BODY></HTML>"},
        "403 Forbidden",
        "403 Verboten"};
    static const Variants notFound{
        {"404 Not Found",
         "<HTML><HEAD><TITLE>404 - Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The path "
         "requested was not found by the server.</BODY></HTML>"},
        {"404 Nicht gefunden",
         "<HTML><HEAD><TITLE>404 - Nicht gefunden</TITLE></HEAD><BODY><H1>404 Nicht "
         "gefunden</H1>Die erbetene Akte wurde nicht durch den Bediener gefunden.</BODY></HTML>"},
        "404 Not Found",
        "404 Nicht gefunden"};
    static const Template internal{
        "500 Internal Server Error",
        "<HTML><HEAD><TITLE>500 - Internal Server Error</TITLE></HEAD><BODY>The server was unable "
        "to determine the size of the requested file and therefore was unable to complete the "
        "request.</BODY></HTML>"};
    static const Variants internalError{internal, internal, "500 Internal Server Error",
                                        "500 Internal Server Error"};
    static const Template notImpl{
        "501 Not Implemented",
        "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your "
        "browser was not understood. The method is not implemented.</BODY></HTML>"};
    static const Variants notImplemented{notImpl, notImpl, "501 Not Implemented",
                                         "501 Not Implemented"};
    switch (kind) {
        case ResponseKind::PathRefused:
            return pathRefused;
        case ResponseKind::FolderContentsRefused:
            return contentsRefused;
        case ResponseKind::NotFound:
            return notFound;
        case ResponseKind::InternalError:
            return internalError;
        case ResponseKind::NotImplemented:
            break;
    }
    return notImplemented;
}

// Writes the day name, the two-digit day, the month name and the year, then two-digit hour, minute
// and second, then GMT. weekday counts from 0 for Sunday and month counts from 1: month 1 gives (1
// + 11) % 12 = 0, Jan, and month 12 gives 23 % 12 = 11, Dec. The modulo keeps any out-of-range
// value inside both tables.
std::string HttpDate(const platform::CalendarTime& time) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %u %02u:%02u:%02u GMT", days[time.weekday % 7],
                  static_cast<unsigned>(time.day), months[(time.month + 11) % 12],
                  static_cast<unsigned>(time.year), static_cast<unsigned>(time.hour),
                  static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second));
    return text;
}

// An empty line is skipped rather than written: a bare CRLF would end the head early and turn
// every header after it into body.
void AppendLine(std::string& head, std::string_view line) {
    if (!line.empty()) {
        head.append("\r\n").append(line);
    }
}

}  // namespace

std::string ResponseHead(std::string_view status, const HeadLines& lines) {
    std::string head;
    // The 200 bytes cover the fixed header names, the date and short status and type texts, so
    // most heads need no further allocation.
    head.reserve(200 + lines.afterDate.size() + lines.afterServer.size());
    head.append("HTTP/1.1 ").append(status);
    head.append("\r\nDate: ").append(HttpDateNow());
    AppendLine(head, lines.afterDate);
    head.append("\r\nServer: ").append(kServerHeaderValue);
    AppendLine(head, lines.afterServer);
    if (lines.acceptRanges) {
        head.append("\r\nAccept-Ranges: none");
    }
    head.append("\r\nConnection: close");
    if (lines.contentLength) {
        head.append("\r\nContent-Length: ").append(std::to_string(*lines.contentLength));
    }
    // encodingLine is appended straight after the content type, on the same header line and
    // without a separator of its own.
    head.append("\r\nContent-Type: ").append(lines.contentType).append(lines.encodingLine);
    head.append("\r\n\r\n");
    return head;
}

Response GeneratedResponse(ResponseKind kind, UiLanguage language, bool isHead) {
    const Variants& variants = VariantsOf(kind);
    const Template& chosen = ByLanguage(language, variants.english, variants.german);
    // The 501 page belongs to its template and goes out for every method.
    bool omitPage = isHead && kind != ResponseKind::NotImplemented;
    Response response;
    response.text = ResponseHead(chosen.status, {});
    if (!omitPage) {
        response.text.append(chosen.page);
    }
    response.responseCode = ByLanguage(language, variants.codeEnglish, variants.codeGerman);
    return response;
}

// The Location header carries the target as given. The page's link puts it through
// EscapeHtmlAttribute, so a quote in the target cannot end the HREF attribute early. acceptRanges
// is false here, so no Accept-Ranges line is written.
Response RedirectResponse(std::string_view location, bool isHead) {
    Response response;
    const std::string locationLine = "Location: " + std::string(location);
    response.text =
        ResponseHead("301 Moved Permanently", {.afterServer = locationLine, .acceptRanges = false});
    if (!isHead) {
        response.text.append(
            "<HTML><HEAD><TITLE>301 Moved Permanently</TITLE></HEAD><BODY><H1>Moved "
            "Permanently</H1>The document has moved <A HREF=\"");
        response.text.append(EscapeHtmlAttribute(location)).append("\">here</A>.<P></BODY></HTML>");
    }
    response.responseCode = "301 Moved Permanently";
    return response;
}

std::string HttpDateNow() {
    return HttpDate(platform::UtcTimeNow());
}

// Gives the same Date format for a UTC time given as seconds since 1970.
std::string HttpDateFrom(int64_t secondsSince1970) {
    return HttpDate(platform::UtcFromSeconds(secondsSince1970));
}

}  // namespace lf
