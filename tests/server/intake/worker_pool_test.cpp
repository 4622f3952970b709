#include "server/intake/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

// Starts threads as std::thread does, and fails as the system does once noThreads is set.
WorkerPool::ThreadStarter StarterUntil(const std::atomic<bool>& noThreads) {
    return [&noThreads](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        std::thread(std::move(body)).detach();
    };
}

// A job that cannot get a thread of its own waits for one that exists and runs there.
TEST(WorkerPoolTest, JobWithoutAThreadRunsOnABusyOne) {
    std::atomic<bool> noThreads{false};
    WorkerPool pool(1s, StarterUntil(noThreads));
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

// Holds the pool's threads until released; counts the jobs that ran.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int ran = 0;

    std::function<void()> HeldJob() {
        return [this] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return open; });
            ++ran;
            changed.notify_all();
        };
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Opens the gate when it leaves scope: a test that stops early never leaves jobs held.
    struct OpenOnExit {
        Gate& gate;
        ~OpenOnExit() { gate.Open(); }
    };
    bool WaitForRan(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return ran >= count; });
    }
};

// Offered jobs wait only within the bounds, per owner and in all; a refused one is not run, and
// a place is free again once its job has left the queue.
TEST(WorkerPoolTest, OfferedJobsWaitWithinTheBounds) {
    WorkerPool pool(1s, {}, 1, {.total = 3, .perOwner = 2});
    Gate gate;
    constexpr uint32_t kA = 1, kB = 2;
    ASSERT_TRUE(pool.Offer(kA, gate.HeldJob()));  // runs, holding the one thread
    EXPECT_TRUE(pool.Offer(kA, gate.HeldJob()));
    EXPECT_TRUE(pool.Offer(kA, gate.HeldJob()));
    EXPECT_FALSE(pool.Offer(kA, gate.HeldJob()));  // the owner's two places are taken
    EXPECT_TRUE(pool.Offer(kB, gate.HeldJob()));
    EXPECT_FALSE(pool.Offer(kB, gate.HeldJob()));  // the queue's three are
    EXPECT_TRUE(pool.Run(gate.HeldJob()));         // jobs without an owner are not bounded
    gate.Open();
    EXPECT_TRUE(gate.WaitForRan(5));
    EXPECT_TRUE(pool.Offer(kA, gate.HeldJob()));
    EXPECT_TRUE(gate.WaitForRan(6));
}

// Kept threads outlast their idle time, so that work finds a thread when the system has none
// left to give; beyond them, idle threads end as before.
TEST(WorkerPoolTest, KeptThreadsTakeWorkWhenNoneCanBeStarted) {
    std::atomic<bool> noThreads{false};
    std::atomic<int> started{0};
    WorkerPool pool(10ms, [&](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        ++started;
        std::thread(std::move(body)).detach();
    });
    ASSERT_TRUE(pool.KeepThreads(1));
    EXPECT_EQ(started.load(), 1);
    Gate gate;
    gate.Open();
    // Busy while a second job comes: a second thread, which ends once idle.
    ASSERT_TRUE(pool.Run(gate.HeldJob()));
    ASSERT_TRUE(pool.Run(gate.HeldJob()));
    ASSERT_TRUE(gate.WaitForRan(2));
    std::this_thread::sleep_for(200ms);
    noThreads = true;
    EXPECT_TRUE(pool.Offer(7, gate.HeldJob()));
    EXPECT_TRUE(pool.Run(gate.HeldJob()));
    EXPECT_TRUE(gate.WaitForRan(4));
}

// A job that keeps its thread (a reception loop) is never queued behind a busy thread: without a
// thread of its own it is handed back.
TEST(WorkerPoolTest, RunNowNeverQueuesBehindABusyThread) {
    std::atomic<bool> noThreads{false};
    WorkerPool pool(1s, StarterUntil(noThreads));
    Gate gate;
    ASSERT_TRUE(pool.RunNow(gate.HeldJob()));
    noThreads = true;
    EXPECT_FALSE(pool.RunNow(gate.HeldJob()));  // its thread is busy, and no other can be had
    EXPECT_TRUE(pool.Run(gate.HeldJob()));      // a job that may wait waits for it
    gate.Open();
    EXPECT_TRUE(gate.WaitForRan(2));
}

