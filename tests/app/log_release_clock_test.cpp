/*
 * Checks how a log release interval in seconds becomes a timer period, and that the release clock
 * flushes a queued entry and stops promptly when destroyed.
 */
#include "app/log_release_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace lf {
namespace {

TEST(LogReleaseClockTest, PeriodFollowsTheIntervalUpToWhatATimerCanWait) {
    const std::pair<uint32_t, int64_t> cases[] = {
        {0, 10}, {1, 1000}, {86400, 86400000}, {2147483, 2147483000}, {4294967295u, 2147483647}};
    for (const auto& [seconds, period] : cases) {
        EXPECT_EQ(LogReleasePeriod(seconds).count(), period) << seconds;
    }
}

TEST(LogReleaseClockTest, ReleasesWhatWasQueuedAndStopsAtOnce) {
    LogQueue queue;
    queue.Add("entry\r\n");
    const auto started = std::chrono::steady_clock::now();
    {
        LogReleaseClock clock(queue, std::chrono::milliseconds(10));
        for (int wait = 0; wait < 200 && !queue.FlushRequested(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(queue.FlushRequested());
    // A long period must not hold up the end either.
    { LogReleaseClock idle(queue, std::chrono::hours(1)); }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
}  // namespace lf
