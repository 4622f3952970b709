/*
 * Exercises DigestAuthenticator::Authenticate through a fixture whose clock (now_) and client
 * address (client_) are plain fields the tests change, so nonce age and origin are set exactly.
 * ClientAnswer builds what a browser would send from the RFC 2617 formulas, apart from the server
 * code. Answer and Check hand that header to the authenticator together with options_, which
 * carries the realm, the stored password digest and the language. Refusals are compared byte for
 * byte with a golden 401 after the date is normalised, and acceptances are checked for their
 * Authentication-Info line. The free tests at the end pin MakePasswordDigest, DigestResponse and
 * ConstantTimeEquals on their own.
 */
#include "server/auth/digest_auth.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/ascii.h"
#include "server/auth/md5.h"
#include "server/auth/nonce.h"
#include "support/response_text.h"

namespace lf {
namespace {

constexpr uint32_t kClient = 0xC0A80114;  // 192.168.1.20
// Secret value of the authenticator's run; a nonce made with any other value is stale, as the
// "nonce of another run" case shows.
constexpr int64_t kPrivate = 12345;
// Start of the fixture clock in seconds; tests add offsets to it to age a nonce.
constexpr int64_t kStart = 1700000000;
// Python: md5(b"00F15365:192.168.1.20:12345"), the nonce issued at kStart to kClient.
constexpr const char* kNonceAtStart = "00F153650819fac7af5f14477750ee98c4edeb4e";
// Also the fixture's serverName, so by default the challenge realm and the stored password digest
// agree.
constexpr const char* kRealm = "root's Web Server";

// Body of each 401 sent to a GET; a HEAD gets the same head without it.
const std::string kPage =
    "<HTML><HEAD><TITLE>401 Unauthorized</TITLE></HEAD><BODY BGCOLOR=\"#BB0000\"><H1>401 "
    "Unauthorized</H1>This server could not verify that you are authorized to access. Either you "
    "supplied the wrong credentials (e.g., bad password), or your browser knows not how to "
    "supply the credentials required.</BODY></HTML>";

// What a client sends, computed here from the RFC 2617 formulas.
struct ClientAnswer {
    // Left empty because the fixture's password digest is made for the empty user name, so any
    // other name fails the checksum.
    std::string username;
    std::string realm = kRealm;
    std::string password = "secret";
    std::string method = "GET";
    std::string uri = "/docs/";
    std::string nonce = kNonceAtStart;
    std::string nc = "00000001";
    std::string cnonce = "0a4f113b";
    std::string qop = "auth";

    // HA1 = MD5(user:realm:password) in lower-case hex, with realm as it is written into the
    // header; tests that need another HA1 build the response by hand.
    std::string Ha1() const { return Md5Hex(username + ":" + realm + ":" + password); }

    // qop=auth response: MD5(HA1:nonce:nc:cnonce:qop:HA2), where HA2 = MD5(method:uri).
    std::string Response() const {
        std::string ha2 = Md5Hex(method + ":" + uri);
        return Md5Hex(Ha1() + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
    }

    // Takes the response separately, so a case can send a wrong, upper-case or empty digest while
    // every other field stays valid; an empty response gives response="".
    std::string Header(const std::string& response) const {
        return "Digest username=\"" + username + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
               "\", uri=\"" + uri + "\", algorithm=MD5, response=\"" + response +
               "\", opaque=\"Wxpu_mu_Ctihpo!!!\", qop=" + qop + ", nc=" + nc + ", cnonce=\"" +
               cnonce + "\"";
    }
    std::string Header() const { return Header(Response()); }
};

class DigestAuthTest : public ::testing::Test {
protected:
    // The clock lambda reads now_ through this on each call, so a test that moves now_ later
    // changes the time the authenticator sees.
    DigestAuthTest() : authenticator_(kPrivate, [this] { return now_; }) {
        options_.serverName = kRealm;
        // Digest for the empty user name and "secret", which matches ClientAnswer's defaults.
        options_.passwordDigest = MakePasswordDigest(kRealm, "secret");
    }

