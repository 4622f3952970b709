#include "server/worker_pool.h"

#include <system_error>
#include <thread>

namespace lf {

WorkerPool::WorkerPool(std::chrono::milliseconds idleLifetime, ThreadStarter startThread,
                       size_t maxThreads)
    : idleLifetime_(idleLifetime),
      startThread_(startThread
                       ? std::move(startThread)
                       : [](std::function<void()> body) { std::thread(std::move(body)).detach(); }),
      maxThreads_(maxThreads) {}

WorkerPool::~WorkerPool() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    allEnded_.wait(lock, [this] { return threads_ == 0; });
}

bool WorkerPool::Run(std::function<void()> job) {
    return Take(std::move(job), true);
}

bool WorkerPool::RunNow(std::function<void()> job) {
    return Take(std::move(job), false);
}

bool WorkerPool::Take(std::function<void()> job, bool mayWait) {
    {
        std::lock_guard lock(mutex_);
        if (idle_ > jobs_.size() || (mayWait && threads_ >= maxThreads_)) {
            jobs_.push_back(std::move(job));
            work_.notify_one();
            return true;
        }
        ++threads_;
        ++starting_;
    }
    // Threads still being started by other callers may fail as well: only a thread that exists
    // is sure to take the job when its own is done.
    return StartThread(std::move(job), mayWait);
}

bool WorkerPool::KeepThreads(size_t count) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (kept_ >= count) {
                return true;
            }
            ++kept_;
            ++threads_;
            ++starting_;
        }
        if (!StartThread([] {}, false)) {
            std::lock_guard lock(mutex_);
            --kept_;
            return false;
        }
    }
}

bool WorkerPool::StartThread(std::function<void()> first, bool queueIfAnyThread) {
    // Shared with the new thread, so that the job is still here when no thread could be had.
    auto body = std::make_shared<std::function<void()>>(std::move(first));
    try {
        startThread_([this, body] { ThreadMain(std::move(*body)); });
        std::lock_guard lock(mutex_);
        --starting_;
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        --starting_;
        if (--threads_ > starting_ && queueIfAnyThread) {
            jobs_.push_back(std::move(*body));
            work_.notify_one();
            return true;
        }
        if (threads_ == 0) {
            allEnded_.notify_all();
        }
        return false;
    }
}

void WorkerPool::ThreadMain(std::function<void()> first) {
    first();
    first = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        bool woken =
            work_.wait_for(lock, idleLifetime_, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (!woken && !stopping_ && threads_ <= kept_) {
            continue;  // one of the threads that stay
        }
        if (!woken || jobs_.empty()) {
            break;  // idle too long, or stopping with nothing left to do
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
    if (--threads_ == 0) {
        allEnded_.notify_all();
    }
}

}  // namespace lf
