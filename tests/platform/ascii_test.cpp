/*
 * Tests the text helpers with tables of inputs and expected results. AppendDecimal must append
 * zero-padded digits after the existing text. ReadDecimal must accept only plain digit strings
 * that fit in 64 bits. CutUtf8ToBytes must shorten a string to a byte limit without splitting a
 * multi-byte character, and FormatDottedIPv4 must print an address held as a number, starting from
 * its high byte.
 */
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include "platform/socket.h"

namespace lf {
namespace {

TEST(AppendDecimalTest, PadsLikePrintfAndKeepsWhatWasThere) {
    struct Case {
        uint64_t value;
        int width;
        const char* expected;
    };
    // Width is a minimum, as with printf: 123 at width 2 keeps all three digits, and the leading x
    // checks that digits are appended rather than assigned.
    const Case cases[] = {
        {0, 1, "x0"},
        {0, 3, "x000"},
        {7, 2, "x07"},
        {42, 2, "x42"},
        {123, 2, "x123"},
        {65535, 1, "x65535"},
        {UINT64_MAX, 1, "x18446744073709551615"},
    };
    for (const Case& c : cases) {
        std::string text = "x";
        AppendDecimal(text, c.value, c.width);
        EXPECT_EQ(text, c.expected) << c.value << " width " << c.width;
    }
}

TEST(ReadDecimalTest, DigitsOnlyUpToWhatSixtyFourBitsHold) {
    struct Case {
        const char* text;
        std::optional<uint64_t> expected;
    };
    // 18446744073709551616 is UINT64_MAX plus one, so it must be rejected rather than wrap to 0;
    // signs, spaces and hex prefixes are all refused.
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"65535", 65535},
        {"18446744073709551615", UINT64_MAX},
        {"018446744073709551615", UINT64_MAX},   // leading zeros cost nothing
        {"18446744073709551616", std::nullopt},  // one more than fits
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1a", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ReadDecimal(c.text), c.expected);
    }
}

TEST(CutUtf8ToBytesTest, NeverSplitsACharacter) {
    struct Case {
        const char* text;
        size_t limit;
        const char* cut;
    };
    // C3 A4 is one two-byte character, so a limit of 2 after "a" drops it whole; E2 82 AC takes
    // three bytes, so a limit of 2 leaves nothing.
    const Case cases[] = {
        {"abc", 5, "abc"},       {"abc", 2, "ab"},
        {"a\xC3\xA4", 2, "a"},   {"a\xC3\xA4", 3, "a\xC3\xA4"},
        {"\xE2\x82\xAC", 2, ""}, {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        CutUtf8ToBytes(text, c.limit);
        EXPECT_EQ(text, c.cut);
    }
}

TEST(FormatDottedIPv4Test, EveryOctetInOrder) {
    EXPECT_EQ(platform::FormatDottedIPv4(0), "0.0.0.0");
    EXPECT_EQ(platform::FormatDottedIPv4(0x7F000001), "127.0.0.1");
    // 0x0A00C807 splits into the bytes 0A, 00, C8 and 07, printed as 10.0.200.7.
    EXPECT_EQ(platform::FormatDottedIPv4(0x0A00C807), "10.0.200.7");
    EXPECT_EQ(platform::FormatDottedIPv4(0xFFFFFFFF), "255.255.255.255");
}

}  // namespace
}  // namespace lf
