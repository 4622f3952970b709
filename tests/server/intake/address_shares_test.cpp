/*
 * Checks AddressShares, which counts connections per client address under a per-address cap, and
 * DescriptorsRunShort, which tells when open descriptors near the process limit. MayTake asks for
 * a place, while Taken and Ended record a connection's start and end. While descriptors are short,
 * MayTake may call the given callback to learn whether some connection gives way.
 */
#include "server/intake/address_shares.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

// Three consecutive addresses; their order decides LargestHolder's tie.
constexpr uint32_t kA = 0x7F000001;
constexpr uint32_t kB = 0x7F000002;
constexpr uint32_t kC = 0x7F000003;

// A give-way callback that never finds a connection to drop.
const std::function<bool()> kNoneGivesWay = [] { return false; };

TEST(AddressSharesTest, CapsEachAddressAndFreesItsPlacesAsConnectionsEnd) {
    AddressShares shares(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shares.MayTake(kA, false, kNoneGivesWay));
        shares.Taken(kA);
    }
    EXPECT_FALSE(shares.MayTake(kA, false, kNoneGivesWay));
    EXPECT_TRUE(shares.MayTake(kB, false, kNoneGivesWay));  // another address is not held back
    shares.Ended(kA);
    EXPECT_TRUE(shares.MayTake(kA, false, kNoneGivesWay));
    EXPECT_EQ(shares.HeldBy(kA), 2u);
    shares.Ended(kA);
    shares.Ended(kA);
    shares.Ended(kA);  // one end too many changes nothing
    EXPECT_EQ(shares.HeldBy(kA), 0u);
    // An address back at zero is no holder, so with nobody holding any there is no largest holder.
    EXPECT_FALSE(shares.LargestHolder());
}

// While descriptors run short, an address that holds none comes in on the reserve; one that
// holds some only in place of a connection that gives way, and never of its own.
TEST(AddressSharesTest, WhileShortTheReserveGoesToAddressesHoldingNone) {
    AddressShares shares(100);
    int asked = 0;
    // Builds a give-way callback with a fixed answer that counts how often it is asked, so each
    // case can check whether MayTake consulted it.
    auto gives = [&asked](bool found) {
        return std::function<bool()>([&asked, found] {
            ++asked;
            return found;
        });
    };
    EXPECT_TRUE(shares.MayTake(kA, true, gives(false)));  // nobody holds any
    for (int i = 0; i < 5; ++i) {
        shares.Taken(kA);
    }
    shares.Taken(kB);
    EXPECT_EQ(shares.LargestHolder(), kA);

    struct Case {
        const char* what;
        uint32_t address;
        bool found;
        bool taken;
        int asked;
    };
    // Here kA holds 5, kB holds 1 and kC none. The largest holder is refused without asking. kB
    // asks once and gets in only if a connection gives way, and kC asks once and gets in either
    // way.
    const Case cases[] = {
        {"the largest holder, nobody gives way", kA, false, false, 0},
        {"the largest holder, never in place of its own", kA, true, false, 0},
        {"an address holding some, nobody gives way", kB, false, false, 1},
        {"an address holding some, in place of another", kB, true, true, 1},
        {"an address holding none, on the reserve", kC, false, true, 1},
        {"an address holding none, and someone gives way", kC, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked = 0;
        EXPECT_EQ(shares.MayTake(c.address, true, gives(c.found)), c.taken);
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(shares.MayTake(c.address, false, gives(c.found)));  // not short
    }
    for (int i = 0; i < 4; ++i) {
        shares.Taken(kB);
    }
    EXPECT_EQ(shares.LargestHolder(), kA);  // a tie goes to the lower address
    EXPECT_FALSE(shares.MayTake(kB, true, gives(true)));
}

TEST(DescriptorsRunShortTest, KeepsAnEighthOfTheLimitBetweenSixteenAnd256) {
    struct Case {
        int descriptor;
        unsigned long limit;
        bool isShort;
    };
    // Short means the descriptor is at least the limit minus a reserve of limit/8, clamped to
    // 16..256. For 512 the reserve is 64, so 448 is short. For 64 it is 8, raised to 16, so 48 is
    // short. For 4096 it is 512, capped at 256, so 3840 is short.
    const Case cases[] = {
        {447, 512, false},  {448, 512, true},    {511, 512, true},
        {47, 64, false},    {48, 64, true},      {1023, 4096, false},
        {3840, 4096, true}, {3839, 4096, false}, {1 << 20, 1ul << 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptorsRunShort(c.descriptor, c.limit), c.isShort)
            << c.descriptor << " of " << c.limit;
    }
}

}  // namespace
}  // namespace lf
