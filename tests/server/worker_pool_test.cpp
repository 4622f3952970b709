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

// A job that keeps its thread (a reception loop) is never queued behind a busy thread: without a
// thread of its own it is handed back. Threads kept at start stay past the idle lifetime and take
// what is queued while no new thread can be had.
TEST(WorkerPoolTest, RunNowNeverQueuesAndKeptThreadsStay) {
    std::atomic<bool> noThreads{false};
    std::atomic<int> started{0};
    WorkerPool pool(50ms, [&](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        ++started;
        std::thread(std::move(body)).detach();
    });
    ASSERT_TRUE(pool.KeepThreads(1));
    ASSERT_TRUE(pool.KeepThreads(1));  // already kept: nothing more started
    EXPECT_EQ(started.load(), 1);
    std::this_thread::sleep_for(300ms);  // several idle lifetimes

    noThreads = true;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int ran = 0;
    auto blocking = [&] {
        std::unique_lock lock(mutex);
        ++ran;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    ASSERT_TRUE(pool.RunNow(blocking));  // the kept thread, idle
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return ran == 1; }));
    }
    EXPECT_FALSE(pool.RunNow(blocking));  // the only thread is busy: not queued behind it
    EXPECT_TRUE(pool.Run([&] {
        std::lock_guard lock(mutex);
        ++ran;
        changed.notify_all();
    }));
    std::unique_lock lock(mutex);
    release = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return ran == 2; }));
    EXPECT_FALSE(pool.KeepThreads(2));
}

}  // namespace
}  // namespace lf
