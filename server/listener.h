#pragma once
// The listener: owns the listening socket while serving and admits clients. Its own thread
// waits for clients; a worker that has finished a connection takes the next waiting client
// itself, which spares a thread hand-over per connection under load.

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
    platform::SocketHandle socket;
    uint32_t clientAddress;                         // host byte order
    std::shared_ptr<const ServingOptions> options;  // as they stood when the client came
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    using Admit = std::function<void(const std::shared_ptr<Listener>&, AcceptedConnection)>;

    // admit runs on the listener thread for every client it takes that the filter lets through.
    // Owned by a shared_ptr, so that workers can keep taking clients from it.
    Listener(ServingControls& controls, UserNotifier& notifier, const FilterRuleSet* filter,
             Admit admit);

    // The listener thread's body: binds, then accepts until Stop or an accept failure. Clears
    // serverRunning when it ends (before a start-up failure is shown).
    void Run(std::atomic<bool>& serverRunning);
    // Any thread: makes the accept fail so that Run ends.
    void Stop();

    // Worker threads, between connections: the next client that waits and that the filter
    // lets through, without waiting for one; nothing when none waits or listening has ended.
    std::optional<AcceptedConnection> TakeWaitingClient();

    bool Listening() const;
    std::optional<uint16_t> WaitUntilListening(std::chrono::milliseconds timeout) const;

private:
    enum class Take { Admitted, NoneWaiting, Failed };

    bool OpenSocket(const ServingOptions& options, std::atomic<bool>& serverRunning);
    void AcceptLoop();
    // Accepts until a client passes the filter, none waits, or the socket fails.
    Take TakeClient(AcceptedConnection& client);
    // Waits until no worker uses the socket any more and lets none start, so it can be closed.
    void CloseForWorkers();
    void SetListening(bool listening, uint16_t port);

    ServingControls& controls_;
    UserNotifier& notifier_;
    const FilterRuleSet* filter_;
    Admit admit_;

    std::atomic<platform::SocketHandle> listenSocket_{platform::kNoSocket};
    std::atomic<bool> stopRequested_{false};

    std::mutex useMutex_;
    std::condition_variable unused_;
    int workersTaking_ = 0;  // workers inside TakeWaitingClient
    bool closing_ = false;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    enum class State { Starting, Listening, Ended } state_ = State::Starting;
    uint16_t port_ = 0;
};

}  // namespace lf
