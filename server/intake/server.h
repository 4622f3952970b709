#pragma once
// The web server engine: one listener while serving, reception threads that take clients and
// answer them, a pool for whatever may wait, and the shared helpers that keep each connection's
// row current.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connlog/connection_list.h"
#include "connlog/connection_record.h"
#include "connlog/log_format.h"
#include "platform/socket.h"
#include "server/common/archive_walk_rules.h"
#include "server/common/serving_controls.h"
#include "server/common/user_notifier.h"
#include "server/receive/inbox.h"

namespace lf {

class FilterRuleSet;
class LogQueue;

// Where tests reach into the engine; the defaults are what the programs run with.
struct EngineSeams {
    // How long a client may take to send its request.
    std::chrono::milliseconds requestTimeout{kRequestTimeout};
    // How long a pool thread with nothing to do stays for the next job.
    std::chrono::milliseconds idleWorkerLifetime{30000};
    // Starts a detached pool thread, or throws std::system_error when the system has none to
    // give. Empty: std::thread.
    std::function<void(std::function<void()>)> startThread{};
    // Looks up a client's name (may wait); empty: the system resolver.
    std::function<std::optional<std::string>(uint32_t address)> lookUpName{};
    // Where a listing's row buffer takes its memory (realloc's contract); empty: realloc.
    std::function<void*(void* block, size_t bytes)> listingRowMemory{};
    // Takes a waiting client as accept4 does, on the reception threads; empty: accept4.
    platform::AcceptCall acceptCall{};
    // Reads the room left where received files go; empty: the file system itself.
    FolderSpaceReader inboxSpace{};
    // What a folder archive's walk may take.
    ArchiveWalkRules archiveWalk{};
};

struct EngineParts {
    ConnectionList& list;
    ServingControls& controls;
    UserNotifier& notifier;
    FilterRuleSet* filter = nullptr;  // asked only while restrictByFiltering is on
    // Receives a formatted entry per finished connection while automatic logging is on.
    LogQueue* logQueue = nullptr;
    // Called on a worker thread after its row was finished (ListBusy released), with the
    // client's name looked up. May be empty.
    std::function<void(const FinishedConnection&)> connectionFinished{};
    EngineSeams seams{};
};

class Server {
public:
    // Throws std::system_error when the threads of its helpers cannot be had.
    explicit Server(EngineParts parts);
    ~Server();  // stops listening; running connections are cut off
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // UI thread. Starts the listener unless it runs already; does not wait for it. When the
    // threads that serving needs cannot all be had, the notifier says so and it ends.
    void Start();
    // UI thread. Closes the listening socket; running connections go on to their end.
    void Stop();
    // Any thread: 1 from Start until the listener has ended.
    bool Running() const;
    // UI thread: how many listeners Start has made, counted before it returns.
    uint32_t ListenersStarted() const;
    // Any thread: the bound port once listening, nothing after a start-up failure or timeout.
    std::optional<uint16_t> WaitUntilListening(std::chrono::milliseconds timeout) const;

    // Any thread: end a connection ("Terminate", or the watchdog with timedOut).
    void RequestTermination(uint32_t connectionNumber, bool timedOut = false);
    // Any thread: connections the helpers still watch; 0 once none can write to a row.
    size_t ConnectionsWatched() const;
    // UI (sound) thread: true once per admitted client while the sound box is ticked.
    bool TakeConnectSoundPending();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lf
