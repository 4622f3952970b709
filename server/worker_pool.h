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

private:
    void ThreadMain(std::function<void()> first);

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
    bool stopping_ = false;
};

}  // namespace lf
