/*
 * Checks Decide, which takes a parsed request, the serving options and a digest authenticator and
 * returns a result whose response is inspected here. The tests cover which request lines get 501,
 * and when the status is handed to the head-composed hook compared with when a listing's rows are
 * read. They also check that a percent-encoded target reaches the file, that a served folder which
 * is itself a file gives 404, and the German refusal pages and the redirect. The fixture writes
 * one file under a folder whose name holds a space and serves the parent folder; tests change
 * options_ before calling Prepare, which parses and decides without hooks.
 */
#include "server/dispatch/request_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/auth/digest_auth.h"
#include "server/files/listing.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

// The whole expected 501 answer, head and English page; the first test expects this same text with
// the German language set too.
const std::string kNotImplemented =
    test::GoldenHead("501 Not Implemented") +
    "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your browser "
    "was not "
    "understood. The method is not implemented.</BODY></HTML>";

class RequestDispatchTest : public ::testing::Test {
protected:
    RequestDispatchTest() {
        // The space in the folder name is why the targets below spell it %20.
        sandbox_.WriteFile("www/my docs/a.txt", "contents");
        options_.servedFolder = sandbox_.path() + "/www";
    }

    Response Prepare(const std::string& requestText) const {
        // Only the response is kept from Decide's result, and no hooks are passed.
        return Decide(ParseRequest(requestText, 0x7F000001), options_, authenticator_).response;
    }

    test::TempFolder sandbox_;
    ServingOptions options_;
    DigestAuthenticator authenticator_;
};

TEST_F(RequestDispatchTest, OtherMethodsAreNotImplemented) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        options_.language = language;
        // Neither a lower-case method, a tab as separator, a request line with no target, nor
        // empty text is taken as GET or HEAD.
        for (const char* text : {"POST / HTTP/1.1\r\n\r\n", "get / HTTP/1.1\r\n\r\n",
                                 "GET\t/ HTTP/1.1\r\n\r\n", "HEAD\r\n\r\n", ""}) {
            SCOPED_TRACE(text);
            Response response = Prepare(text);
            EXPECT_EQ(test::WithDateNormalised(response.text), kNotImplemented);
            EXPECT_EQ(response.responseCode, "501 Not Implemented");
        }
    }
}

