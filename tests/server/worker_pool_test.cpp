#include "server/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace lf {
namespace {

using namespace std::chrono_literals;

// Two callers whose thread starts both fail, each while the other's start is still under way.
// A job queued "for the other caller's thread" would wait for ever: both must be handed back.
TEST(WorkerPoolTest, ConcurrentFailedStartsNeverStrandAJob) {
    std::mutex mutex;
    std::condition_variable changed;
    int inStarter = 0;
    auto failWhenBothAreStarting = [&](std::function<void()>) {
        std::unique_lock lock(mutex);
        ++inStarter;
        changed.notify_all();
        changed.wait(lock, [&] { return inStarter == 2; });
        throw std::system_error(EAGAIN, std::generic_category());
    };
    WorkerPool pool(1s, failWhenBothAreStarting);

    std::atomic<int> handedBack{0};
    auto caller = [&] {
        if (!pool.Run([] {})) {
            ++handedBack;
        }
    };
    std::thread first(caller);
    std::thread second(caller);
    first.join();
    second.join();
    EXPECT_EQ(handedBack.load(), 2);
}

// A job that cannot get a thread of its own waits for one that exists and runs there.
TEST(WorkerPoolTest, JobWithoutAThreadRunsOnABusyOne) {
    std::atomic<bool> noThreads{false};
    WorkerPool pool(1s, [&](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        std::thread(std::move(body)).detach();
    });
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool secondRan = false;
    ASSERT_TRUE(pool.Run([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    }));
    noThreads = true;
    ASSERT_TRUE(pool.Run([&] {
        std::lock_guard lock(mutex);
        secondRan = true;
        changed.notify_all();
    }));
    std::unique_lock lock(mutex);
    release = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return secondRan; }));
}

}  // namespace
}  // namespace lf
