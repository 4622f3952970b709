/*
 * Checks Md5Hex and Md5Raw against known digests, including lengths around the point where MD5
 * padding needs another 64-byte block. It also checks that the streaming Md5 class gives the same
 * digest however its input is split, and covers the HexEncode and HexDecode helpers.
 */
#include "server/auth/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ascii.h"

namespace lf {
namespace {

// Joins times copies of text; a count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

struct HashCase {
    std::string input;
    const char* hex;
};

TEST(Md5Test, MatchesKnownDigests) {
    // Padding takes at least 9 bytes, so 55 bytes still fits in one 64-byte block and 56 needs
    // two; 119 and 120 repeat that boundary one block later.
    const HashCase cases[] = {
        // RFC 1321 test suite.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeated("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding boundaries (Python's hashlib).
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(63, 'x'), "7dc2ca208106a2f703567bdff99d8981"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
        {std::string(119, 'x'), "ab347a5f68c8a443cfcddc633f12c24f"},
        {std::string(120, 'x'), "fb98667f98096de92620b64f46e1c5b5"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.input.size()) + ": " + c.input.substr(0, 20));
        EXPECT_EQ(Md5Hex(c.input), c.hex);
        Md5Digest raw = Md5Raw(c.input);
        // Lower-case HexEncode of the raw digest must equal Md5Hex, which ties the two outputs
        // together.
        EXPECT_EQ(HexEncode(raw.data(), raw.size(), false), c.hex);
    }
}

TEST(Md5Test, EveryByteValueAndPiecewiseInputGiveTheSameDigest) {
    // 1024 bytes with every value from 0 to 255 four times, so NUL and bytes above 127 are hashed
    // too.
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
    }
    const char* expected = "b2ea9f7fcea831a4a63b213f41a8855b";
    EXPECT_EQ(Md5Hex(bytes), expected);
    // Piece sizes below, at and above the 64-byte block make Update hold partial blocks across
    // calls; substr clips the last piece.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        Md5 md5;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            md5.Update(std::string_view(bytes).substr(at, piece));
        }
        Md5Digest digest = md5.Final();
        EXPECT_EQ(HexEncode(digest.data(), digest.size(), false), expected);
    }
}

TEST(HexTest, EncodesInEitherCase) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    // The flag picks upper-case digits; a length of zero gives an empty string.
    EXPECT_EQ(HexEncode(bytes, 4, true), "000FA5FF");
    EXPECT_EQ(HexEncode(bytes, 4, false), "000fa5ff");
    EXPECT_EQ(HexEncode(bytes, 0, true), "");
}

TEST(HexTest, DecodesSkippingNonDigitsAndKeepsAFinalHalfByte) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // Characters that are not hex digits are skipped and digits pair up; an odd last digit becomes
    // the high half of a final byte, so "abc" gives 0xab 0xc0.
    const Case cases[] = {
        {"", {}},
        {"00F15365", {0x00, 0xf1, 0x53, 0x65}},
        {"a5A5", {0xa5, 0xa5}},
        {"a-b c:d", {0xab, 0xcd}},
        {"abc", {0xab, 0xc0}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexDecode(c.text), c.bytes);
    }
}

}  // namespace
}  // namespace lf
