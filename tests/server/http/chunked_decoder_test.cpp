/*
 * Checks the chunked-transfer decoder by feeding each framing text to a fresh decoder twice, once
 * whole and once a byte at a time, and requiring the same outcome and decoded body from both. The
 * body collects in the caller's string across Feed calls, so data decoded before a fault stays
 * there. Once a decoder has reported Malformed, it keeps reporting Malformed for any later input.
 */
#include "server/http/chunked_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace lf {
namespace {

using Outcome = ChunkedDecoder::Outcome;

// Feeds the whole text at once, then again one byte at a time: both give the same.
void ExpectDecoded(const std::string& text, Outcome outcome, const std::string& body) {
    ChunkedDecoder whole;
    std::string wholeBody;
    EXPECT_EQ(whole.Feed(text, wholeBody), outcome);
    EXPECT_EQ(wholeBody, body);
    ChunkedDecoder bytewise;
    std::string bytewiseBody;
    // Only the outcome of the final one-byte call is compared; the calls before it may return
    // NeedMore.
    Outcome last = Outcome::NeedMore;
    for (char c : text) {
        last = bytewise.Feed(std::string_view(&c, 1), bytewiseBody);
    }
    EXPECT_EQ(last, outcome);
    EXPECT_EQ(bytewiseBody, body);
}

TEST(ChunkedDecoderTest, DecodesTheFramingInPiecesOfAnySize) {
    struct Case {
        const char* why;
        std::string text;
        Outcome outcome;
        std::string body;
    };
    // The expected body is whatever reached the output before the outcome. In "missing line end
    // after the data", the three announced bytes abc are kept before the extra d is rejected.
    const Case cases[] = {
        {"two chunks", "3\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", Outcome::Done, "abc0123456789"},
        {"hex in both cases, extension, trailer",
         "a;name=\"v\"\r\n0123456789\r\nB \r\nabcdefghijk\r\n0\r\nX-Sum: 1\r\nY: 2\r\n\r\n",
         Outcome::Done, "0123456789abcdefghijk"},
        {"empty body", "0\r\n\r\n", Outcome::Done, ""},
        {"bytes after the end are ignored", "1\r\nz\r\n0\r\n\r\nGARBAGE", Outcome::Done, "z"},
        {"a body still coming", "5\r\nab", Outcome::NeedMore, "ab"},
        {"no size", "\r\nabc", Outcome::Malformed, ""},
        {"not hex", "g\r\n", Outcome::Malformed, ""},
        {"a sign", "-1\r\n", Outcome::Malformed, ""},
        {"bare LF after the size", "3\nabc\r\n", Outcome::Malformed, ""},
        {"missing line end after the data", "3\r\nabcd\r\n", Outcome::Malformed, "abc"},
        {"size over 64 bits", "11111111111111111\r\n", Outcome::Malformed, ""},
        {"blanks before an extension", "2 \t;x=1\r\nab\r\n0\r\n\r\n", Outcome::Done, "ab"},
        {"two numbers on the size line", "5 6\r\nabcde\r\n", Outcome::Malformed, ""},
        {"a word after the size", "5 x\r\n", Outcome::Malformed, ""},
        {"overlong blanks", "1" + std::string(9000, ' ') + "\r\n", Outcome::Malformed, ""},
        {"overlong extension", "1;" + std::string(9000, 'x') + "\r\n", Outcome::Malformed, ""},
        {"overlong trailer", "0\r\n" + std::string(9000, 'x') + "\r\n\r\n", Outcome::Malformed, ""},
    };
    // The three 9000-byte cases show that a size line padded with blanks, an extension or a
    // trailer line that long is refused as Malformed, not held while waiting for its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectDecoded(c.text, c.outcome, c.body);
    }
}

TEST(ChunkedDecoderTest, TakesNothingAfterItEnded) {
    ChunkedDecoder decoder;
    std::string body;
    EXPECT_EQ(decoder.Feed("x", body), Outcome::Malformed);
    // The first Feed of x fails because x is no hex digit, so this valid body is neither decoded
    // nor appended.
    EXPECT_EQ(decoder.Feed("1\r\na\r\n0\r\n\r\n", body), Outcome::Malformed);
    EXPECT_EQ(body, "");
}

}  // namespace
}  // namespace lf
