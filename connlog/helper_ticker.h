#pragma once
// One thread that carries out, for every running connection, what ElapsedUpdator,
// PercentDoneUpdator and RequestWatchdog do: every 110 ms it shows the connection's record in
// its row (Elapsed, the request's texts and response code, file progress), ends connections
// whose request takes too long and carries out termination requests.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "connlog/connection_list.h"
#include "connlog/connection_record.h"

namespace lf {

inline constexpr std::chrono::milliseconds kHelperPeriod{110};

class HelperTicker {
public:
    // Finishes a terminated connection that is away on the pool (ConnectionState::Preparing);
    // called on the ticker thread, must not wait.
    using EndAway = std::function<void(const std::shared_ptr<ConnectionRecord>&)>;

    HelperTicker(ConnectionList& list, std::chrono::milliseconds requestTimeout = kRequestTimeout,
                 EndAway endAway = {});
    ~HelperTicker();
    HelperTicker(const HelperTicker&) = delete;
    HelperTicker& operator=(const HelperTicker&) = delete;

    // The worker that took the client: starts watching a newly admitted connection.
    void Watch(std::shared_ptr<ConnectionRecord> record);

    // Any thread ("Terminate" on the UI thread, the watchdog on the ticker): queues the request;
    // none is lost when two come at once. The ticker records it with the connection and shuts
    // the socket down within one period; the worker then finishes as usual.
    void RequestTermination(uint32_t connectionNumber, bool timedOut);

    // Any thread: the connections still watched. A finished one counts until the first pass
    // after its end, so 0 means no pass can still write to a finished row.
    size_t Watching() const;

private:
    struct Watched {
        std::shared_ptr<ConnectionRecord> record;
        uint32_t shownElapsed = 0;
        uint64_t shownBytes = 0;
        uint32_t shownPercent = 0;
        std::string runningStatus;  // what the Status cell says besides the percentage
        bool updatingElapsed = true;
        bool updatingProgress = true;
        bool timeLimitReached = false;
    };

    void Run();
    void TakeArrivals();
    void CarryOutRequests();
    void Tick();
    // Returns false when the connection no longer needs watching.
    bool Visit(Watched& watched, uint32_t now);
    // What each connection's own updaters did: the request time limit, the Elapsed column
    // (and carrying out termination requests), and the progress of a file being sent.
    void RequestWatchdog(Watched& watched, uint32_t now);
    void ElapsedUpdator(Watched& watched, uint32_t now);
    void TextsUpdator(Watched& watched);
    void PercentDoneUpdator(Watched& watched);

    ConnectionList& list_;
    const std::chrono::milliseconds requestTimeout_;
    const EndAway endAway_;

    // Handed over under the mutex; the ticker thread alone owns watched_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<ConnectionRecord>> arrived_;
    // One request each: which connection, and whether the watchdog asked.
    struct TerminateRequest {
        uint32_t terminateId;
        bool terminateTimedOut;
    };
    std::vector<TerminateRequest> requests_;
    size_t watchedCount_ = 0;
    bool stopping_ = false;

    std::unordered_map<uint32_t, Watched> watched_;

    std::thread thread_;
};

}  // namespace lf
