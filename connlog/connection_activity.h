#pragma once
// What a running connection shares with its helpers: progress, the finished flag and its own
// termination request. The worker writes, the helper ticker polls.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/socket.h"
#include "platform/ui_language.h"

namespace lf {

enum class TerminationKind : uint8_t { None = 0, Terminated = 1, TimedOut = 2 };

struct ConnectionActivity {
    ConnectionActivity(uint32_t number, uint32_t started, platform::Socket clientSocket,
                       uint32_t client = 0)
        : connectionNumber(number),
          startTicks(started),
          clientAddress(client),
          socket(clientSocket.Handle()),
          lastProgressTicks(started),
          socket_(std::move(clientSocket)) {}

    const uint32_t connectionNumber;
    const uint32_t startTicks;     // platform::ProcessMillis() just after the row was inserted
    const uint32_t clientAddress;  // host byte order
    const platform::SocketHandle socket;  // owned here; valid until CloseSocket

    std::atomic<bool> waitingForRequest{true};  // the watchdog guards only the reading
    // The row is finished; whoever sets it first finishes the row, and only that one.
    std::atomic<bool> finished{false};
    // Away on the pool, where preparing the response may take long: a termination finishes the
    // row at once, and the job, when it comes back, only lets go of the connection.
    std::atomic<bool> away{false};
    // Kept per connection so that two requests at the same moment are both carried out.
    std::atomic<TerminationKind> termination{TerminationKind::None};

    std::atomic<bool> sendingFile{false};
    std::atomic<uint32_t> percent{0};
    std::atomic<uint64_t> bytesSent{0};
    // platform::ProcessMillis() when the client last took bytes of its response (at first the
    // start): a connection that makes no progress may give way when descriptors run short.
    std::atomic<uint32_t> lastProgressTicks;

    // Wakes the worker blocked on the socket; does nothing once the worker has closed it, so
    // that a number the system has handed out again is never touched.
    void ShutDownSocket() {
        std::lock_guard lock(socketMutex_);
        if (!socketClosed_) {
            platform::ShutdownSocket(socket);
        }
    }
    // The worker's one close of the socket.
    void CloseSocket() {
        std::lock_guard lock(socketMutex_);
        if (!socketClosed_) {
            socketClosed_ = true;
            socket_.Close();
        }
    }

private:
    std::mutex socketMutex_;
    bool socketClosed_ = false;
    platform::Socket socket_;
};

}  // namespace lf
