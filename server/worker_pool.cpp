#include "server/worker_pool.h"

#include <system_error>
#include <thread>

namespace lf {

WorkerPool::WorkerPool(std::chrono::milliseconds idleLifetime, ThreadStarter startThread)
    : idleLifetime_(idleLifetime),
      startThread_(startThread ? std::move(startThread) : [](std::function<void()> body) {
          std::thread(std::move(body)).detach();
      }) {}

WorkerPool::~WorkerPool() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    allEnded_.wait(lock, [this] { return threads_ == 0; });
}

bool WorkerPool::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (idle_ > jobs_.size()) {
            jobs_.push_back(std::move(job));
            work_.notify_one();
            return true;
        }
        ++threads_;
    }
    try {
        startThread_([this, first = std::move(job)]() mutable { ThreadMain(std::move(first)); });
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        --threads_;
        allEnded_.notify_all();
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
