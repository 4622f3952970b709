/*
 * Implements the record shared by a connection's worker and the helper ticker. The worker moves
 * the state forward with atomic compare-exchange and writes the client's texts under the mutex,
 * raising a flag that the ticker clears in TakeChangedTexts. Finish swaps the state to Finished,
 * so only the first caller receives the final values. The same mutex orders the worker's socket
 * close against the ticker's shutdown.
 */
#include "connlog/connection_record.h"

#include "connlog/row_columns.h"

namespace lf {

uint32_t PercentSent(uint64_t sent, uint64_t size) {
    // Multiplies before dividing, so truncation happens once: 290 of 1000 bytes gives 29000 / 1000
    // = 29. A size of 0 yields 0 rather than a division by zero.
    return size == 0 ? 0 : static_cast<uint32_t>(sent * 100 / size);
}

std::string_view StatusText(ConnectionEnd end) {
    switch (end) {
        case ConnectionEnd::Terminated:
            return kStatusTerminated;
        case ConnectionEnd::TimedOut:
            return kStatusTimedOut;
        case ConnectionEnd::Done:
        // A failed listing shares the Done text here.
        case ConnectionEnd::ListingAllocationFailed:
            break;
    }
    return kStatusDone;
}

void ConnectionRecord::Enter(ConnectionState next) {
    // Retries until the swap succeeds or the state reads Finished, so a move never overwrites a
    // finish another thread made meanwhile; compare_exchange_weak reloads `now` on each failure
    // and may fail spuriously, hence the loop.
    ConnectionState now = state.load();
    while (now != ConnectionState::Finished && !state.compare_exchange_weak(now, next)) {
    }
}

void ConnectionRecord::SetRequestTexts(std::string fileRequested, std::string userAgent,
                                       std::string referrer) {
    std::lock_guard lock(mutex_);
    fileRequested_ = std::move(fileRequested);
    userAgent_ = std::move(userAgent);
    referrer_ = std::move(referrer);
    textsChanged_.store(true);
}

void ConnectionRecord::SetResponseCode(std::string_view code) {
    std::lock_guard lock(mutex_);
    if (responseCode_ != code) {
        responseCode_ = code;
        textsChanged_.store(true);
    }
}

void ConnectionRecord::SetRunningActivity(RunningActivity activity, UiLanguage language) {
    std::lock_guard lock(mutex_);
    if (activity_ != activity || activityLanguage_ != language) {
        activity_ = activity;
        activityLanguage_ = language;
        textsChanged_.store(true);
    }
}

std::optional<ConnectionRecord::RunningTexts> ConnectionRecord::TakeChangedTexts() {
    // The flag is cleared before the lock is taken, so a setter running meanwhile raises it again
    // and its change is reported on the next call rather than lost.
    if (!textsChanged_.exchange(false)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    return RunningTexts{fileRequested_, userAgent_, referrer_,
                        responseCode_,  activity_,  activityLanguage_};
}

std::optional<FinishedConnection> ConnectionRecord::Finish(uint64_t transferredBytes, uint32_t now,
                                                           bool allocationFailed) {
    // The exchange makes the finish happen once: a second caller sees Finished already and gets
    // nothing.
    if (state.exchange(ConnectionState::Finished) == ConnectionState::Finished) {
        return std::nullopt;
    }
    FinishedConnection finished;
    finished.connectionNumber = connectionNumber;
    finished.clientAddress = clientAddress;
    switch (termination.load()) {
        case TerminationKind::Terminated:
            finished.end = ConnectionEnd::Terminated;
            break;
        case TerminationKind::TimedOut:
            finished.end = ConnectionEnd::TimedOut;
            break;
        case TerminationKind::None:
            finished.end = ConnectionEnd::Done;
            break;
    }
    // An allocation failure overrides whatever termination was asked.
    if (allocationFailed) {
        finished.end = ConnectionEnd::ListingAllocationFailed;
    }
    finished.dateTime = dateTime;
    // Unsigned subtraction gives the right span even when the millisecond counter has wrapped
    // between start and finish.
    finished.elapsedMillis = now - startTicks;
    finished.transferred = transferredBytes;
    std::lock_guard lock(mutex_);
    finished.fileRequested = fileRequested_;
    finished.userAgent = userAgent_;
    finished.referrer = referrer_;
    finished.responseCode = responseCode_;
    return finished;
}

void ConnectionRecord::ShutDownSocket() {
    std::lock_guard lock(mutex_);
    // Checked under the same mutex that CloseSocket holds, so a shutdown never reaches a handle
    // the worker has already closed.
    if (!socketClosed_) {
        platform::ShutdownSocket(socket);
    }
}

void ConnectionRecord::CloseSocket() {
    std::lock_guard lock(mutex_);
    if (!socketClosed_) {
        socketClosed_ = true;
        socket_.Close();
    }
}

}  // namespace lf
