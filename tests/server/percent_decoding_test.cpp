/*
 * Checks PercentDecode against ReferenceDecode, a slow plain loop that states the decoding rules.
 * The checks use fixed cases, 30000 random targets from a percent-heavy alphabet, and long targets
 * that a quadratic loop would be slow on.
 */
#include "server/percent_decoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace lf {
namespace {

// Value of one hex digit in either case, or -1 for any other byte.
int Hex(char c) {
    std::string digits = "0123456789abcdef";
    size_t at = digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The decoding loop as written, one full pass over the text per step (quadratic); literal
// percent signs are everything before `done`.
std::string ReferenceDecode(std::string text) {
    // Each step takes the first '%' at or after done, and one not followed by a hex digit is
    // literal and skipped. Otherwise one or two digits give the byte, and the up to three bytes
    // from the '%' form the sequence. Every occurrence of that sequence from there on is replaced,
    // byte 0 by nothing. Example: '%2541' becomes '%41', then 'A'.
    size_t done = 0;
    for (;;) {
        size_t at = text.find('%', done);
        if (at == std::string::npos) {
            return text;
        }
        int high = at + 1 < text.size() ? Hex(text[at + 1]) : -1;
        if (high < 0) {
            done = at + 1;
            continue;
        }
        int low = at + 2 < text.size() ? Hex(text[at + 2]) : -1;
        int byte = low < 0 ? high : high * 16 + low;
        std::string sequence = text.substr(at, 3);
        std::string replacement = byte == 0 ? "" : std::string(1, static_cast<char>(byte));
        std::string result = text.substr(0, at);
        for (size_t from = at;;) {
            size_t found = text.find(sequence, from);
            if (found == std::string::npos) {
                result += text.substr(from);
                break;
            }
            result += text.substr(from, found - from) + replacement;
            from = found + sequence.size();
        }
        text = result;
        // done stays at the replaced position, so a decoded '%' or bytes joined by a removal are
        // decoded on the next step: '%00%%001' becomes '%1', then '\x01'.
        done = at;
    }
}

TEST(PercentDecodeTest, DecodesByTheLoopRules) {
    struct Case {
        const char* why;
        std::string target, decoded;
    };
    const Case cases[] = {
        {"nothing to decode", "/docs/a.txt", "/docs/a.txt"},
        {"empty target", "", ""},
        {"space", "/my%20docs/", "/my docs/"},
        {"both cases of hex digits", "%2e%2E%2f", "../"},
        {"plus signs stay", "/a+b%2B", "/a+b+"},
        {"a decoded percent is decoded again", "%2541", "A"},
        {"nested twice", "%252541", "A"},
        {"every occurrence of the first sequence", "/%41/%41/%42", "/A/A/B"},
        {"byte 0 gives nothing", "a%00b", "ab"},
        {"byte 0 alone", "%00", ""},
        {"two-byte UTF-8", "/%C3%A4", "/\xC3\xA4"},
        {"high byte", "%FF", "\xFF"},
        {"lone percent stays", "%", "%"},
        {"percent at the end stays", "/50%", "/50%"},
        {"percent before a non-hex digit stays", "%G1", "%G1"},
        {"two percents", "%%", "%%"},
        {"literal percent, then a sequence", "%%41", "%A"},
        {"a literal percent is not decoded later", "%%341", "%41"},
        {"one digit at the end", "%4", "\x04"},
        {"one digit, then a non-hex byte: three bytes replaced", "%4G", "\x04"},
        {"one digit, then a percent", "%2%41",
         "\x02"
         "41"},
        {"overlapping occurrences: left one wins", "%4%4%",
         "\x04"
         "4%"},
        {"removed bytes join a new sequence", "%00%%001", "\x01"},
        {"percent sign after decoding stays at the end", "%252525", "%"},
        {"encoded question mark", "/a%3Fb", "/a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PercentDecode(c.target), c.decoded);
        EXPECT_EQ(ReferenceDecode(c.target), c.decoded);
    }
}

// The indexed decoder must give what the plain loop gives, also where sequences overlap,
// nest, or appear once bytes around them are removed.
TEST(PercentDecodeTest, MatchesThePlainLoopOnRandomTargets) {
    // Many '%' and the digits of '25' and '40' make sequences, nesting and literal percents
    // common; 'G' and '/' are non-hex bytes.
    const std::string alphabet = "%%%%%2540aFG/";
    // A fixed seed, so a failing target repeats on every run.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 30000; ++round) {
        std::string target;
        for (size_t n = length(random); n > 0; --n) {
            target += alphabet[pick(random)];
        }
        ASSERT_EQ(PercentDecode(target), ReferenceDecode(target)) << "target: " << target;
    }
}

TEST(PercentDecodeTest, LongTargetsDecodeCompletely) {
    SCOPED_TRACE("every sequence decodes to a literal percent");
    std::string percents;
    // All copies are the same '%25' sequence, so one step turns them all into literal percents,
    // which must not be decoded again.
    for (int i = 0; i < 21844; ++i) {
        percents += "%25";
    }
    EXPECT_EQ(PercentDecode(percents), std::string(21844, '%'));

    SCOPED_TRACE("one sequence nested 32,765 deep");
    // Each step peels off one '25', since decoding '%25' leaves '%' before the remaining digits,
    // until '%41' gives 'A'.
    std::string nested = "%";
    for (int i = 0; i < 32765; ++i) {
        nested += "25";
    }
    nested += "41";
    EXPECT_EQ(PercentDecode(nested), "A");

    SCOPED_TRACE("two nested chains apart");
    std::string half = "%";
    for (int i = 0; i < 10000; ++i) {
        half += "25";
    }
    half += "41";
    // The run of literal percents between the chains must stay literal while each chain still
    // decodes to 'A'.
    EXPECT_EQ(PercentDecode(half + std::string(20000, '%') + "/" + half),
              "A" + std::string(20000, '%') + "/A");
}

}  // namespace
}  // namespace lf
