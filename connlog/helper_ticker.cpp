/*
 * Runs one background thread that polls every watched connection record and writes its changes
 * into the connection list's rows. Other threads hand over new records and termination requests
 * through vectors under the mutex. Each pass swaps these out, so a pass's work runs without the
 * mutex and only the ticker thread touches the watched map. A pass takes arrivals, carries out
 * queued terminations, then visits each record: the watchdog queues timed-out terminations, the
 * updaters set cells, and finished records leave the map. While nothing is watched, the thread
 * sleeps with no period.
 */
#include "connlog/helper_ticker.h"

#include <cstdio>

#include "connlog/connlog_texts.h"
#include "connlog/value_format.h"
#include "platform/clock.h"

namespace lf {
namespace {

// Only the Receiving activity has a name; None yields an empty text, which TextsUpdator takes as
// leaving the Status cell alone.
std::string ActivityText(RunningActivity activity, UiLanguage language) {
    switch (activity) {
        case RunningActivity::Receiving:
            return std::string(connlog_texts::kReceivingStatus.In(language));
        case RunningActivity::None:
            break;
    }
    return {};
}

}  // namespace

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
    // stopping_ is set under the mutex so Run cannot miss it between checking its predicate and
    // waiting; join then waits out any pass in progress.
    thread_.join();
}

void HelperTicker::Watch(std::shared_ptr<ConnectionRecord> record) {
    bool wasIdle;
    {
        std::lock_guard lock(mutex_);
        arrived_.push_back(std::move(record));
        // watchedCount_ counts arrivals as well as watched connections, so only the step from 0 to
        // 1 finds Run in its idle wait and needs the notify.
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
        // The period wait ends early only when stopping, so passes start at least 110 ms apart.
        wake_.wait_for(lock, kHelperPeriod, [this] { return stopping_; });
        if (stopping_) {
            break;
        }
        // The pass runs without the mutex so Watch and RequestTermination never wait for it; what
        // they queue meanwhile is taken on the next pass.
        lock.unlock();
        TakeArrivals();
        CarryOutRequests();
        Tick();
        lock.lock();
        // Recounted after the pass: Tick erased finished records, so a count of 0 sends the loop
        // back to its idle wait, while arrivals queued during the pass keep it above 0.
        watchedCount_ = watched_.size() + arrived_.size();
    }
}

void HelperTicker::TakeArrivals() {
    std::vector<std::shared_ptr<ConnectionRecord>> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(arrived_);
    }
    for (auto& record : arrived) {
        uint32_t number = record->connectionNumber;
        // operator[] creates the entry with the defaults of Watched, so a new connection starts
        // with both updaters on.
        watched_[number].record = std::move(record);
    }
}

