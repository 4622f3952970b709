#include "server/http/html_encoding.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

TEST(UrlEncodingTest, EncodesLinkPaths) {
    const Case cases[] = {
        {"docs/", "docs/"},
        {"../", "../"},
        {"Read-Me_1.2~(x)+y,z;w=v!$*@a.txt", "Read-Me_1.2~(x)+y,z;w=v!$*@a.txt"},
        {"with space.txt", "with%20space.txt"},
        {"a#b?c%d&e", "a%23b%3Fc%25d%26e"},
        {"\"quoted\" it's", "%22quoted%22%20it%27s"},
        {"<b>", "%3Cb%3E"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"back\\slash", "back%5Cslash"},
        {"tab\tnew\nline", "tab%09new%0Aline"},
        // A colon in a relative link's first segment would read as a scheme.
        {"javascript:alert(1)", "javascript%3Aalert(1)"},
        {"a:b/c:d", "a%3Ab/c:d"},
        {"/C:/", "/C:/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string out = "<a href=\"";  // appended to what the page holds so far
        AppendUrlPath(out, c.input);
        EXPECT_EQ(out, std::string("<a href=\"") + c.expected);
    }
}

TEST(UrlEncodingTest, EncodesLinkQueries) {
    const Case cases[] = {
        {"", ""},
        {"?N=A?S=D?Filter=*.txt", "?N=A?S=D?Filter=*.txt"},
        {"?Filter=\"><script>", "?Filter=%22%3E%3Cscript%3E"},
        {"?Filter=a b#c%d&e", "?Filter=a%20b%23c%25d%26e"},
        {"?x=c:d", "?x=c:d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(EncodeUrlQuery(c.input), c.expected);
    }
}

}  // namespace
}  // namespace lf
