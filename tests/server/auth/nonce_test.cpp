/*
 * Tests MakeNonce and IsNonceStale. A nonce is 40 characters: eight for the issue time, then an
 * MD5 checksum over that time text, the client address and the run's private value. Staleness is
 * checked by age, address, private value, length, a changed time, the hex case of the checksum and
 * the 32-bit time wrap.
 */
#include "server/auth/nonce.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/ascii.h"

namespace lf {
namespace {

constexpr uint32_t kClient = 0xC0A80114;  // 192.168.1.20
constexpr int64_t kPrivate = 12345;
constexpr int64_t kNow = 1700000000;

TEST(NonceTest, CarriesTheIssueTimeAndAChecksumOverTimeAddressAndSecret) {
    // Python: md5(b"00F15365:192.168.1.20:12345")
    EXPECT_EQ(MakeNonce(kClient, kPrivate, kNow), "00F153650819fac7af5f14477750ee98c4edeb4e");
}

TEST(NonceTest, IsGoodForSixtySecondsFromTheAddressItWasIssuedTo) {
    const std::string nonce = MakeNonce(kClient, kPrivate, kNow);
    struct Case {
        const char* description;
        std::string nonce;
        uint32_t client;
        int64_t privateValue;
        int64_t now;
        bool stale;
    };
    // Only the checksum part is upper-cased; it is still accepted, so the checksum compares
    // case-insensitively.
    std::string upperChecksum = nonce.substr(0, 8) + UpperCase(nonce.substr(8));
    std::string otherTime = nonce;
    otherTime[1] = '1';  // the checksum covers the time text
    // A nonce issued 5 seconds after the check time, as in "from the future", is still accepted.
    const Case cases[] = {
        {"fresh", nonce, kClient, kPrivate, kNow, false},
        {"60 seconds old", nonce, kClient, kPrivate, kNow + 60, false},
        {"61 seconds old", nonce, kClient, kPrivate, kNow + 61, true},
        {"from the future", nonce, kClient, kPrivate, kNow - 5, false},
        {"another client address", nonce, kClient + 1, kPrivate, kNow, true},
        {"another program run", nonce, kClient, kPrivate + 1, kNow, true},
        {"39 characters", nonce.substr(0, 39), kClient, kPrivate, kNow, true},
        {"41 characters", nonce + "0", kClient, kPrivate, kNow, true},
        {"changed issue time", otherTime, kClient, kPrivate, kNow, true},
        {"checksum in upper-case hex", upperChecksum, kClient, kPrivate, kNow, false},
        {"empty", "", kClient, kPrivate, kNow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(IsNonceStale(c.nonce, c.client, c.privateValue, c.now), c.stale);
    }
}

TEST(NonceTest, KeepsWorkingWhenThe32BitSecondsWrap) {
    // 2^32 - 10 is 0xFFFFFFF6, which the nonce writes low byte first as F6FFFFFF; checks 60 and 61
    // seconds later cross 2^32, so the age has to be taken across the wrap.
    const int64_t beforeWrap = (int64_t{1} << 32) - 10;
    const std::string nonce = MakeNonce(kClient, kPrivate, beforeWrap);
    EXPECT_EQ(nonce.substr(0, 8), "F6FFFFFF");
    EXPECT_FALSE(IsNonceStale(nonce, kClient, kPrivate, beforeWrap + 60));
    EXPECT_TRUE(IsNonceStale(nonce, kClient, kPrivate, beforeWrap + 61));
    // Signed 32-bit seconds end in 2038; the nonce must outlive that too.
    const int64_t year2038 = int64_t{0x7fffffff} - 5;
    EXPECT_FALSE(
        IsNonceStale(MakeNonce(kClient, kPrivate, year2038), kClient, kPrivate, year2038 + 30));
}

TEST(NonceTest, PrivateValuesDifferFromRunToRun) {
    std::set<int64_t> values;
    for (int i = 0; i < 8; ++i) {
        // Eight calls must give eight different values.
        values.insert(NewNoncePrivateValue());
    }
    EXPECT_EQ(values.size(), 8u);
}

}  // namespace
}  // namespace lf