void HelperTicker::CarryOutRequests() {
    std::vector<TerminateRequest> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(requests_);
    }
    // Arrivals were taken just before, so a request made after Watch finds its connection; a
    // number no longer in the map is dropped.
    for (const auto& [terminateId, terminateTimedOut] : requests) {
        auto found = watched_.find(terminateId);
        // A connection whose row is gone or finished is no longer updated, and as with its own
        // updater that has left its loop, the request is not carried out.
        if (found == watched_.end() || !found->second.updatingElapsed) {
            continue;
        }
        ConnectionRecord& record = *found->second.record;
        if (record.Finished()) {
            continue;
        }
        // The kind is stored before the shutdown, so the worker woken from its socket sees it when
        // it calls Finish and ends as Terminated or TimedOut.
        record.termination.store(terminateTimedOut ? TerminationKind::TimedOut
                                                   : TerminationKind::Terminated);
        record.ShutDownSocket();
        // Turning both updaters off keeps the row's cells still until the worker's finish, and
        // makes a second request for this connection do nothing.
        found->second.updatingElapsed = false;
        found->second.updatingProgress = false;
        // A Preparing connection is on the pool rather than at its socket, so the record is handed
        // to EndAway to finish it.
        if (record.state.load() == ConnectionState::Preparing && endAway_) {
            endAway_(found->second.record);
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
    ConnectionRecord& record = *watched.record;
    // A finished record is erased on this pass, after which Watching no longer counts it.
    if (record.Finished()) {
        return false;
    }
    RequestWatchdog(watched, now);
    if (watched.updatingElapsed) {
        TextsUpdator(watched);
        ElapsedUpdator(watched, now);
    }
    if (watched.updatingProgress &&
        (record.transferSize.load() > 0 || record.state.load() == ConnectionState::Receiving)) {
        PercentDoneUpdator(watched);
    }
    return true;
}

void HelperTicker::RequestWatchdog(Watched& watched, uint32_t now) {
    ConnectionRecord& record = *watched.record;
    // Asked once: the request is carried out before the next pass.
    if (record.state.load() == ConnectionState::Reading &&
        record.termination.load() == TerminationKind::None && !watched.timeLimitReached &&
        now - record.startTicks >= static_cast<uint32_t>(requestTimeout_.count())) {
        // The flag keeps the request from being queued again before it is carried out. With the
        // 60000 ms limit, a connection started at tick 5000 is ended on the first pass at or after
        // tick 65000; the unsigned subtraction still holds across a counter wrap.
        watched.timeLimitReached = true;
        RequestTermination(record.connectionNumber, true);
    }
    // A body is given the same time for every silence of its client, however long it is.
    if (record.state.load() == ConnectionState::Receiving && !record.bodyWithServer.load() &&
        record.termination.load() == TerminationKind::None && !watched.timeLimitReached &&
        now - record.lastProgressTicks.load() >= static_cast<uint32_t>(requestTimeout_.count())) {
        watched.timeLimitReached = true;
        RequestTermination(record.connectionNumber, true);
    }
}

void HelperTicker::ElapsedUpdator(Watched& watched, uint32_t now) {
    uint32_t elapsed = now - watched.record->startTicks;
    // Skips the list write on a pass that would show the same value.
    if (elapsed == watched.shownElapsed) {
        return;
    }
    watched.shownElapsed = elapsed;
    if (!list_.SetCellWhileRunning(watched.record->connectionNumber, kColumnElapsed,
                                   FormatDuration(elapsed))) {
        // false means the row is gone or finished: both updaters stop for good, and
        // CarryOutRequests then skips requests for this connection.
        watched.updatingElapsed = false;
        watched.updatingProgress = false;
    }
}

void HelperTicker::TextsUpdator(Watched& watched) {
    std::optional<ConnectionRecord::RunningTexts> texts = watched.record->TakeChangedTexts();
    if (!texts) {
        return;
    }
    // All four texts go in one call, which copies the row once; a false result stops updating as
    // in ElapsedUpdator.
    if (!list_.SetCellsWhileRunning(watched.record->connectionNumber,
                                    {{kColumnFileRequested, texts->fileRequested},
                                     {kColumnUserAgent, texts->userAgent},
                                     {kColumnReferrer, texts->referrer},
                                     {kColumnResponseCode, texts->responseCode}})) {
        watched.updatingElapsed = false;
        watched.updatingProgress = false;
        return;
    }
    std::string status = ActivityText(texts->activity, texts->language);
    // Set only when an activity is named and differs from what was last shown; runningStatus is
    // kept so PercentDoneUpdator can put it before the percentage.
    if (!status.empty() && status != watched.runningStatus) {
        watched.runningStatus = std::move(status);
        if (!list_.SetCellWhileRunning(watched.record->connectionNumber, kColumnStatus,
                                       watched.runningStatus)) {
            watched.updatingElapsed = false;
            watched.updatingProgress = false;
        }
    }
}

void HelperTicker::PercentDoneUpdator(Watched& watched) {
    ConnectionRecord& record = *watched.record;
    uint64_t bytes = record.transferred.load();
    if (bytes == watched.shownBytes) {
        return;
    }
    watched.shownBytes = bytes;
    uint32_t percent = PercentSent(bytes, record.transferSize.load());
    bool percentChanged = percent != watched.shownPercent;
    watched.shownPercent = percent;
    // Once a termination is asked, the progress cells stay as they are for the worker's finish,
    // though the shown values above still advance.
    if (record.termination.load() != TerminationKind::None) {
        watched.updatingProgress = false;
        return;
    }
    uint32_t number = record.connectionNumber;
    // Example: 290 of 1000 bytes gives 29, shown as "29%", or "Receiving 29%" while a body
    // arrives; a receiving body of unknown size gets no percentage, only its Transferred cell.
    if (percentChanged && record.transferSize.load() > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%u%%", percent);
        std::string status =
            watched.runningStatus.empty() ? std::string(text) : watched.runningStatus + " " + text;
        if (!list_.SetCellWhileRunning(number, kColumnStatus, status)) {
            watched.updatingProgress = false;
            return;
        }
    }
    // The Transferred cell follows every change of the byte count, even when the percentage stayed
    // the same.
    if (!list_.SetCellWhileRunning(number, kColumnTransferred, FormatByteSize(bytes))) {
        watched.updatingProgress = false;
    }
}

}  // namespace lf
