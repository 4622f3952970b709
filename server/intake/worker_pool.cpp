#include "server/intake/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace lf {

WorkerPool::WorkerPool(std::chrono::milliseconds idleLifetime, ThreadStarter startThread,
                       size_t maxThreads, PoolQueueBounds bounds)
    : idleLifetime_(idleLifetime),
      startThread_(startThread
                       ? std::move(startThread)
                       : [](std::function<void()> body) { std::thread(std::move(body)).detach(); }),
      maxThreads_(maxThreads),
      bounds_(bounds) {}

WorkerPool::~WorkerPool() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    allEnded_.wait(lock, [this] { return threads_ == 0; });
}

bool WorkerPool::KeepThreads(size_t count) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            kept_ = std::max(kept_, count);
            if (threads_ >= kept_) {
                return true;
            }
            ++threads_;
            ++starting_;
        }
        try {
            startThread_([this] { ThreadMain({}); });
            std::lock_guard lock(mutex_);
            --starting_;
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            --starting_;
            if (--threads_ == 0) {
                allEnded_.notify_all();
            }
            return false;
        }
    }
}

bool WorkerPool::Run(std::function<void()> job) {
    return Dispatch(std::move(job), std::nullopt);
}

bool WorkerPool::Offer(uint32_t owner, std::function<void()> job) {
    return Dispatch(std::move(job), owner);
}

bool WorkerPool::RunNow(std::function<void()> job) {
    return Dispatch(std::move(job), std::nullopt, false);
}

bool WorkerPool::Dispatch(std::function<void()> job, std::optional<uint32_t> owner, bool mayWait) {
    {
        std::lock_guard lock(mutex_);
        if (idle_ > jobs_.size() || (mayWait && threads_ >= maxThreads_)) {
            return Queue(job, owner);
        }
        ++threads_;
        ++starting_;
    }
    // Shared with the new thread, so that the job is still here when no thread could be had.
    auto first = std::make_shared<std::function<void()>>(std::move(job));
    try {
        startThread_([this, first] { ThreadMain(std::move(*first)); });
        std::lock_guard lock(mutex_);
        --starting_;
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        --starting_;
        // Threads still being started by other callers may fail as well: only a thread that
        // exists is sure to take the job when its own is done.
        if (--threads_ > starting_ && mayWait && Queue(*first, owner)) {
            return true;
        }
        if (threads_ == 0) {
            allEnded_.notify_all();
        }
        return false;
    }
}

bool WorkerPool::Queue(std::function<void()>& job, std::optional<uint32_t> owner) {
    if (owner) {
        auto [queued, added] = queuedPerOwner_.try_emplace(*owner, 0);
        if (queuedOwned_ >= bounds_.total || queued->second >= bounds_.perOwner) {
            if (added) {
                queuedPerOwner_.erase(queued);
            }
            return false;
        }
        ++queued->second;
        ++queuedOwned_;
    }
    jobs_.push_back(Job{std::move(job), owner});
    work_.notify_one();
    return true;
}

WorkerPool::Job WorkerPool::TakeQueued() {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (job.owner) {
        --queuedOwned_;
        auto queued = queuedPerOwner_.find(*job.owner);
        if (--queued->second == 0) {
            queuedPerOwner_.erase(queued);
        }
    }
    return job;
}

void WorkerPool::ThreadMain(std::function<void()> first) {
    if (first) {
        first();
        first = nullptr;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        bool woken =
            work_.wait_for(lock, idleLifetime_, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) {
            if (stopping_ || (!woken && threads_ > kept_)) {
                break;  // idle too long, or stopping with nothing left to do
            }
            continue;
        }
        Job job = TakeQueued();
        lock.unlock();
        job.run();
        job = Job{};
        lock.lock();
    }
    if (--threads_ == 0) {
        allEnded_.notify_all();
    }
}

}  // namespace lf
