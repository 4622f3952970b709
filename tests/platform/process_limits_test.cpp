/*
 * Tests that RaiseDescriptorLimit lifts the soft limit on open descriptors to the hard limit,
 * returns that value, and returns it again when the limit is already there.
 */
#include "platform/process_limits.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace lf::platform {
namespace {

TEST(ProcessLimitsTest, SoftDescriptorLimitRisesToTheHardLimit) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max < 64) {
        GTEST_SKIP() << "hard limit too low to lower the soft one";
    }
    // The soft limit drops to 32, below a hard limit that the skip above ensures is at least 64,
    // so the raise has room to show.
    rlimit lowered{32, original.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    EXPECT_EQ(RaiseDescriptorLimit(), original.rlim_max);
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, original.rlim_max);
    EXPECT_EQ(RaiseDescriptorLimit(), original.rlim_max);  // already there: no change

    ::setrlimit(RLIMIT_NOFILE, &original);
}

}  // namespace
}  // namespace lf::platform
