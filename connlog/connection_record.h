#pragma once
// One admitted connection's whole life: who the client is, where the connection stands, what
// it has moved and how it ended. The engine owns it; the window's row, the log entry and the
// headless line are renderings of it. Its worker writes it; the helper ticker reads it and
// carries out terminations. A connection finishes exactly once, whoever ends it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/socket.h"
#include "platform/ui_language.h"

namespace lf {

// How long a client may take to send its request.
inline constexpr std::chrono::milliseconds kRequestTimeout{60000};

enum class ConnectionState : uint8_t {
    Reading,        // its request is being read; the request time limit applies
    Preparing,      // away on the pool, where making the response may take long
    Sending,        // its response goes out
    WaitingToSend,  // the client has taken what its socket holds; the reception thread resumes
    Receiving,      // its body is being received; the time limit applies to each silence
    Finished,
};

// What a running connection does that its Status cell names besides the percentage.
enum class RunningActivity : uint8_t { None, Receiving };

// A termination asked of a running connection, carried out by whatever it is doing.
enum class TerminationKind : uint8_t { None = 0, Terminated = 1, TimedOut = 2 };

enum class ConnectionEnd : uint8_t {
    Done,
    Terminated,
    TimedOut,
    // A listing ran out of memory: the row keeps its allocation status and stays unfinished,
    // and no log entry is made.
    ListingAllocationFailed,
};

// The share of a body moved, in whole percent, truncated: 64-bit integers, so that no rounding
// shows 28 where 29 is due.
uint32_t PercentSent(uint64_t sent, uint64_t size);

// The Status column's text of a finished connection ("Done", "Terminated", "Timed out").
std::string_view StatusText(ConnectionEnd end);

// What a finished connection was, in plain values: what the row's last update, the log entry
// and the engine's caller are rendered from.
struct FinishedConnection {
    uint32_t connectionNumber = 0;
    uint32_t clientAddress = 0;  // host byte order
    ConnectionEnd end = ConnectionEnd::Done;
    std::string dateTime;  // as the row showed it from the start
    // The client's texts, cleaned for display; the target only for a request that was read.
    std::string fileRequested, userAgent, referrer;
    std::string responseCode;  // the status line's text as sent; "None" or empty without one
    uint32_t elapsedMillis = 0;
    uint64_t transferred = 0;  // what followed the head: a page, or a file's bytes sent
    // The log's client name, taken once as the connection finished: empty when reverse
    // resolution is off (or nobody asked for it), "_Unknown_" when the address has no name.
    std::string clientName;
};

class ConnectionRecord {
public:
    ConnectionRecord(uint32_t number, uint32_t started, platform::Socket clientSocket,
                     uint32_t client = 0, std::string dateTimeText = {})
        : connectionNumber(number),
          startTicks(started),
          clientAddress(client),
          socket(clientSocket.Handle()),
          dateTime(std::move(dateTimeText)),
          lastProgressTicks(started),
          socket_(std::move(clientSocket)) {}

    const uint32_t connectionNumber;
    const uint32_t startTicks;     // platform::ProcessMillis() just after the row was inserted
    const uint32_t clientAddress;  // host byte order
    const platform::SocketHandle socket;  // owned here; valid until CloseSocket
    const std::string dateTime;           // the row's date text, made as it was admitted

    std::atomic<ConnectionState> state{ConnectionState::Reading};
    // Kept per connection so that two requests at the same moment are both carried out.
    std::atomic<TerminationKind> termination{TerminationKind::None};

    // The body whose progress the row shows (a file sent or received): its bytes moved so far,
    // and its size; a size of 0 shows no percentage.
    std::atomic<uint64_t> transferred{0};
    std::atomic<uint64_t> transferSize{0};
    // platform::ProcessMillis() when the client last took bytes of its response or sent bytes of
    // its body (at first the start): a connection that makes no progress may give way when
    // descriptors run short, and a body that stops coming is cut off.
    std::atomic<uint32_t> lastProgressTicks;
    // A body's bytes wait for the server (its pool, its disk), not for the client: no silence
    // is counted against the client meanwhile.
    std::atomic<bool> bodyWithServer{false};

    // Moves a running connection on; nothing once it has finished.
    void Enter(ConnectionState next);
    bool Finished() const { return state.load() == ConnectionState::Finished; }

    // The worker, once its request is read: the client's texts, cleaned for display.
    void SetRequestTexts(std::string fileRequested, std::string userAgent, std::string referrer);
    // The status line's text, once the response's head is made (or "None").
    void SetResponseCode(std::string_view code);
    // What it does while it runs, named in the Status cell in `language`; None: the usual
    // cells.
    void SetRunningActivity(RunningActivity activity, UiLanguage language);

    // The texts the row shows while the connection runs, and its activity to be named.
    struct RunningTexts {
        std::string fileRequested, userAgent, referrer, responseCode;
        RunningActivity activity = RunningActivity::None;
        UiLanguage language = UiLanguage::English;
    };
    // The texts, when they changed since the last call; for the one helper that shows them.
    std::optional<RunningTexts> TakeChangedTexts();

    // The one finish, whatever ends the connection: its final values for the caller that
    // finished it, nothing when it had finished already. How it ended follows from the
    // termination asked of it; `now` is platform::ProcessMillis().
    std::optional<FinishedConnection> Finish(uint64_t transferredBytes, uint32_t now,
                                             bool allocationFailed = false);

    // Wakes the worker blocked on the socket; does nothing once the worker has closed it, so
    // that a number the system has handed out again is never touched.
    void ShutDownSocket();
    // The worker's one close of the socket.
    void CloseSocket();

private:
    mutable std::mutex mutex_;  // the texts and the socket's closing
    std::string fileRequested_, userAgent_, referrer_, responseCode_;
    RunningActivity activity_ = RunningActivity::None;
    UiLanguage activityLanguage_ = UiLanguage::English;
    std::atomic<bool> textsChanged_{false};
    bool socketClosed_ = false;
    platform::Socket socket_;
};

}  // namespace lf
