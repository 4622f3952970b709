/*
 * Checks two functions. GetAuthParam finds a named parameter in an Authorization header value,
 * matching only a whole name that lies outside any quoted value. ExtractDigestParams fills all ten
 * fields from a browser's Digest header. Each GetAuthParam case gives the expected return value
 * and the value left behind.
 */
#include "server/auth/digest_auth.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

struct ParamCase {
    const char* description;
    const char* authorization;
    const char* name;
    bool keepQuotes;
    // The length of the raw value as it stands in the header, counting quotes even when they are
    // stripped from the value. It is -1 when the parameter is missing or nothing follows its
    // equals sign.
    int length;
    const char* value;
};

TEST(GetAuthParamTest, FindsWholeParameterNamesOnly) {
    // For auth followed by a quote, 5 counts auth and the quote while the value holds only auth;
    // an unterminated quote likewise returns 5, for the quote and /abc.
    const ParamCase cases[] = {
        {"quoted value", R"(Digest username="", uri="/a b", nc=00000001)", "uri", false, 6, "/a b"},
        {"quoted value keeps its quotes", R"(Digest uri="/x")", "uri", true, 4, "\"/x\""},
        {"unquoted value ends at a comma", "Digest qop=auth,nc=00000001", "qop", false, 4, "auth"},
        {"unquoted value ends at a blank", "Digest qop=auth nc=1", "qop", false, 4, "auth"},
        {"unquoted value with keepQuotes", "Digest nc=00000001", "nc", true, 8, "00000001"},
        {"unquoted value takes a quote and ends", R"(Digest qop=auth"x)", "qop", false, 5, "auth"},
        {"blanks around the equals sign", "Digest  nc \t= \t00000002 ", "nc", false, 8, "00000002"},
        {"name in any case", R"(Digest NONCE="abc")", "nonce", false, 5, "abc"},
        {"empty quoted value", R"(Digest username="", realm="r")", "username", false, 2, ""},
        {"empty unquoted value", "Digest nc=,qop=auth", "nc", false, 0, ""},
        {"unterminated quote runs to the end", R"(Digest uri="/abc)", "uri", false, 5, "/abc"},
        {"missing parameter", R"(Digest username="")", "nc", false, -1, ""},
        {"nothing after the equals sign", "Digest nc=  ", "nc", false, -1, ""},
        {"nc is not found inside nonce or cnonce", R"(Digest cnonce="c1", nonce="n1", nc=07)", "nc",
         false, 2, "07"},
        {"nonce is not found inside an earlier cnonce", R"(Digest cnonce="c1", nonce="n1")",
         "nonce", false, 4, "n1"},
        {"a name inside another value does not count",
         R"(Digest realm="Laurie's uri=/x server", uri="/real")", "uri", false, 7, "/real"},
        {"an escaped quote inside a value does not end it", R"(Digest realm="a\"b", nonce="n2")",
         "nonce", false, 4, "n2"},
        {"no scheme word", R"(uri="/u")", "uri", false, 4, "/u"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Seeded with another word to show that every call overwrites the value, emptying it when
        // the parameter is not found.
        std::string value = "previous";
        EXPECT_EQ(GetAuthParam(c.name, c.authorization, value, c.keepQuotes), c.length);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ExtractDigestParamsTest, ReadsTheTenParametersOfABrowserHeader) {
    // Mixes quoted and unquoted values, an empty username and a realm with an apostrophe, and each
    // must come through unchanged.
    DigestParams params = ExtractDigestParams(
        R"(Digest username="", realm="root's Web Server", nonce="00F153650819fac7af5f14477750ee98c4edeb4e", uri="/docs/?N=D", algorithm=MD5, response="6629fae49393a05397450978507c4ef1", opaque="Wxpu_mu_Ctihpo!!!", qop=auth, nc=00000001, cnonce="0a4f113b")");
    EXPECT_EQ(params.username, "");
    EXPECT_EQ(params.realm, "root's Web Server");
    EXPECT_EQ(params.nonce, "00F153650819fac7af5f14477750ee98c4edeb4e");
    EXPECT_EQ(params.uri, "/docs/?N=D");
    EXPECT_EQ(params.algorithm, "MD5");
    EXPECT_EQ(params.response, "6629fae49393a05397450978507c4ef1");
    EXPECT_EQ(params.opaque, "Wxpu_mu_Ctihpo!!!");
    EXPECT_EQ(params.qop, "auth");
    EXPECT_EQ(params.nc, "00000001");
    EXPECT_EQ(params.cnonce, "0a4f113b");
}

}  // namespace
}  // namespace lf
