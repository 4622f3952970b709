#pragma once
// The listener: owns the listening socket while serving. Idle workers wait in accept themselves,
// so the kernel hands each client straight to one of them; the listener thread opens the socket,
// starts the first waiting worker and closes the socket when listening ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/socket.h"
#include "server/serving_controls.h"
#include "server/user_notifier.h"

namespace lf {

class FilterRuleSet;

struct AcceptedConnection {
    platform::Socket socket;
    uint32_t clientAddress;                         // host byte order
    std::shared_ptr<const ServingOptions> options;  // as they stood when the client came
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Makes another thread call WaitForClient; false when no thread could be had.
    using StartWaiter = std::function<bool(const std::shared_ptr<Listener>&)>;

    // startWaiter runs on the listener thread once listening, and on a worker that took a
    // client while no other worker waited. Owned by a shared_ptr, so workers can keep waiting.
    // A waiting worker idle for waiterIdleLifetime leaves, unless it is the last one waiting.
    Listener(ServingControls& controls, UserNotifier& notifier, const FilterRuleSet* filter,
             StartWaiter startWaiter,
             std::chrono::milliseconds waiterIdleLifetime = std::chrono::seconds(30));

    // The listener thread's body: binds, then serves until Stop or an accept failure. Clears
    // serverRunning when it ends (before a start-up failure is shown).
    void Run(std::atomic<bool>& serverRunning);
    // Any thread: makes the accepts fail so that Run ends.
    void Stop();

    // Worker threads: waits for the next client that the filter lets through. Nothing when
    // listening has ended, or when the worker was idle for long while another one waits too.
    std::optional<AcceptedConnection> WaitForClient();

    std::optional<uint16_t> WaitUntilListening(std::chrono::milliseconds timeout) const;

private:
    enum class Take { Admitted, NoneWaiting, Failed };

    bool OpenSocket(const ServingOptions& options, std::atomic<bool>& serverRunning);
    // Accepts until a client passes the filter, the idle time passes, or the socket fails.
    Take TakeClient(AcceptedConnection& client);
    // Waits until no worker uses the socket any more and lets none start, so it can be closed.
    void CloseForWorkers();
    void SetListening(bool listening, uint16_t port);

    ServingControls& controls_;
    UserNotifier& notifier_;
    const FilterRuleSet* filter_;
    StartWaiter startWaiter_;
    const std::chrono::milliseconds waiterIdleLifetime_;

    platform::Socket listening_;  // the listener thread opens and closes it
    // Its handle for the workers' accepts and for Stop; kNoSocket before and after.
    std::atomic<platform::SocketHandle> listenSocket_{platform::kNoSocket};
    std::atomic<bool> stopRequested_{false};

    std::mutex useMutex_;
    std::condition_variable unused_;
    std::condition_variable ending_;  // Stop or a failed accept
    int workersWaiting_ = 0;          // workers inside WaitForClient
    bool acceptFailed_ = false;
    bool closing_ = false;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    enum class State { Starting, Listening, Ended } state_ = State::Starting;
    uint16_t port_ = 0;
};

}  // namespace lf