TEST_F(RequestDispatchTest, ResponseCodeIsHandedOnAsSoonAsTheHeadIsComposed) {
    struct Case {
        const char* request;
        std::vector<std::string> handedOn;  // what headComposed receives
        bool bodyRead;                      // GET of a listing: read after the code is handed on
    };
    // Only the 200 answers hand their code on; the 404, the 301 redirect and the 501 hand on
    // nothing. GET of the folder is the one case whose read order is checked.
    const Case cases[] = {
        {"HEAD /my%20docs/a.txt HTTP/1.1\r\n\r\n", {"200 OK"}, false},
        {"GET /my%20docs/a.txt HTTP/1.1\r\n\r\n", {"200 OK"}, false},
        {"HEAD /my%20docs/ HTTP/1.1\r\n\r\n", {"200 OK"}, false},
        {"GET /my%20docs/ HTTP/1.1\r\n\r\n", {"200 OK"}, true},
        {"GET /missing.txt HTTP/1.1\r\n\r\n", {}, false},
        {"GET /my%20docs HTTP/1.1\r\nHost: h\r\n\r\n", {}, false},
        {"POST / HTTP/1.1\r\n\r\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        std::vector<std::string> handedOn;
        bool readBeforeHandedOn = false;
        ListingMachine machine = ListingMachine::Real();
        // The folder's rows are counted by the clock: it is read once the head is handed on.
        machine.millis = [&] {
            // Each call notes whether nothing had been handed on yet; once true the flag stays
            // true, so a single early read fails the check.
            readBeforeHandedOn = readBeforeHandedOn || handedOn.empty();
            return 7u;
        };
        // The first member collects every code handed on; the second points at the machine whose
        // clock is watched.
        PrepareHooks hooks{[&](std::string_view code) { handedOn.emplace_back(code); }, &machine};
        Response response =
            Decide(ParseRequest(c.request, 0x7F000001), options_, authenticator_, hooks).response;
        EXPECT_EQ(handedOn, c.handedOn);
        if (c.bodyRead) {
            EXPECT_FALSE(readBeforeHandedOn);
            EXPECT_NE(response.text.find("a.txt"), std::string::npos);
        }
        // Closes whatever file the response opened, such as the one for GET of a.txt.
        test::CloseFile(response);
    }
}

TEST_F(RequestDispatchTest, DecodedTargetLeadsToTheFile) {
    // %20 decodes to a space and %2E to a dot, so the target is my docs/a.txt; 8 is the length of
    // its contents.
    Response get = Prepare("GET /my%20docs/a%2Etxt HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(get.responseCode, "200 OK");
    EXPECT_EQ(get.body.size, 8u);
    EXPECT_GE(get.body.file.Descriptor(), 0);
    test::CloseFile(get);

    Response head = Prepare("HEAD /my%20docs/a.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.responseCode, "200 OK");
    // HEAD opens no file yet still states the file's length, and its text stops at the blank line
    // that ends the head.
    EXPECT_EQ(head.body.file.Descriptor(), -1);
    EXPECT_NE(head.text.find("\r\nContent-Length: 8\r\n"), std::string::npos);
    EXPECT_TRUE(head.text.ends_with("\r\n\r\n"));
}

// The look-up's open file serves only the path the response names: a served folder that is a
// file is looked up as a file, but a file under it is not found.
TEST_F(RequestDispatchTest, ServedFolderThatIsAFileIsNotServed) {
    options_.servedFolder = sandbox_.path() + "/www/my docs/a.txt";
    for (const char* text : {"GET / HTTP/1.1\r\n\r\n", "HEAD / HTTP/1.1\r\n\r\n"}) {
        SCOPED_TRACE(text);
        Response response = Prepare(text);
        EXPECT_EQ(response.responseCode, "404 Not Found");
        // No descriptor is left open for either method.
        EXPECT_EQ(response.body.file.Descriptor(), -1);
    }
}

TEST_F(RequestDispatchTest, GermanRefusalsAndRedirect) {
    options_.language = UiLanguage::German;
    // The target decodes to /../ and is refused with 403 rather than looked up.
    Response refused = Prepare("GET /%2E%2E/ HTTP/1.1\r\n\r\n");
    EXPECT_EQ(
        test::WithDateNormalised(refused.text),
        test::GoldenHead("403 Verboten") +
            "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">Sie werden "
            "nicht autorisiert, über oder aus das Wurzel Serveverzeichnis heraus zugänglich zu "
            "machen.</BODY></HTML>");
    EXPECT_EQ(refused.responseCode, "403 Verboten");

    Response missing = Prepare("GET /nothing.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(test::WithDateNormalised(missing.text),
              test::GoldenHead("404 Nicht gefunden") +
                  "<HTML><HEAD><TITLE>404 - Nicht "
                  "gefunden</TITLE></HEAD><BODY><H1>404 Nicht gefunden</H1>Die erbetene Akte wurde "
                  "nicht durch den Bediener gefunden.</BODY></HTML>");
    EXPECT_EQ(missing.responseCode, "404 Nicht gefunden");

    // A folder named without its trailing slash is redirected; the Location is built from the Host
    // header and keeps the target's percent-encoding.
    Response redirect = Prepare("GET /my%20docs HTTP/1.1\r\nHost: example.test\r\n\r\n");
    EXPECT_EQ(redirect.responseCode, "301 Moved Permanently");
    EXPECT_NE(redirect.text.find("\r\nLocation: http://example.test/my%20docs/\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace lf
