#include "server/http/scheme_redirect.h"

#include "platform/ascii.h"
#include "platform/socket.h"
#include "server/http/html_encoding.h"

namespace lf {
namespace {

constexpr uint16_t kHttpsPort = 443;

}  // namespace

std::string RequestLinePath(std::string_view requestText) {
    // Only the first line is read, so no header line can supply the target; a request with no line
    // end is read as one line.
    const size_t lineEnd = requestText.find_first_of("\r\n");
    std::string_view line = requestText.substr(0, lineEnd);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return "/";
    }
    std::string_view target = line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    if (!target.starts_with('/')) {
        // "http://host/path": the path; "*", "host:port" or nothing: the root.
        const size_t scheme = target.find("://");
        const size_t path = scheme == std::string_view::npos ? std::string_view::npos
                                                             : target.find('/', scheme + 3);
        target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
    }
    return std::string(target);
}

std::string HttpsLocation(const Request& request, std::string_view fallbackHost) {
    std::string_view host = TrimmedBlanks(request.host);
    if (host.empty()) {
        host = fallbackHost;
    }
    // The path comes from the request text as sent, not from the decoded target, so its percent
    // escapes reach the new address unchanged.
    return EncodeHeaderUrl("https://" + std::string(host) + RequestLinePath(request.text));
}

Response HttpsRedirectResponse(const Request& request, std::string_view fallbackHost) {
    const bool safeMethod =
        request.method == Request::Method::Get || request.method == Request::Method::Head;
    // The last argument is true for PUT, POST and Other, false for GET and HEAD.
    return RedirectResponse(HttpsLocation(request, fallbackHost), request.IsHead(), !safeMethod);
}

std::string HttpsHostText(uint32_t address, uint16_t port) {
    std::string text = platform::FormatDottedIPv4(address);
    if (port != kHttpsPort) {
        text.push_back(':');
        AppendDecimal(text, port);
    }
    return text;
}

}  // namespace lf
