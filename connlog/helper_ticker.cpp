#include "connlog/helper_ticker.h"

#include <cstdio>

#include "connlog/value_format.h"
#include "platform/clock.h"

namespace lf {

HelperTicker::HelperTicker(ConnectionList& list, std::chrono::milliseconds requestTimeout,
                           EndAway endAway)
    : list_(list),
      requestTimeout_(requestTimeout),
      endAway_(std::move(endAway)),
      thread_([this] { Run(); }) {}

HelperTicker::~HelperTicker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HelperTicker::Watch(std::shared_ptr<ConnectionActivity> activity) {
    bool wasIdle;
    {
        std::lock_guard lock(mutex_);
        arrived_.push_back(std::move(activity));
        wasIdle = watchedCount_++ == 0;
    }
    // A ticker that is already ticking finds the arrival on its next tick; waking it for every
    // connection would cost a context switch each.
    if (wasIdle) {
        wake_.notify_one();
    }
}

void HelperTicker::RequestTermination(uint32_t connectionNumber, bool timedOut) {
    std::lock_guard lock(mutex_);
    requests_.push_back(TerminateRequest{connectionNumber, timedOut});
}

size_t HelperTicker::Watching() const {
    std::lock_guard lock(mutex_);
    return watchedCount_;
}

void HelperTicker::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return stopping_ || watchedCount_ > 0; });
        if (stopping_) {
            break;
        }
        wake_.wait_for(lock, kHelperPeriod, [this] { return stopping_; });
        if (stopping_) {
            break;
        }
        lock.unlock();
        TakeArrivals();
        CarryOutRequests();
        Tick();
        lock.lock();
        watchedCount_ = watched_.size() + arrived_.size();
    }
}

void HelperTicker::TakeArrivals() {
    std::vector<std::shared_ptr<ConnectionActivity>> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(arrived_);
    }
    for (auto& activity : arrived) {
        uint32_t number = activity->connectionNumber;
        watched_[number] = Watched{std::move(activity)};
    }
}

void HelperTicker::CarryOutRequests() {
    std::vector<TerminateRequest> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(requests_);
    }
    for (const auto& [terminateId, terminateTimedOut] : requests) {
        auto found = watched_.find(terminateId);
        // A connection whose row is gone or finished is no longer updated, and as with its own
        // updater that has left its loop, the request is not carried out.
        if (found == watched_.end() || !found->second.updatingElapsed) {
            continue;
        }
        ConnectionActivity& activity = *found->second.activity;
        if (activity.finished.load()) {
            continue;
        }
        activity.termination.store(terminateTimedOut ? TerminationKind::TimedOut
                                                     : TerminationKind::Terminated);
        activity.ShutDownSocket();
        found->second.updatingElapsed = false;
        found->second.updatingProgress = false;
        if (activity.away.load() && endAway_) {
            endAway_(found->second.activity);
        }
    }
}

void HelperTicker::Tick() {
    uint32_t now = platform::ProcessMillis();
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (Visit(it->second, now)) {
            ++it;
        } else {
            it = watched_.erase(it);
        }
    }
}

bool HelperTicker::Visit(Watched& watched, uint32_t now) {
    ConnectionActivity& activity = *watched.activity;
    if (activity.finished.load()) {
        return false;
    }
    RequestWatchdog(watched, now);
    if (watched.updatingElapsed) {
        ElapsedUpdator(watched, now);
    }
    if (watched.updatingProgress && activity.sendingFile.load()) {
        PercentDoneUpdator(watched);
    }
    return true;
}

void HelperTicker::RequestWatchdog(Watched& watched, uint32_t now) {
    ConnectionActivity& activity = *watched.activity;
    if (activity.waitingForRequest.load() &&
        now - activity.startTicks >= static_cast<uint32_t>(requestTimeout_.count())) {
        activity.waitingForRequest.store(false);
        RequestTermination(activity.connectionNumber, true);
    }
}

void HelperTicker::ElapsedUpdator(Watched& watched, uint32_t now) {
    uint32_t elapsed = now - watched.activity->startTicks;
    if (elapsed == watched.shownElapsed) {
        return;
    }
    watched.shownElapsed = elapsed;
    if (!list_.SetCellWhileRunning(watched.activity->connectionNumber, kColumnElapsed,
                                   FormatDuration(elapsed))) {
        watched.updatingElapsed = false;
        watched.updatingProgress = false;
    }
}

void HelperTicker::PercentDoneUpdator(Watched& watched) {
    ConnectionActivity& activity = *watched.activity;
    uint64_t bytes = activity.bytesSent.load();
    if (bytes == watched.shownBytes) {
        return;
    }
    watched.shownBytes = bytes;
    uint32_t percent = activity.percent.load();
    bool percentChanged = percent != watched.shownPercent;
    watched.shownPercent = percent;
    if (activity.termination.load() != TerminationKind::None) {
        watched.updatingProgress = false;
        return;
    }
    uint32_t number = activity.connectionNumber;
    if (percentChanged) {
        char text[16];
        std::snprintf(text, sizeof text, "%u%%", percent);
        if (!list_.SetCellWhileRunning(number, kColumnStatus, text)) {
            watched.updatingProgress = false;
            return;
        }
    }
    if (!list_.SetCellWhileRunning(number, kColumnTransferred, FormatByteSize(bytes))) {
        watched.updatingProgress = false;
    }
}

}  // namespace lf
