#pragma once
// The listener: owns the listening socket while serving. Reception threads wait on it
// themselves, each together with the connections still sending their requests, so the kernel
// hands a client straight to one of them; the listener thread opens the socket, starts the
// reception threads and closes the socket when listening ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/socket.h"
#include "server/common/serving_controls.h"
#include "server/common/user_notifier.h"

namespace lf {

class FilterRuleSet;

struct AcceptedConnection {
    platform::Socket socket;
    uint32_t clientAddress;                         // host byte order
    std::shared_ptr<const ServingOptions> options;  // as they stood when the client came
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Starts the threads that take clients (and those the server needs besides); false when not
    // all of them could be had.
    using StartReception = std::function<bool(const std::shared_ptr<Listener>&)>;

    // startReception runs on the listener thread once listening. Owned by a shared_ptr, so
    // reception threads can keep it.
    Listener(ServingControls& controls, UserNotifier& notifier, const FilterRuleSet* filter,
             StartReception startReception, platform::AcceptCall accept);

    // The listener thread's body: binds, then serves until Stop or an accept failure. Clears
    // serverRunning when it ends (before a start-up failure is shown).
    void Run(std::atomic<bool>& serverRunning);
    // Any thread: makes the accepts fail so that Run ends.
    void Stop();
    // The thread that calls Run: its thread could not be started. Says so to the user and to
    // whoever waits for listening.
    void RunWithoutThread();

    // Reception threads: the listening socket (it does not block), while it may still be used;
    // nothing once listening has ended. Each socket answered is given back with Leave. wake is
    // called, from the listener thread, when listening ends: the shut-down socket wakes only
    // one of the threads that wait on it.
    std::optional<platform::SocketHandle> Join(std::function<void()> wake);
    // Reception threads: whether listening is ending, so the socket is to be given back.
    bool Ending();
    enum class Take { Admitted, NoneWaiting, OutOfResources, Failed };
    // Reception threads: accepts waiting clients until one passes the filter. OutOfResources:
    // descriptors or memory ran out; the clients wait in the backlog.
    Take TakeClient(AcceptedConnection& client);
    // Reception threads: done with the socket, because an accept failed or listening ended.
    void Leave();

    std::optional<uint16_t> WaitUntilListening(std::chrono::milliseconds timeout) const;

private:
    // The port bound; nothing when the socket could not be opened (the user has been told).
    std::optional<uint16_t> OpenSocket(const ServingOptions& options,
                                       std::atomic<bool>& serverRunning);
    // Waits until no reception thread uses the socket any more and lets none join, so it can
    // be closed.
    void CloseForReception();
    void SetListening(bool listening, uint16_t port);

    ServingControls& controls_;
    UserNotifier& notifier_;
    const FilterRuleSet* filter_;
    StartReception startReception_;
    const platform::AcceptCall accept_;  // empty: accept4

    platform::Socket listening_;  // the listener thread opens and closes it
    // Its handle for the reception threads and for Stop; kNoSocket before and after. Stored,
    // and shut down by Stop, under useMutex_.
    std::atomic<platform::SocketHandle> listenSocket_{platform::kNoSocket};
    std::atomic<bool> stopRequested_{false};

    std::mutex useMutex_;
    std::condition_variable unused_;
    std::condition_variable ending_;            // Stop or a failed accept
    int users_ = 0;                             // reception threads between Join and Leave
    std::vector<std::function<void()>> wakes_;  // one per reception thread that joined
    bool acceptFailed_ = false;
    bool threadsMissing_ = false;
    bool closing_ = false;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    enum class State { Starting, Listening, Ended } state_ = State::Starting;
    uint16_t port_ = 0;
};

}  // namespace lf
