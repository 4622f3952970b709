#pragma once
// A cached pool of threads: a job runs on an idle thread, or on a new one when none is idle,
// up to a limit; beyond it, jobs wait in a queue for the next free thread. Threads idle for a
// while end by themselves, except those the pool keeps. Jobs offered for an owner (a client
// address) wait only within bounds, in all and per owner, so that no owner fills the queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace lf {

// How many offered jobs may wait for a thread: in all, and per owner.
struct PoolQueueBounds {
    size_t total = SIZE_MAX;
    size_t perOwner = SIZE_MAX;
    size_t runningPerOwner = SIZE_MAX;  // threads one owner's jobs may hold at once
    // Threads beyond the limit, each for a job whose owner runs none: an owner that comes while
    // others' slow jobs hold every thread still finds one.
    size_t spareForNewOwners = 0;
};

class WorkerPool {
public:
    // Starts a detached thread running the given function; throws std::system_error when none
    // can be had.
    using ThreadStarter = std::function<void(std::function<void()>)>;

    // An empty starter means std::thread.
    explicit WorkerPool(std::chrono::milliseconds idleLifetime = std::chrono::seconds(30),
                        ThreadStarter startThread = {}, size_t maxThreads = SIZE_MAX,
                        PoolQueueBounds bounds = {});
    ~WorkerPool();  // waits until every job has ended
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. Starts threads until there are `count`, which then stay however long they
    // idle; false when one could not be had.
    bool KeepThreads(size_t count);

    // Any thread. Returns false when the pool has no thread and none could be started; the job
    // is then not taken.
    bool Run(std::function<void()> job);
    // Any thread. Like Run, within the queue's bounds: false also when the queue holds all it
    // may, for this owner or in all, and the job must wait elsewhere (it is not taken).
    bool Offer(uint32_t owner, std::function<void()> job);
    // Any thread. Runs the job on an idle thread or a new one, never later: false when neither
    // could be had (the job is then not taken). For jobs that keep their thread.
    bool RunNow(std::function<void()> job);

private:
    struct Job {
        std::function<void()> run;
        std::optional<uint32_t> owner;  // counted against the bounds while it waits and runs
    };

    // mayWait: queued when all threads are busy and no new one can be had now.
    bool Dispatch(std::function<void()> job, std::optional<uint32_t> owner, bool mayWait = true);
    // Under mutex_: false when the bounds leave no room for the owner's job; unbounded, for a
    // job an idle thread takes at once.
    bool Queue(std::function<void()>& job, std::optional<uint32_t> owner, bool bounded = true);
    size_t RunnableQueued() const;                   // under mutex_
    Job TakeQueued(std::deque<Job>::iterator next);  // under mutex_
    void ThreadMain(Job first);
    // Under mutex_: whether the owner may have one more job running.
    bool MayRun(const std::optional<uint32_t>& owner) const;
    // Under mutex_: the queued job to run next; jobs_.end() when each waits for its owner.
    std::deque<Job>::iterator NextRunnable();
    void Ran(const std::optional<uint32_t>& owner);  // under mutex_

    const std::chrono::milliseconds idleLifetime_;
    const ThreadStarter startThread_;
    const size_t maxThreads_;
    const PoolQueueBounds bounds_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable allEnded_;
    std::deque<Job> jobs_;
    std::unordered_map<uint32_t, size_t> queuedPerOwner_;
    std::unordered_map<uint32_t, size_t> runningPerOwner_;  // only owners that run any
    size_t runningOwned_ = 0;                               // jobs with an owner, running
    size_t queuedOwned_ = 0;                                // waiting jobs that have an owner
    size_t idle_ = 0;
    size_t threads_ = 0;   // started or being started
    size_t starting_ = 0;  // of those, being started: they may yet fail
    size_t kept_ = 0;      // threads that stay while idle
    bool stopping_ = false;
};

}  // namespace lf
