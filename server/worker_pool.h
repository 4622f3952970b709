#pragma once
// A cached pool of threads: a job runs on an idle thread, or on a new one when none is idle,
// up to a limit; beyond it, jobs wait in a queue for the next free thread. Threads idle for a
// while end by themselves.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace lf {

class WorkerPool {
public:
    // Starts a detached thread running the given function; throws std::system_error when none
    // can be had.
    using ThreadStarter = std::function<void(std::function<void()>)>;

    // An empty starter means std::thread.
    explicit WorkerPool(std::chrono::milliseconds idleLifetime = std::chrono::seconds(30),
                        ThreadStarter startThread = {}, size_t maxThreads = SIZE_MAX);
    ~WorkerPool();  // waits until every job has ended
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. Returns false when the pool has no thread and none could be started; the job
    // is then not taken.
    bool Run(std::function<void()> job);
    // Any thread. Runs the job on an idle thread or a new one, never later: false when neither
    // could be had (the job is then not taken). For jobs that keep their thread.
    bool RunNow(std::function<void()> job);
    // Any thread. Makes sure at least `count` threads stay whether there is work or not, so
    // that queued jobs always find one; false when they could not all be started.
    bool KeepThreads(size_t count);

private:
    // Run (mayWait: queued when no thread can be had now) or RunNow.
    bool Take(std::function<void()> job, bool mayWait);
    void ThreadMain(std::function<void()> first);
    // Starts a thread that runs `first`, then the queue. When none can be had, the job is
    // queued if queueIfAnyThread and a thread exists to take it; false when it was not taken.
    // The caller has counted the thread in threads_ and starting_.
    bool StartThread(std::function<void()> first, bool queueIfAnyThread);

    const std::chrono::milliseconds idleLifetime_;
    const ThreadStarter startThread_;
    const size_t maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable allEnded_;
    std::deque<std::function<void()>> jobs_;
    size_t idle_ = 0;
    size_t threads_ = 0;   // started or being started
    size_t starting_ = 0;  // of those, being started: they may yet fail
    size_t kept_ = 0;      // threads that do not end when idle
    bool stopping_ = false;
};

}  // namespace lf
