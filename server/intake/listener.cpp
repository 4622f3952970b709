/*
 * Runs the listening socket's life on a thread of its own. Run opens and binds the socket, starts
 * the reception threads and marks listening, then waits until Stop, a failed accept or missing
 * threads end it. Reception threads take part through Join, TakeClient, Ending and Leave, and are
 * counted in users_ under useMutex_. This lets Run shut the socket down, wake each thread and
 * close the socket once none uses it. A second mutex guards the state that SetListening sets and
 * WaitUntilListening waits on.
 */
#include "server/intake/listener.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "filter/filter_rule_set.h"
#include "server/http/server_texts.h"
#include "server/intake/listen_failure_reason.h"

namespace lf {
namespace {

// Clients waiting to be accepted. A burst of new connections would overflow a short queue and
// make clients wait for a SYN retransmission.
constexpr int kListenBacklog = 511;

// Create and Bind have their own texts; every other failure kind gets the listen text.
Notice StartFailureNotice(platform::ListenFailure failure, UiLanguage language) {
    namespace texts = server_texts;
    switch (failure) {
        case platform::ListenFailure::Create:
            return NoticeIn(language, texts::kCreateSocketTitle, texts::kCreateSocket);
        case platform::ListenFailure::Bind:
            return NoticeIn(language, texts::kBindSocketTitle, texts::kBindSocket);
        default:
            return NoticeIn(language, texts::kListenTitle, texts::kListen);
    }
}

// "0.0.0.0:80: Permission denied": the system's own words, for whoever reads standard error.
std::string StartFailureDetail(uint32_t interfaceAddress, uint16_t port, int error) {
    return platform::FormatDottedIPv4(interfaceAddress) + ":" + std::to_string(port) + ": " +
           std::strerror(error);
}

}  // namespace

Listener::Listener(ServingControls& controls, UserNotifier& notifier, const FilterRuleSet* filter,
                   StartReception startReception, platform::AcceptCall accept)
    : controls_(controls),
      notifier_(notifier),
      filter_(filter),
      startReception_(std::move(startReception)),
      accept_(std::move(accept)) {}

void Listener::Run(std::atomic<bool>& serverRunning) {
    std::shared_ptr<const ServingOptions> options = controls_.Current();
    std::optional<uint16_t> port = OpenSocket(*options, serverRunning);
    if (!port) {
        return;
    }
    notifier_.ListeningChanged(true);
    // shared_from_this needs the Listener to be owned by a shared_ptr already. Passing it lets
    // reception threads keep the Listener alive for as long as they hold it.
    const bool started = startReception_(shared_from_this());
    if (started) {
        // Said only now, so whoever waits for it finds the reception threads there.
        SetListening(true, *port);
    }
    {
        std::unique_lock lock(useMutex_);
        // Set under the lock so that Join refuses any late thread, and so that the wait below
        // returns at once when not all threads started.
        threadsMissing_ = !started;
        ending_.wait(lock,
                     [this] { return stopRequested_.load() || acceptFailed_ || threadsMissing_; });
    }
    // The shut-down socket wakes only one of the reception threads waiting on it, so each is
    // woken itself too; outside the lock, since a wake may let go of the last hold on its thread.
    platform::ShutdownSocket(listenSocket_.load());
    std::vector<std::function<void()>> wakes;
    {
        std::lock_guard lock(useMutex_);
        wakes = wakes_;
    }
    for (const std::function<void()>& wake : wakes) {
        wake();
    }
    // Blocks until every reception thread that joined has called Leave. A reception loop leaves
    // when its wake shows that Ending is true.
    CloseForReception();
    {
        // Under the lock that Stop shuts the socket down with, so that it never meets a number
        // the system has handed out again.
        std::lock_guard lock(useMutex_);
        listenSocket_.store(platform::kNoSocket);
        listening_.Close();
    }
    // A start without all its threads, or an ending without Stop, is told to the user; an ending
    // by Stop stays silent.
    if (threadsMissing_) {
        notifier_.Show(
            NoticeIn(options->language, server_texts::kThreadsTitle, server_texts::kThreads));
    } else if (!stopRequested_.load()) {
        notifier_.Show(Notice{"", "Error, WSAGetLastError() after accept()", NoticeIcon::Error});
    }
    notifier_.ListeningChanged(false);
    SetListening(false, 0);
    serverRunning.store(false);
}

// Done under useMutex_ for a reason. If the handle is not stored yet, OpenSocket reads
// stopRequested_ under the same lock and shuts the new socket down itself, so a Stop that comes
// during binding is not lost.
void Listener::Stop() {
    std::lock_guard lock(useMutex_);
    stopRequested_.store(true);
    platform::SocketHandle socket = listenSocket_.load();
    if (socket != platform::kNoSocket) {
        platform::ShutdownSocket(socket);
    }
    ending_.notify_all();
}

// Setting the state to Ended lets a WaitUntilListening caller return nothing at once, instead of
// waiting out its timeout.
void Listener::RunWithoutThread() {
    notifier_.Show(NoticeIn(controls_.Current()->language, server_texts::kThreadsTitle,
                            server_texts::kThreads));
    SetListening(false, 0);
}

// Returns nothing both when the timeout passes while still starting and when listening has ended;
// the port is returned only in the listening state.
std::optional<uint16_t> Listener::WaitUntilListening(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_for(lock, timeout, [this] { return state_ != State::Starting; });
    if (state_ != State::Listening) {
        return std::nullopt;
    }
    return port_;
}

std::optional<uint16_t> Listener::OpenSocket(const ServingOptions& options,
                                             std::atomic<bool>& serverRunning) {
    // Text that is no dotted address gives the "none" address, which cannot be bound.
    uint32_t interfaceAddress = 0;
    if (!options.localInterface.empty()) {
        interfaceAddress = platform::ParseDottedIPv4(options.localInterface).value_or(0xFFFFFFFFu);
    }
    platform::ListeningSocket opened =
        platform::OpenListeningSocket(interfaceAddress, options.port, kListenBacklog);
    // On any failure the system's own words go to StartFailureDetail, and the notice carries a
    // sentence naming the cause. A bind failure also puts the focus on the port field.
    if (opened.failure != platform::ListenFailure::None) {
        serverRunning.store(false);
        notifier_.StartFailureDetail(
            StartFailureDetail(interfaceAddress, options.port, opened.error));
        Notice notice = StartFailureNotice(opened.failure, options.language);
        notice.reason = ListenFailureReason({options.localInterface, options.port, opened.error},
                                            platform::CurrentPortPrivileges(), options.language);
        notifier_.Show(notice);
        if (opened.failure == platform::ListenFailure::Bind) {
            notifier_.FocusPortField();
        }
        SetListening(false, 0);
        return std::nullopt;
    }
    std::lock_guard lock(useMutex_);
    listening_ = std::move(opened.socket);
    listenSocket_.store(listening_.Handle());
    if (stopRequested_.load()) {
        platform::ShutdownSocket(listening_.Handle());
    }
    return opened.port;
}

// A client refused by the filter is closed, and the loop accepts the next waiting one, so one call
// may accept several. Each admitted client carries the options read at its own accept.
Listener::Take Listener::TakeClient(AcceptedConnection& client) {
    for (;;) {
        platform::AcceptedClient accepted;
        switch (platform::AcceptClient(listenSocket_.load(), accepted, accept_)) {
            case platform::AcceptResult::NoneWaiting:
                return Take::NoneWaiting;
            case platform::AcceptResult::OutOfResources:
                return Take::OutOfResources;
            case platform::AcceptResult::Failed:
                return Take::Failed;
            case platform::AcceptResult::Accepted:
                break;
        }
        std::shared_ptr<const ServingOptions> options = controls_.Current();
        if (options->restrictByFiltering && filter_ != nullptr &&
            !filter_->IsClientAllowed(accepted.address)) {
            continue;  // the refused client's socket closes with `accepted`
        }
        client =
            AcceptedConnection{std::move(accepted.socket), accepted.address, std::move(options)};
        return Take::Admitted;
    }
}

// Each successful Join adds one user and one wake and must be matched by one Leave. Once closing
// has begun, or after a failed accept or with threads missing, Join hands out no socket.
std::optional<platform::SocketHandle> Listener::Join(std::function<void()> wake) {
    std::lock_guard lock(useMutex_);
    if (closing_ || acceptFailed_ || threadsMissing_) {
        return std::nullopt;
    }
    ++users_;
    wakes_.push_back(std::move(wake));
    return listenSocket_.load();
}

bool Listener::Ending() {
    std::lock_guard lock(useMutex_);
    return closing_ || acceptFailed_ || threadsMissing_ || stopRequested_.load();
}

// A Leave before closing and without Stop counts as a failed accept: it wakes Run, which then ends
// listening for every thread. The last user to leave after closing wakes CloseForReception.
void Listener::Leave() {
    std::lock_guard lock(useMutex_);
    if (!closing_ && !stopRequested_.load()) {
        acceptFailed_ = true;
        ending_.notify_all();
    }
    if (--users_ == 0 && closing_) {
        unused_.notify_all();
    }
}

void Listener::CloseForReception() {
    std::unique_lock lock(useMutex_);
    // closing_ is set first, so that no thread can Join while the wait for users_ to reach zero
    // goes on.
    closing_ = true;
    unused_.wait(lock, [this] { return users_ == 0; });
}

void Listener::SetListening(bool listening, uint16_t port) {
    {
        std::lock_guard lock(stateMutex_);
        state_ = listening ? State::Listening : State::Ended;
        port_ = port;
    }
    // Notified after the lock is released, so that woken waiters do not block on it at once.
    stateChanged_.notify_all();
}

}  // namespace lf