// One owner's slow jobs hold at most their share of the threads, and a freed thread takes the
// job of the owner that holds the fewest: another owner's job never waits behind them.
TEST(WorkerPoolTest, OneOwnersSlowJobsLeaveThreadsForOthers) {
    Gate gate;
    constexpr uint32_t kSlow = 1, kOther = 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> order;
    auto noted = [&](uint32_t owner) {
        return [&, owner] {
            std::lock_guard lock(mutex);
            order.push_back(owner);
            changed.notify_all();
        };
    };
    // Last, so that it ends, and its jobs with it, before what they use.
    WorkerPool pool(1s, {}, 2, {.total = 8, .perOwner = 4, .runningPerOwner = 1});
    Gate::OpenOnExit opened{gate};
    ASSERT_TRUE(pool.Offer(kSlow, gate.HeldJob()));
    ASSERT_TRUE(pool.Offer(kSlow, noted(kSlow)));
    ASSERT_TRUE(pool.Offer(kSlow, noted(kSlow)));
    ASSERT_TRUE(pool.Offer(kOther, noted(kOther)));
    {
        // The slow owner's first job holds its one place; the other's runs on the second thread.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return !order.empty(); }));
        EXPECT_EQ(order, std::vector<uint32_t>{kOther});
    }
    gate.Open();
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<uint32_t>{kOther, kSlow, kSlow}));
}

// Among waiting jobs, the owner running fewest goes first; equals keep their order.
TEST(WorkerPoolTest, FreedThreadTakesTheOwnerRunningFewest) {
    Gate gate;
    constexpr uint32_t kA = 1, kB = 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> order;
    auto noted = [&](uint32_t owner) {
        return [&, owner] {
            std::lock_guard lock(mutex);
            order.push_back(owner);
            changed.notify_all();
        };
    };
    // Last, so that it ends, and its jobs with it, before what they use.
    WorkerPool pool(1s, {}, 2, {.total = 8, .perOwner = 4, .runningPerOwner = 2});
    Gate::OpenOnExit opened{gate};
    ASSERT_TRUE(pool.Offer(kA, gate.HeldJob()));  // both threads held by A
    ASSERT_TRUE(pool.Offer(kA, gate.HeldJob()));
    ASSERT_TRUE(pool.Offer(kA, noted(kA)));
    ASSERT_TRUE(pool.Offer(kA, noted(kA)));
    ASSERT_TRUE(pool.Offer(kB, noted(kB)));
    gate.Open();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return order.size() == 3; }));
    EXPECT_EQ(order.front(), kB);
}

// Past the limit, a spare thread goes to an owner that runs none, never to one that runs any.
TEST(WorkerPoolTest, SpareThreadsGoOnlyToOwnersRunningNone) {
    Gate gate;
    constexpr uint32_t kBusy = 1, kNew = 2, kNext = 3;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> order;
    auto noted = [&](uint32_t owner) {
        return [&, owner] {
            std::lock_guard lock(mutex);
            order.push_back(owner);
            changed.notify_all();
        };
    };
    // Last, so that it ends, and its jobs with it, before what they use.
    WorkerPool pool(1s, {}, 1, {.total = 8, .perOwner = 4, .spareForNewOwners = 1});
    Gate::OpenOnExit opened{gate};
    ASSERT_TRUE(pool.Offer(kBusy, gate.HeldJob()));  // holds the one thread
    ASSERT_TRUE(pool.Offer(kBusy, noted(kBusy)));
    ASSERT_TRUE(pool.Offer(kNew, noted(kNew)));
    ASSERT_TRUE(pool.Offer(kNext, noted(kNext)));
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<uint32_t>{kNew, kNext}));
    }
    gate.Open();
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return order.size() == 3; }));
}

}  // namespace
}  // namespace lf
