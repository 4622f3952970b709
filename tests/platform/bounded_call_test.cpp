/*
 * Tests CallWithin, which returns a function's answer if it arrives within the bound and an empty
 * optional otherwise.
 */
#include "platform/bounded_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lf::platform {
namespace {

using namespace std::chrono_literals;

TEST(BoundedCallTest, AnswerWithinTheBoundIsReturned) {
    EXPECT_EQ(CallWithin<int>([] { return 7; }, 5s), std::optional<int>(7));
}

// A look-up that hangs costs the caller the bound, not the look-up's time.
TEST(BoundedCallTest, SlowCallIsGivenUpAtTheBound) {
    // The flag is shared-owned so that the abandoned call, still looping after CallWithin returns,
    // can be released and can read the flag after this frame ends.
    auto released = std::make_shared<std::atomic<bool>>(false);
    const auto started = std::chrono::steady_clock::now();
    std::optional<int> answer = CallWithin<int>(
        [released] {
            while (!released->load()) {
                std::this_thread::sleep_for(5ms);
            }
            return 1;
        },
        100ms);
    const auto waited = std::chrono::steady_clock::now() - started;
    released->store(true);
    EXPECT_FALSE(answer.has_value());
    // The wait must reach the bound but stay far below the call's endless run, showing that the
    // caller stops waiting at 100 ms.
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 5s);
}

}  // namespace
}  // namespace lf::platform
