/*
 * Checks the plain-HTTP-to-HTTPS redirect: ParseRequest reads the raw request, then HttpsLocation
 * builds the https address and HttpsRedirectResponse the whole reply. HttpsHostText builds the
 * host part from a numeric address and a port.
 */
#include "server/http/scheme_redirect.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(SchemeRedirectTest, LocationKeepsTheTargetAsSentAtTheHttpsAddress) {
    struct Row {
        const char* description;
        std::string request;
        std::string location;
    };
    // The second argument of HttpsLocation is the fallback authority, used when Host is absent or
    // blank. An absolute-form target keeps only its path, and '*' or a missing target both become
    // '/'. Spaces, non-ASCII and DEL bytes are percent-encoded in host and path alike.
    const Row rows[] = {
        {"origin form with a query", "GET /a/b.txt?x=%41 HTTP/1.1\r\nHost: pc:8080\r\n\r\n",
         "https://pc:8080/a/b.txt?x=%41"},
        {"absolute form: its path", "GET http://other/c/ HTTP/1.1\r\nHost: pc\r\n\r\n",
         "https://pc/c/"},
        {"asterisk", "OPTIONS * HTTP/1.1\r\nHost: pc\r\n\r\n", "https://pc/"},
        {"no target at all", "GET\r\nHost: pc\r\n\r\n", "https://pc/"},
        {"no Host: the address it came in on", "GET /x HTTP/1.0\r\n\r\n",
         "https://10.0.0.2:8443/x"},
        {"a blank Host", "GET /x HTTP/1.1\r\nHost:   \r\n\r\n", "https://10.0.0.2:8443/x"},
        {"bytes a header must not carry", "GET /\xC3\xA4\x7F HTTP/1.1\r\nHost: p c\r\n\r\n",
         "https://p%20c/%C3%A4%7F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(HttpsLocation(ParseRequest(row.request, 0), "10.0.0.2:8443"), row.location);
    }
}

TEST(SchemeRedirectTest, OnlyGetAndHeadMayBecomeAGet) {
    struct Row {
        std::string request;
        std::string status;
        bool page;
    };
    // GET and HEAD get 301, which a client may follow with a GET; every other method gets 308, so
    // that method and body are kept. Only the HEAD reply ends without the HTML page.
    const Row rows[] = {
        {"GET / HTTP/1.1\r\n\r\n", "301 Moved Permanently", true},
        {"HEAD / HTTP/1.1\r\n\r\n", "301 Moved Permanently", false},
        {"PUT /f HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "308 Permanent Redirect", true},
        {"POST / HTTP/1.1\r\n\r\n", "308 Permanent Redirect", true},
        {"DELETE /f HTTP/1.1\r\n\r\n", "308 Permanent Redirect", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Response response = HttpsRedirectResponse(ParseRequest(row.request, 0), "h");
        EXPECT_TRUE(response.text.starts_with("HTTP/1.1 " + row.status + "\r\n"));
        EXPECT_EQ(response.responseCode, row.status);
        EXPECT_EQ(response.text.ends_with("</HTML>"), row.page);
    }
}

TEST(SchemeRedirectTest, HostTextLeavesOutHttpsOwnPort) {
    // Port 443 is left out; any other port follows the address after a colon.
    EXPECT_EQ(HttpsHostText(0xC0A80102, 443), "192.168.1.2");
    EXPECT_EQ(HttpsHostText(0xC0A80102, 8080), "192.168.1.2:8080");
}

}  // namespace
}  // namespace lf
