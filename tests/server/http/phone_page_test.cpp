/*
 * Checks that with phonePages on, every page the server generates itself gains kPhonePageHead
 * right after its opening <HTML><HEAD> and is otherwise byte for byte the page made with it off.
 * Such pages include listings, error pages and the password challenge. Responses are built by
 * Decide from a parsed request against a temporary folder of files, and response heads are
 * compared with their Date normalised. Files served from disk and HEAD answers gain nothing.
 * PageForPhones is also checked directly for letter case, a single insertion and leaving an
 * already fitted page alone.
 */
#include "server/http/phone_page.h"

#include <gtest/gtest.h>

#include <string>

#include "server/auth/digest_auth.h"
#include "server/dispatch/request_dispatch.h"
#include "server/files/listing.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

class PhonePageTest : public ::testing::Test {
protected:
    PhonePageTest() {
        // The long name, a second file and a subfolder give the listing rows to sort, filter and
        // render.
        sandbox_.WriteFile("www/docs/" + std::string(70, 'n') + ".txt", "x");
        sandbox_.WriteFile("www/docs/b.txt", "bb");
        sandbox_.MakeFolder("www/docs/sub");
        options_.servedFolder = sandbox_.path() + "/www";
        // One clock reading for the whole list: the footer never changes between two runs.
        machine_.millis = [] { return 7u; };
    }

    // Works on a copy of the fixture's options, so the two calls compared in a test differ only in
    // phonePages.
    Response Prepare(const std::string& requestText, bool phonePages) {
        ServingOptions options = options_;
        options.phonePages = phonePages;
        PrepareHooks hooks{{}, &machine_};
        return Decide(ParseRequest(requestText, 0x7F000001), options, authenticator_, hooks)
            .response;
    }

    test::TempFolder sandbox_;
    ServingOptions options_;
    DigestAuthenticator authenticator_;
    ListingMachine machine_ = ListingMachine::Real();
};

std::pair<std::string, std::string> HeadAndPage(const Response& response) {
    // Splits at the first blank line. The Date is normalised in the head because two calls may
    // fall in different seconds.
    const size_t end = response.text.find("\r\n\r\n") + 4;
    return {test::WithDateNormalised(response.text.substr(0, end)), response.text.substr(end)};
}

// On, every generated page declares the viewport in its head and is otherwise the same page:
// the same links, sort orders, filter and texts. The head of the response does not change.
TEST_F(PhonePageTest, EveryGeneratedPageGainsOnlyThePhoneHead) {
    const char* requests[] = {
        "GET /docs/ HTTP/1.1\r\n\r\n",
        "GET /docs/?N=D?Filter=*.txt HTTP/1.1\r\n\r\n",
        "GET /docs/?Filter=none HTTP/1.1\r\n\r\n",  // the "empty" page
        "GET /missing HTTP/1.1\r\n\r\n",
        "GET /../ HTTP/1.1\r\n\r\n",
        "GET /docs HTTP/1.1\r\nHost: h\r\n\r\n",
        "POST / HTTP/1.1\r\n\r\n",
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        options_.language = language;
        for (const char* request : requests) {
            SCOPED_TRACE(request);
            const auto [offHead, offPage] = HeadAndPage(Prepare(request, false));
            const auto [onHead, onPage] = HeadAndPage(Prepare(request, true));
            EXPECT_EQ(onHead, offHead);
            ASSERT_TRUE(onPage.starts_with("<HTML><HEAD>" + std::string(kPhonePageHead)));
            std::string restored = onPage;
            // Twelve is the length of "<HTML><HEAD>", so this removes exactly the inserted head,
            // and what is left must equal the page made with the option off.
            restored.erase(12, kPhonePageHead.size());
            EXPECT_EQ(restored, offPage);
        }
    }
    // Even with folder contents hidden, the listing page still gains the phone head.
    options_.noFolderContents = true;
    EXPECT_NE(Prepare("GET /docs/ HTTP/1.1\r\n\r\n", true).text.find(kPhonePageHead),
              std::string::npos);
}

TEST_F(PhonePageTest, TheChallengePageToo) {
    // Once a password is set, a request without credentials gets the generated 401 challenge page.
    options_.passwordDigest = MakePasswordDigest(options_.serverName, "secret");
    const auto [head, page] = HeadAndPage(Prepare("GET / HTTP/1.1\r\n\r\n", true));
    EXPECT_TRUE(head.starts_with("HTTP/1.1 401 Unauthorized\r\n"));
    EXPECT_TRUE(page.starts_with("<HTML><HEAD>" + std::string(kPhonePageHead) + "<TITLE>401"));
}

// What is no page of ours stays as it is: HEAD answers, files and their heads.
TEST_F(PhonePageTest, ResponsesWithoutAPageAreUntouched) {
    sandbox_.WriteFile("www/page.html", "<HTML><HEAD></HEAD></HTML>");
    for (const char* request : {"HEAD /docs/ HTTP/1.1\r\n\r\n", "HEAD /missing HTTP/1.1\r\n\r\n",
                                "GET /page.html HTTP/1.1\r\n\r\n"}) {
        SCOPED_TRACE(request);
        Response response = Prepare(request, true);
        // "viewport" is looked for because the phone head carries it. Its absence shows nothing
        // was inserted, even for page.html, which has a HEAD it could have been inserted into.
        EXPECT_EQ(response.text.find("viewport"), std::string::npos);
        test::CloseFile(response);
    }
}

TEST(PhonePageForms, PagesOfEitherCaseGainTheHeadOnce) {
    const std::string head(kPhonePageHead);
    EXPECT_EQ(PageForPhones("<HTML><HEAD><TITLE>t</TITLE></HEAD>x</HTML>"),
              "<HTML><HEAD>" + head + "<TITLE>t</TITLE></HEAD>x</HTML>");
    // Only the first head tag, found in either case, receives the head; a later <HEAD> in the body
    // is left as it is.
    EXPECT_EQ(PageForPhones("<html><head></head><body><HEAD></body></html>"),
              "<html><head>" + head + "</head><body><HEAD></body></html>");
    EXPECT_EQ(PageForPhones("no head"), "no head");
    // A page fitted as it was made is not fitted again.
    const std::string fitted = PageForPhones("<HTML><HEAD></HEAD></HTML>");
    // A second pass leaves a fitted page unchanged, so the head is never doubled.
    EXPECT_EQ(PageForPhones(fitted), fitted);
    EXPECT_NE(head.find(R"(<meta name="viewport" content="width=device-width, initial-scale=1">)"),
              std::string::npos);
    // Nothing comes from elsewhere.
    for (const char* outside : {"http", "url(", "@import", "//"}) {
        EXPECT_EQ(head.find(outside), std::string::npos) << outside;
    }
}

}  // namespace
}  // namespace lf
