/*
 * Tests percent decoding of request targets. PercentDecode turns each % followed by two hex digits
 * into one byte, once, and leaves everything else as it is. DecodeTarget first splits the target
 * at its first literal '?', then decodes both path and query.
 */
#include "server/request.h"

#include <gtest/gtest.h>

#include <string>

namespace lf {
namespace {

TEST(PercentDecodeTest, DecodesEachEscapeOnce) {
    struct Case {
        const char* why;
        std::string text, decoded;
    };
    // An escape is decoded only once, so "%2541" gives "%41". A '%' without two hex digits after
    // it stays, "+" stays, and %00 is dropped. The 65534 percents hold no escape at all.
    const Case cases[] = {
        {"nothing to decode", "/docs/a.txt", "/docs/a.txt"},
        {"empty", "", ""},
        {"space", "/my%20docs/", "/my docs/"},
        {"both cases of hex digits", "%2e%2E%2f", "../"},
        {"plus signs stay", "/a+b%2B", "/a+b+"},
        {"a decoded percent stays a percent", "%2541", "%41"},
        {"an encoded question mark is part of the name", "/a%3Fb", "/a?b"},
        {"byte 0 gives nothing", "a%00b", "ab"},
        {"two-byte UTF-8", "/%C3%A4", "/\xC3\xA4"},
        {"high byte", "%FF", "\xFF"},
        {"lone percent stays", "%", "%"},
        {"percent at the end stays", "/50%", "/50%"},
        {"one hex digit at the end stays", "/%4", "/%4"},
        {"one hex digit before another byte stays", "%4G", "%4G"},
        {"percent before a non-hex digit stays", "%G1", "%G1"},
        {"literal percent, then an escape", "%%41", "%A"},
        {"many percents", std::string(65534, '%'), std::string(65534, '%')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PercentDecode(c.text), c.decoded);
    }
}

TEST(PercentDecodeTest, QueryIsSplitOffBeforeDecoding) {
    struct Case {
        const char* why;
        std::string target, path, query;
    };
    const Case cases[] = {
        {"no query", "/a%20b", "/a b", ""},
        {"query decoded too", "/dir/?Filter=%2A.txt", "/dir/", "?Filter=*.txt"},
        {"first question mark splits", "/a?N=A?S=D", "/a", "?N=A?S=D"},
        {"encoded question mark does not split", "/what%3F.txt", "/what?.txt", ""},
        {"empty query", "/a?", "/a", "?"},
        {"empty target", "", "", ""},
    };
    // Splitting before decoding keeps an encoded '?' in the path, and the query keeps its leading
    // '?'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DecodedTarget decoded = DecodeTarget(c.target);
        EXPECT_EQ(decoded.path, c.path);
        EXPECT_EQ(decoded.query, c.query);
    }
}

}  // namespace
}  // namespace lf