    Request MakeRequest(const std::string& target, const std::string& authorization,
                        Request::Method method = Request::Method::Get) const {
        Request request;
        request.method = method;
        request.target = target;
        request.authorization = authorization;
        // Read from client_ when the request is built, so a case can answer from another address
        // than the one the nonce was issued to.
        request.clientAddress = client_;
        return request;
    }

    AuthCheck Check(const Request& request) const {
        return authenticator_.Authenticate(request, options_);
    }

    AuthCheck Answer(const ClientAnswer& answer, const std::string& target = "/docs/") const {
        // Only GET and HEAD are mapped, and the request method has to match the one hashed into
        // HA2 or the checksum fails.
        auto method = answer.method == "HEAD" ? Request::Method::Head : Request::Method::Get;
        return Check(MakeRequest(target, answer.Header(), method));
    }

    int64_t now_ = kStart;
    uint32_t client_ = kClient;
    ServingOptions options_;
    DigestAuthenticator authenticator_;
};

// Golden 401: the shared head with a WWW-Authenticate line carrying the nonce issued at kStart,
// the fixed opaque value, MD5 and qop="auth", then staleSuffix (empty or , stale="true"), then the
// page.
std::string ChallengeResponse(const char* staleSuffix, const std::string& page) {
    return test::GoldenHead(
               "401 Unauthorized",
               {.afterDate = std::string("WWW-Authenticate: Digest realm=\"root's Web Server\", "
                                         "nonce=\"") +
                             kNonceAtStart +
                             "\", opaque=\"Wxpu_mu_Ctihpo!!!\", algorithm=\"MD5\", qop=\"auth\"" +
                             staleSuffix}) +
           page;
}

TEST_F(DigestAuthTest, TheThreeRefusalsHaveTheirExactBytesInBothLanguages) {
    ClientAnswer wrongPassword;
    wrongPassword.password = "guess";
    ClientAnswer oldNonce;
    // Issued 61 seconds before now_, one second past the 60 seconds a nonce stays good, so the
    // answer is refused as stale although its digest is right.
    oldNonce.nonce = MakeNonce(kClient, kPrivate, kStart - 61);
    struct Case {
        const char* description;
        const ClientAnswer* answer;  // nullptr: the raw authorization below
        const char* rawAuthorization;
        const char* code;
        const char* staleSuffix;
    };
    // Each cause has its own response code, but only the stale case changes the challenge text.
    const Case cases[] = {
        {"no credentials", nullptr, "", "401 Unauthorized (Original)", ""},
        {"blank credentials", nullptr, " \t ", "401 Unauthorized (Original)", ""},
        {"wrong password", &wrongPassword, "", "401 Unauthorized (Bad Checksum)", ""},
        {"old nonce", &oldNonce, "", "401 Unauthorized (Stale Nonce)", ", stale=\"true\""},
    };
    // The language changes while the expected bytes do not, so the 401 text has to be the same in
    // both languages.
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        options_.language = language;
        for (const Case& c : cases) {
            for (auto method : {Request::Method::Get, Request::Method::Head}) {
                bool isHead = method == Request::Method::Head;
                SCOPED_TRACE(std::string(c.description) +
                             (language == UiLanguage::German ? ", German" : ", English") +
                             (isHead ? ", HEAD" : ", GET"));
                std::string authorization = c.rawAuthorization;
                if (c.answer) {
                    // Copied so that each pass can set the method without touching the shared
                    // case, which keeps the digest matched to the request method.
                    ClientAnswer answer = *c.answer;
                    answer.method = isHead ? "HEAD" : "GET";
                    authorization = answer.Header();
                }
                AuthCheck check = Check(MakeRequest("/docs/", authorization, method));
                EXPECT_FALSE(check.accepted);
                EXPECT_TRUE(check.authenticationInfo.empty());
                // With the date normalised, the golden head compares the same whenever the test
                // runs.
                EXPECT_EQ(test::WithDateNormalised(check.refusal.text),
                          ChallengeResponse(c.staleSuffix, isHead ? "" : kPage));
                EXPECT_EQ(check.refusal.responseCode, c.code);
                // A refusal is plain text, with headLength 0 and no open file as its body.
                EXPECT_EQ(check.refusal.headLength, 0);
                EXPECT_LT(check.refusal.body.file.Descriptor(), 0);
            }
        }
    }
}

TEST_F(DigestAuthTest, AFullExchangeIsAcceptedAndAnsweredWithAuthenticationInfo) {
    // An empty authorization draws the challenge; its nonce is taken from the text with a regex
    // rather than assumed.
    AuthCheck challenge = Check(MakeRequest("/docs/", ""));
    std::smatch nonce;
    ASSERT_TRUE(std::regex_search(challenge.refusal.text, nonce, std::regex("nonce=\"(\\w+)\"")));

    // Five seconds later the nonce is still within its 60 seconds, and the nextnonce is made for
    // the new time kStart + 5.
    now_ += 5;
    ClientAnswer answer;
    answer.nonce = nonce[1];
    AuthCheck check = Answer(answer);
    ASSERT_TRUE(check.accepted);
    EXPECT_TRUE(check.refusal.text.empty());

    // rspauth uses the response formula with an empty method in HA2, MD5(":/docs/"), and the same
    // nonce, nc and cnonce as the answer.
    std::string rspauth =
        Md5Hex(answer.Ha1() + ":" + answer.nonce + ":00000001:0a4f113b:auth:" + Md5Hex(":/docs/"));
    EXPECT_EQ(check.authenticationInfo,
              "Authentication-Info: nextnonce=\"" + MakeNonce(kClient, kPrivate, kStart + 5) +
                  "\", qop=auth, rspauth=\"" + rspauth + "\", cnonce=\"0a4f113b\", nc=00000001");

    // The same nonce serves a HEAD as well; a digest computed for GET but sent with a HEAD request
    // fails, so the request's own method goes into HA2.
    answer.method = "HEAD";
    Request head = MakeRequest("/docs/", answer.Header(), Request::Method::Head);
    EXPECT_TRUE(Check(head).accepted);
    ClientAnswer madeForGet;
    head.authorization = madeForGet.Header();
    EXPECT_EQ(Check(head).refusal.responseCode, "401 Unauthorized (Bad Checksum)");
}

TEST_F(DigestAuthTest, RefusesWhatTheDigestOrTheNonceDoesNotVouchFor) {
    struct Case {
        const char* description;
        ClientAnswer answer;
        std::string response;  // empty: the correct one for the answer
        int64_t secondsLater;
        uint32_t fromClient;
        const char* code;  // nullptr: accepted
    };
    // Builds a default ClientAnswer and applies one change, so each case differs from the plain
    // answer in a single field.
    auto with = [](auto change) {
        ClientAnswer answer;
        change(answer);
        return answer;
    };
    ClientAnswer plain;
    // The right digest in upper-case hex is refused, so the response comparison is case-sensitive,
    // unlike the nonce checksum.
    std::string upperResponse = UpperCase(plain.Response());
    ClientAnswer noQop = with([](ClientAnswer& a) { a.qop = a.nc = a.cnonce = ""; });
    // RFC 2069 form MD5(HA1:nonce:HA2), with the qop, nc and cnonce fields left empty; it is
    // refused, so only the qop=auth formula is accepted.
    std::string rfc2069 = Md5Hex(noQop.Ha1() + ":" + noQop.nonce + ":" + Md5Hex("GET:/docs/"));
    const char* bad = "401 Unauthorized (Bad Checksum)";
    const char* stale = "401 Unauthorized (Stale Nonce)";
    // now_ becomes kStart + secondsLater, so 60 seconds is the last accepted age and 61 is stale.
    // A nonce from another address or run, or one that is not 40 characters long, is refused as
    // stale rather than as a bad checksum.
    const Case cases[] = {
        {"right password, empty user name", plain, "", 0, kClient, nullptr},
        {"a user name", with([](ClientAnswer& a) { a.username = "admin"; }), "", 0, kClient, bad},
        {"realm typed differently", with([](ClientAnswer& a) { a.realm = "Root's Web Server"; }),
         "", 0, kClient, bad},
        {"upper-case hex response", plain, upperResponse, 0, kClient, bad},
        {"no qop (RFC 2069 digest)", noQop, rfc2069, 0, kClient, bad},
        {"empty response", plain, "\"\"", 0, kClient, bad},
        {"nonce 60 seconds old", plain, "", 60, kClient, nullptr},
        {"nonce 61 seconds old", plain, "", 61, kClient, stale},
        {"nonce from another client address", plain, "", 0, kClient + 1, stale},
        {"nonce of 39 characters",
         with([](ClientAnswer& a) { a.nonce = std::string(kNonceAtStart).substr(0, 39); }), "", 0,
         kClient, stale},
        {"nonce of 41 characters",
         with([](ClientAnswer& a) { a.nonce = std::string(kNonceAtStart) + "0"; }), "", 0, kClient,
         stale},
        {"nonce of another run",
         with([](ClientAnswer& a) { a.nonce = MakeNonce(kClient, kPrivate + 1, kStart); }), "", 0,
         kClient, stale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        now_ = kStart + c.secondsLater;
        client_ = c.fromClient;
        std::string response = c.response.empty() ? c.answer.Response() : c.response;
        // "\"\"" marks an empty response, because an empty string in the case already means the
        // correct one.
        if (response == "\"\"") {
            response.clear();
        }
        AuthCheck check = Check(MakeRequest("/docs/", c.answer.Header(response)));
        // A nullptr code means accepted, and then the refusal's response code must be empty.
        EXPECT_EQ(check.accepted, c.code == nullptr);
        EXPECT_EQ(check.refusal.responseCode, c.code ? c.code : "");
    }
}

TEST_F(DigestAuthTest, TheUriMustNameTheRequestedResource) {
    struct Case {
        const char* description;
        const char* target;
        const char* uri;
        bool accepted;
    };
    // The uri has to equal the request target as sent, still percent-encoded, except that the
    // query may be left out. A uri naming another path or query, a prefix of the path or nothing
    // at all fails as a bad checksum.
    const Case cases[] = {
        {"same target", "/docs/a.txt", "/docs/a.txt", true},
        {"same target with its query", "/docs/?N=D", "/docs/?N=D", true},
        {"client left the query out", "/docs/?N=D", "/docs/", true},
        {"encoded target as sent", "/my%20docs/", "/my%20docs/", true},
        {"captured for another file", "/private/key.txt", "/docs/a.txt", false},
        {"captured for another query", "/docs/?N=A", "/docs/?N=D", false},
        {"query for a target without one", "/docs/", "/docs/?N=D", false},
        {"a prefix of the path", "/docs/a.txt", "/docs/", false},
        {"empty uri", "/docs/", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ClientAnswer answer;
        answer.uri = c.uri;
        // The digest is computed over the case's uri in every case, so only whether the uri
        // matches the target decides.
        AuthCheck check = Answer(answer, c.target);
        EXPECT_EQ(check.accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(check.refusal.responseCode, "401 Unauthorized (Bad Checksum)");
        }
    }
}

TEST_F(DigestAuthTest, ReadsThePasswordDigestAndRealmAfreshForEveryRequest) {
    ClientAnswer answer;
    // A lower-cased copy of the upper-case stored digest still works, so the stored digest is
    // compared case-insensitively.
    options_.passwordDigest = LowerCase(MakePasswordDigest(kRealm, "secret"));
    EXPECT_TRUE(Answer(answer).accepted) << "the digest is compared in lower case";

    // A change to options_ between requests takes effect at once, with nothing kept from the
    // constructor.
    options_.passwordDigest = MakePasswordDigest(kRealm, "changed");
    EXPECT_EQ(Answer(answer).refusal.responseCode, "401 Unauthorized (Bad Checksum)");
    answer.password = "changed";
    EXPECT_TRUE(Answer(answer).accepted);

    // The realm in the challenge is also taken from serverName at request time.
    options_.serverName = "Other Name";
    AuthCheck challenge = Check(MakeRequest("/", ""));
    EXPECT_NE(challenge.refusal.text.find("realm=\"Other Name\""), std::string::npos);
}

TEST_F(DigestAuthTest, ARealmWithQuotesOrLineBreaksCannotBreakTheChallenge) {
    // In the challenge realm, quotes and backslashes get a backslash and CR LF is dropped, so the
    // name can neither end the quoted string nor start a header line.
    options_.serverName = "My \"best\" \\ server\r\nX-Injected: 1";
    AuthCheck challenge = Check(MakeRequest("/", ""));
    EXPECT_NE(
        challenge.refusal.text.find("realm=\"My \\\"best\\\" \\\\ serverX-Injected: 1\", nonce="),
        std::string::npos);
    EXPECT_EQ(challenge.refusal.text.find("\r\nX-Injected"), std::string::npos);

    // A client reads the realm back unescaped and authenticates with it.
    options_.serverName = "My \"best\" server";
    options_.passwordDigest = MakePasswordDigest(options_.serverName, "secret");
    ClientAnswer answer;
    // The header carries the escaped realm while HA1 and the stored digest use the plain name;
    // acceptance shows the server reads the escaped realm back as serverName.
    answer.realm = "My \\\"best\\\" server";  // as a browser quotes it in its header
    std::string ha2 = Md5Hex("GET:/docs/");
    std::string ha1 = Md5Hex(":My \"best\" server:secret");
    std::string response = Md5Hex(ha1 + ":" + answer.nonce + ":00000001:0a4f113b:auth:" + ha2);
    EXPECT_TRUE(Check(MakeRequest("/docs/", answer.Header(response))).accepted);
}

TEST_F(DigestAuthTest, AuthenticationInfoEchoesNoControlCharacters) {
    ClientAnswer answer;
    // Control bytes \x01 and \x7f are part of the cnonce the client hashed; the answer is still
    // accepted, and the echoed cnonce leaves them out.
    answer.cnonce =
        "ab\x01\x7f"
        "cd";
    AuthCheck check = Answer(answer);
    ASSERT_TRUE(check.accepted);
    EXPECT_NE(check.authenticationInfo.find("cnonce=\"abcd\""), std::string::npos);
}

TEST(DigestResponseTest, MatchesTheRfc2617Example) {
    EXPECT_EQ(Md5Hex("Mufasa:testrealm@host.com:Circle Of Life"),
              "939e7578ed9e3c518a452acee763bce9");
    // DigestResponse takes HA1 already hashed, then method, uri, nonce, nc, cnonce and qop, and
    // returns lower-case hex.
    EXPECT_EQ(DigestResponse("939e7578ed9e3c518a452acee763bce9", "GET", "/dir/index.html",
                             "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth"),
              "6629fae49393a05397450978507c4ef1");
}

// The stored digest is HA1 for user name "" in upper-case hex, which is why a non-empty user name
// is refused above.
TEST(MakePasswordDigestTest, IsTheUpperCaseHa1ForTheEmptyUserName) {
    // Python: md5(b":root's Web Server:secret").hexdigest().upper()
    EXPECT_EQ(MakePasswordDigest(kRealm, "secret"), "C2FEDE727402341BAAC11461FB56CCE9");
    // An empty password yields an empty digest rather than the hash of an empty password.
    EXPECT_EQ(MakePasswordDigest(kRealm, ""), "") << "an empty password removes the password";
}

// Texts of unequal length compare unequal, case matters, and two empty texts are equal.
TEST(ConstantTimeEqualsTest, ComparesWholeTexts) {
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
    EXPECT_FALSE(ConstantTimeEquals("Abc", "abc"));
}

}  // namespace
}  // namespace lf
