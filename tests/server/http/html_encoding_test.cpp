/*
 * Checks that the text escaper replaces only &, < and >, while the attribute escaper also replaces
 * both quote marks. Each one escapes an existing entity again and passes UTF-8 bytes through
 * unchanged.
 */
#include "server/http/html_encoding.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(HtmlEncodingTest, EscapesMarkupCharacters) {
    struct Case {
        const char* text;
        const char* asText;
        const char* asAttribute;
    };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt", "plain name.txt"},
        {"a&b", "a&amp;b", "a&amp;b"},
        {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
        {"say \"hi\" it's", "say \"hi\" it's", "say &quot;hi&quot; it&#39;s"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"\xC3\xA4", "\xC3\xA4", "\xC3\xA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeHtmlText(c.text), c.asText);
        EXPECT_EQ(EscapeHtmlAttribute(c.text), c.asAttribute);
    }
}

}  // namespace
}  // namespace lf
