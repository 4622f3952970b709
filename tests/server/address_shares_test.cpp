#include "server/address_shares.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

constexpr uint32_t kA = 0x7F000001;
constexpr uint32_t kB = 0x7F000002;
constexpr uint32_t kC = 0x7F000003;

TEST(AddressSharesTest, CapsEachAddressAndFreesItsPlacesAsConnectionsEnd) {
    AddressShares shares(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shares.MayTake(kA, false));
        shares.Taken(kA);
    }
    EXPECT_FALSE(shares.MayTake(kA, false));
    EXPECT_TRUE(shares.MayTake(kB, false));  // another address is not held back
    shares.Ended(kA);
    EXPECT_TRUE(shares.MayTake(kA, false));
    EXPECT_EQ(shares.HeldBy(kA), 2u);
    shares.Ended(kA);
    shares.Ended(kA);
    shares.Ended(kA);  // one end too many changes nothing
    EXPECT_EQ(shares.HeldBy(kA), 0u);
    EXPECT_FALSE(shares.LargestHolder());
}

// While descriptors run short, only an address holding a few, and fewer than the largest holder,
// comes in.
TEST(AddressSharesTest, WhileShortOnlyAddressesHoldingLessComeIn) {
    AddressShares shares(100);
    EXPECT_TRUE(shares.MayTake(kA, true));  // nobody holds any: no address is ahead
    for (int i = 0; i < 5; ++i) {
        shares.Taken(kA);
    }
    shares.Taken(kB);
    EXPECT_EQ(shares.LargestHolder(), kA);
    EXPECT_FALSE(shares.MayTake(kA, true));
    EXPECT_TRUE(shares.MayTake(kB, true));
    EXPECT_TRUE(shares.MayTake(kC, true));
    for (int i = 0; i < 4; ++i) {
        shares.Taken(kB);
    }
    EXPECT_EQ(shares.LargestHolder(), kA);  // a tie goes to the lower address
    EXPECT_FALSE(shares.MayTake(kB, true));
    EXPECT_TRUE(shares.MayTake(kB, false));

    for (size_t i = 5; i < 20; ++i) {
        shares.Taken(kA);
    }
    for (size_t held = 0; held < kConnectionsPerAddressWhileShort; ++held) {
        ASSERT_TRUE(shares.MayTake(kC, true)) << held;
        shares.Taken(kC);
    }
    EXPECT_FALSE(shares.MayTake(kC, true));  // a few, however many the largest holder has
    EXPECT_TRUE(shares.MayTake(kC, false));
}

TEST(DescriptorsRunShortTest, KeepsAnEighthOfTheLimitBetweenSixteenAnd256) {
    struct Case {
        int descriptor;
        unsigned long limit;
        bool isShort;
    };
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
