#pragma once
// The listener: owns the listening socket while serving and admits clients.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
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

class Listener {
public:
    // admit runs on the listener thread for every client the filter lets through.
    Listener(ServingControls& controls, UserNotifier& notifier, const FilterRuleSet* filter,
             std::function<void(AcceptedConnection)> admit);

    // The listener thread's body: binds, then accepts until Stop or an accept failure. Clears
    // serverRunning when it ends (before a start-up failure is shown).
    void Run(std::atomic<bool>& serverRunning);
    // Any thread: makes the accept fail so that Run ends.
    void Stop();

    bool Listening() const;
    std::optional<uint16_t> WaitUntilListening(std::chrono::milliseconds timeout) const;

private:
    bool OpenSocket(const ServingOptions& options, std::atomic<bool>& serverRunning);
    void AcceptLoop();
    void SetListening(bool listening, uint16_t port);

    ServingControls& controls_;
    UserNotifier& notifier_;
    const FilterRuleSet* filter_;
    std::function<void(AcceptedConnection)> admit_;

    std::atomic<platform::SocketHandle> listenSocket_{platform::kNoSocket};
    std::atomic<bool> stopRequested_{false};

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    enum class State { Starting, Listening, Ended } state_ = State::Starting;
    uint16_t port_ = 0;
};

}  // namespace lf
