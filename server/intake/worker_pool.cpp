/*
 * Runs jobs on threads that it starts on demand and reuses after each job. Run, Offer and RunNow
 * all go through Dispatch, which either starts a thread with the job as its first one or puts the
 * job in jobs_, where threads idling in ThreadMain pick it up. One mutex_ guards the queue and
 * every counter; a thread is started outside it only after its slot is reserved in threads_ and
 * starting_, so a failed start can be rolled back. Owned jobs are counted per owner while they
 * wait and while they run, and MayRun and NextRunnable use these counts to hold back owners at
 * their limit and favour owners running fewest.
 */
#include "server/intake/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace lf {

// A starter reports a failed start by throwing std::system_error; the default starter gets that
// from the std::thread constructor.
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
    // Woken idle threads still run the runnable queued jobs before they leave, so this wait also
    // covers draining the queue.
    stopping_ = true;
    work_.notify_all();
    allEnded_.wait(lock, [this] { return threads_ == 0; });
}

bool WorkerPool::KeepThreads(size_t count) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // kept_ only grows: a later, smaller count leaves the larger one in force.
            kept_ = std::max(kept_, count);
            if (threads_ >= kept_) {
                return true;
            }
            // The slot is reserved under the lock but the thread is started outside it, because
            // the new thread's ThreadMain takes mutex_ itself.
            ++threads_;
            ++starting_;
        }
        try {
            startThread_([this] { ThreadMain(Job{}); });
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
        if (!MayRun(owner)) {
            return Queue(job, owner);
        }
        // Idle threads may be left with only jobs that wait for their owners: one of them
        // takes this job now, whatever the queue holds.
        if (idle_ > RunnableQueued()) {
            // Example: two idle threads and one runnable queued job leave one thread unclaimed, so
            // this job is queued unbounded and notify_one wakes a taker.
            return Queue(job, owner, false);
        }
        const size_t threadLimit = owner ? maxThreads_ + bounds_.spareForNewOwners : maxThreads_;
        // RunNow skips the limit and always tries for a new thread.
        if (mayWait && threads_ >= threadLimit) {
            return Queue(job, owner);
        }
        // Counted before the thread exists, so concurrent dispatchers already see the slot taken
        // and the owner's job running.
        ++threads_;
        ++starting_;
        if (owner) {
            ++runningPerOwner_[*owner];
            ++runningOwned_;
        }
    }
    // Shared with the new thread, so that the job is still here when no thread could be had.
    auto first = std::make_shared<Job>(Job{std::move(job), owner});
    try {
        startThread_([this, first] { ThreadMain(std::move(*first)); });
        std::lock_guard lock(mutex_);
        --starting_;
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        --starting_;
        Ran(owner);
        // Threads still being started by other callers may fail as well: only a thread that
        // exists is sure to take the job when its own is done.
        if (--threads_ > starting_ && mayWait && Queue(first->run, owner)) {
            return true;
        }
        if (threads_ == 0) {
            allEnded_.notify_all();
        }
        return false;
    }
}

bool WorkerPool::Queue(std::function<void()>& job, std::optional<uint32_t> owner, bool bounded) {
    if (owner) {
        // try_emplace adds a zero count for a new owner and a rejection erases it again, so the
        // map holds only owners with waiting jobs.
        auto [queued, added] = queuedPerOwner_.try_emplace(*owner, 0);
        if (bounded && (queuedOwned_ >= bounds_.total || queued->second >= bounds_.perOwner)) {
            if (added) {
                queuedPerOwner_.erase(queued);
            }
            return false;
        }
        ++queued->second;
        ++queuedOwned_;
    }
    // The job is moved only here, so a rejected job is left in the caller's variable; unowned jobs
    // are never bounded.
    jobs_.push_back(Job{std::move(job), owner});
    work_.notify_one();
    return true;
}

bool WorkerPool::MayRun(const std::optional<uint32_t>& owner) const {
    if (!owner) {
        return true;
    }
    auto found = runningPerOwner_.find(*owner);
    const size_t running = found == runningPerOwner_.end() ? 0 : found->second;
    if (running >= bounds_.runningPerOwner) {
        return false;
    }
    // Example: with maxThreads_ 4, spareForNewOwners 1 and four owned jobs running, an owner that
    // runs none may start one more, but an owner already running one may not.
    return runningOwned_ < maxThreads_ ||
           (running == 0 && runningOwned_ < maxThreads_ + bounds_.spareForNewOwners);
}

size_t WorkerPool::RunnableQueued() const {
    return static_cast<size_t>(std::count_if(jobs_.begin(), jobs_.end(),
                                             [this](const Job& job) { return MayRun(job.owner); }));
}

std::deque<WorkerPool::Job>::iterator WorkerPool::NextRunnable() {
    auto next = jobs_.end();
    size_t fewest = SIZE_MAX;
    // The scan stops at a job whose owner runs none, since nothing ranks lower, and strict < keeps
    // the earliest of equals. Example: jobs whose owners run 2 and 1, then an unowned job, give
    // the unowned one.
    for (auto job = jobs_.begin(); job != jobs_.end() && fewest > 0; ++job) {
        if (!MayRun(job->owner)) {
            continue;
        }
        size_t running = 0;
        if (job->owner) {
            auto found = runningPerOwner_.find(*job->owner);
            running = found == runningPerOwner_.end() ? 0 : found->second;
        }
        if (running < fewest) {
            fewest = running;
            next = job;
        }
    }
    return next;
}

WorkerPool::Job WorkerPool::TakeQueued(std::deque<Job>::iterator next) {
    // Precondition: next is a valid iterator into jobs_. The job's count moves from waiting to
    // running under the same lock, so MayRun sees it at once.
    Job job = std::move(*next);
    jobs_.erase(next);
    if (job.owner) {
        --queuedOwned_;
        auto queued = queuedPerOwner_.find(*job.owner);
        if (--queued->second == 0) {
            queuedPerOwner_.erase(queued);
        }
        ++runningPerOwner_[*job.owner];
        ++runningOwned_;
    }
    return job;
}

void WorkerPool::Ran(const std::optional<uint32_t>& owner) {
    if (!owner) {
        return;
    }
    --runningOwned_;
    auto running = runningPerOwner_.find(*owner);
    if (--running->second == 0) {
        runningPerOwner_.erase(running);
    }
    if (!jobs_.empty()) {
        work_.notify_one();  // a waiting job may run now
    }
}

void WorkerPool::ThreadMain(Job first) {
    if (first.run) {
        first.run();
        // Clearing it destroys the job's captured state before mutex_ is taken.
        first.run = nullptr;
    }
    std::unique_lock lock(mutex_);
    Ran(first.owner);
    for (;;) {
        ++idle_;
        bool woken = work_.wait_for(lock, idleLifetime_,
                                    [this] { return stopping_ || NextRunnable() != jobs_.end(); });
        --idle_;
        // Checked again, because the wait may have ended for stopping_ while jobs remain; those
        // run before the thread leaves.
        auto next = NextRunnable();
        if (next == jobs_.end()) {
            // Jobs still queued wait for their owner's running ones, whose threads take them.
            if (stopping_ || (!woken && threads_ > kept_)) {
                break;  // idle too long, or stopping with nothing left to do
            }
            continue;
        }
        Job job = TakeQueued(next);
        // The job runs unlocked, and clearing it before relocking keeps its destructors outside
        // mutex_ as well.
        lock.unlock();
        job.run();
        job.run = nullptr;
        lock.lock();
        Ran(job.owner);
    }
    if (--threads_ == 0) {
        allEnded_.notify_all();
    }
}

}  // namespace lf
