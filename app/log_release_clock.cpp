/*
 * Turns a stored logging interval in seconds into a timer period, and runs a thread that calls the
 * queue's Release once per period until the clock is destroyed. The thread is declared last, so
 * the mutex, condition variable and stop flag exist before Run starts. The destructor sets the
 * flag under the mutex, wakes the thread and joins it, so no Release runs after destruction.
 */
#include "app/log_release_clock.h"

#include <algorithm>
#include <limits>

namespace lf {
namespace {

constexpr std::chrono::milliseconds kShortestPeriod{10};

}  // namespace

std::chrono::milliseconds LogReleasePeriod(uint32_t intervalSeconds) {
    if (intervalSeconds == 0) {
        return kShortestPeriod;
    }
    // The longest period a desktop timer could wait; the stored interval stays as it is.
    const uint64_t milliseconds = uint64_t{intervalSeconds} * 1000;
    // A timer cannot wait longer than the largest int in milliseconds: 4294967295 seconds gives
    // 4294967295000 ms, which is cut to 2147483647 ms.
    return std::chrono::milliseconds(
        std::min<uint64_t>(milliseconds, std::numeric_limits<int>::max()));
}

LogReleaseClock::LogReleaseClock(LogQueue& queue, std::chrono::milliseconds period)
    : queue_(queue), period_(period), thread_([this] { Run(); }) {}

LogReleaseClock::~LogReleaseClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LogReleaseClock::Run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
        queue_.Release();
    }
}

}  // namespace lf
