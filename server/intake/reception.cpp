#include "server/intake/reception.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/event_poll.h"
#include "platform/socket_transport.h"

namespace lf {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Clients taken per wake-up before the requests already waiting get their turn.
constexpr int kAcceptBatch = 16;
// How long the listening socket is left alone once descriptors or memory ran out, as nginx
// does: the clients wait in the backlog, the connections already taken go on.
constexpr std::chrono::milliseconds kOutOfResourcesPause{100};
// How often work that waits for a place in the pool's queue is offered again.
constexpr std::chrono::milliseconds kPlaceRetry{10};

struct Reading {
    std::shared_ptr<ConnectionRecord> record;
    RequestReader reader;
};

struct WaitingSend {
    platform::SocketHandle socket;
    std::function<bool()> resume;
    bool toReceive = false;  // the socket is watched for bytes, not for room
    std::optional<std::chrono::steady_clock::time_point> deadline{};  // of a receive
};

class ReceptionLoop : public SendWaiter, public std::enable_shared_from_this<ReceptionLoop> {
public:
    ReceptionLoop(Listener& listener, const ReceptionHandlers& handlers)
        : listener_(listener), handlers_(handlers), scratch_(new char[kRequestBufferSize]) {}

    void Run() {
        thread_ = std::this_thread::get_id();
        listening_ = listener_.Join([weak = weak_from_this()] {
            if (std::shared_ptr<ReceptionLoop> loop = weak.lock()) {
                loop->wake_.Signal();
            }
        });
        if (!listening_) {
            return;
        }
        if (!poll_.Valid() || !wake_.Valid() || !poll_.WatchWakes(wake_.Handle()) ||
            !poll_.WatchShared(*listening_)) {
            StopListening();
            return;
        }
        std::array<platform::SocketHandle, 64> ready{};
        while (listening_ || outstanding_.load() > 0) {
            int count = poll_.Wait(ready, NextTurnIn());
            if (pausedUntil_ && SteadyClock::now() >= *pausedUntil_) {
                ResumeListening();
            }
            OfferWaitingWork();
            ResumeOverdueReceives();
            ResumeHeldReceives();
            for (int i = 0; i < count; ++i) {
                platform::SocketHandle socket = ready[static_cast<size_t>(i)];
                if (listening_ && socket == *listening_) {
                    TakeClients();
                } else if (socket == wake_.Handle()) {
                    TakeHandedOver();
                    if (listening_ && listener_.Ending()) {
                        StopListening();
                    }
                } else if (!ReadFrom(socket) && !ReceiveFrom(socket)) {
                    SendTo(socket);
                }
            }
        }
    }

    void WaitToSend(platform::SocketHandle socket, std::function<bool()> resume) override {
        HandOver(WaitingSend{socket, std::move(resume), false});
    }

    void WaitToReceive(platform::SocketHandle socket, std::function<bool()> resume) override {
        HandOver(WaitingSend{socket, std::move(resume), true});
    }

    void WaitToReceiveUntil(platform::SocketHandle socket, SteadyClock::time_point deadline,
                            std::function<bool()> resume) override {
        HandOver(WaitingSend{socket, std::move(resume), true, deadline});
    }

    void WaitForPlace(std::function<bool()> offer) override {
        if (waitingForPlace_.empty()) {
            nextOffer_ = SteadyClock::now() + kPlaceRetry;
        }
        waitingForPlace_.push_back(std::move(offer));
    }

    void Ended() override {
        // The last one after listening ended lets the loop finish.
        if (outstanding_.fetch_sub(1) == 1 && !stillListening_.load()) {
            wake_.Signal();
        }
    }

private:
    void HandOver(WaitingSend waiting) {
        if (std::this_thread::get_id() == thread_) {
            StartWaiting(std::move(waiting));
            return;
        }
        {
            std::lock_guard lock(handOverMutex_);
            handedOver_.push_back(std::move(waiting));
        }
        wake_.Signal();
    }

    void StopListening() {
        if (!pausedUntil_) {
            poll_.Forget(*listening_);
        }
        pausedUntil_.reset();
        listening_.reset();
        stillListening_.store(false);
        listener_.Leave();
    }

    // Milliseconds until the loop has something to do besides its sockets: the listening
    // socket is watched again, or waiting work is offered again; -1 when nothing is due.
    int NextTurnIn() const {
        if (!receiveNow_.empty()) {
            return 0;
        }
        int64_t wait = waitingForPlace_.empty() ? -1 : kPlaceRetry.count();
        if (pausedUntil_) {
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*pausedUntil_ - SteadyClock::now());
            int64_t resume = std::max<int64_t>(left.count(), 0);
            wait = wait < 0 ? resume : std::min(wait, resume);
        }
        for (const auto& [socket, deadline] : receiveDeadlines_) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
            int64_t due = std::max<int64_t>(left.count(), 0);
            wait = wait < 0 ? due : std::min(wait, due);
        }
        return static_cast<int>(wait);
    }

    // Receives whose deadline has passed are resumed, and so end, with or without bytes.
    void ResumeOverdueReceives() {
        if (receiveDeadlines_.empty()) {
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        std::vector<platform::SocketHandle> overdue;
        for (const auto& [socket, deadline] : receiveDeadlines_) {
            if (deadline <= now) {
                overdue.push_back(socket);
            }
        }
        for (platform::SocketHandle socket : overdue) {
            receiveDeadlines_.erase(socket);
            auto found = receiving_.find(socket);
            if (found != receiving_.end()) {
                std::function<bool()> resume = std::move(found->second);
                receiving_.erase(found);
                resume();
            }
        }
    }

    // Receives whose transport holds bytes already: resumed as if the socket had reported them.
    void ResumeHeldReceives() {
        std::vector<platform::SocketHandle> now;
        now.swap(receiveNow_);
        for (platform::SocketHandle socket : now) {
            ReceiveFrom(socket);
        }
    }

    // In the order it came; what the pool takes now, or what is dropped, waits no more.
    void OfferWaitingWork() {
        if (waitingForPlace_.empty() || SteadyClock::now() < nextOffer_) {
            return;
        }
        nextOffer_ = SteadyClock::now() + kPlaceRetry;
        std::erase_if(waitingForPlace_, [](const std::function<bool()>& offer) { return offer(); });
    }

    void ResumeListening() {
        pausedUntil_.reset();
        if (!poll_.WatchShared(*listening_)) {
            StopListening();
        }
    }

    void TakeClients() {
        for (int taken = 0; taken < kAcceptBatch && listening_; ++taken) {
            AcceptedConnection client;
            switch (listener_.TakeClient(client)) {
                case Listener::Take::NoneWaiting:
                    return;
                case Listener::Take::OutOfResources:
                    if (handlers_.descriptorsRanOut) {
                        handlers_.descriptorsRanOut();
                    }
                    poll_.Forget(*listening_);
                    pausedUntil_ = SteadyClock::now() + kOutOfResourcesPause;
                    return;
                case Listener::Take::Failed:
                    StopListening();
                    return;
                case Listener::Take::Admitted:
                    break;
            }
            const platform::SocketHandle socket = client.socket.Handle();
            std::shared_ptr<ConnectionRecord> record = handlers_.admit(client);
            if (!record) {
                continue;  // its socket closes with `client`
            }
            outstanding_.fetch_add(1);
            Reading entry{std::move(record), {}};
            // The request is often there already; otherwise wait for it with the others.
            if (entry.reader.ReceiveAvailable(socket, scratch_.get(), handlers_.receivingBodies) ||
                !poll_.WatchOnce(socket) ||
                (platform::WaitsForRoom(socket) && !poll_.WatchWritable(socket))) {
                Answer(entry);
            } else {
                reading_.emplace(socket, std::move(entry));
            }
        }
    }

    // False when the socket is not one whose request is being read.
    bool ReadFrom(platform::SocketHandle socket) {
        auto found = reading_.find(socket);
        if (found == reading_.end()) {
            return false;
        }
        if (!found->second.reader.ReceiveAvailable(socket, scratch_.get(),
                                                   handlers_.receivingBodies) &&
            WatchToRead(socket)) {
            return true;
        }
        // The watch stays disarmed until the response waits for its client or the socket is
        // closed, which ends it.
        Reading entry = std::move(found->second);
        reading_.erase(found);
        Answer(entry);
        return true;
    }

    // A request's next bytes; an encrypted handshake may first need room for its own.
    bool WatchToRead(platform::SocketHandle socket) {
        return platform::WaitsForRoom(socket) ? poll_.WatchWritable(socket) : poll_.Rearm(socket);
    }

    // A body's next bytes; likewise.
    bool WatchToReceive(platform::SocketHandle socket) {
        return platform::WaitsForRoom(socket) ? poll_.WatchWritable(socket)
                                              : poll_.WatchReadable(socket);
    }

    void Answer(Reading& entry) {
        handlers_.answer(std::move(entry.record), entry.reader.Take(), shared_from_this());
    }

    void TakeHandedOver() {
        wake_.Clear();
        std::vector<WaitingSend> handed;
        {
            std::lock_guard lock(handOverMutex_);
            handed.swap(handedOver_);
        }
        for (WaitingSend& waiting : handed) {
            StartWaiting(std::move(waiting));
        }
    }

    void StartWaiting(WaitingSend waiting) {
        const platform::SocketHandle socket = waiting.socket;
        // Bytes already decrypted are never reported by the socket: they are taken now.
        if (waiting.toReceive && platform::HoldsInput(socket)) {
            receiving_.emplace(socket, std::move(waiting.resume));
            if (waiting.deadline) {
                receiveDeadlines_[socket] = *waiting.deadline;
            }
            receiveNow_.push_back(socket);
            return;
        }
        if (waiting.toReceive ? WatchToReceive(socket) : poll_.WatchWritable(socket)) {
            (waiting.toReceive ? receiving_ : sending_).emplace(socket, std::move(waiting.resume));
            if (waiting.deadline) {
                receiveDeadlines_[socket] = *waiting.deadline;
            }
            return;
        }
        // Cannot be watched (no memory): the connection fails now rather than wait for ever.
        platform::ShutdownSocket(socket);
        waiting.resume();
    }

    // False when the socket is not one whose body is being received.
    bool ReceiveFrom(platform::SocketHandle socket) {
        auto found = receiving_.find(socket);
        if (found == receiving_.end()) {
            return false;
        }
        // Taken out first: resume may hand the socket back at once, from this thread.
        std::function<bool()> resume = std::move(found->second);
        receiving_.erase(found);
        if (resume()) {
            receiveDeadlines_.erase(socket);
            return true;
        }
        if (!WatchToReceive(socket)) {
            receiveDeadlines_.erase(socket);
            platform::ShutdownSocket(socket);
            resume();
            return true;
        }
        receiving_.emplace(socket, std::move(resume));
        return true;
    }

    void SendTo(platform::SocketHandle socket) {
        auto found = sending_.find(socket);
        if (found == sending_.end()) {
            return;
        }
        // Over: the socket is closed, and its number may come back with a new client.
        if (found->second()) {
            sending_.erase(found);
        } else if (!poll_.WatchWritable(socket)) {
            platform::ShutdownSocket(socket);
            found->second();
            sending_.erase(found);
        }
    }

    Listener& listener_;
    const ReceptionHandlers& handlers_;
    platform::EventPoll poll_;
    platform::WakeSignal wake_;
    std::thread::id thread_;  // set before any connection exists
    std::optional<platform::SocketHandle> listening_;
    std::optional<SteadyClock::time_point> pausedUntil_;  // the listening socket rests until then
    std::unordered_map<platform::SocketHandle, Reading> reading_;
    std::unordered_map<platform::SocketHandle, std::function<bool()>> sending_;
    std::unordered_map<platform::SocketHandle, std::function<bool()>> receiving_;
    // Of the receives in receiving_ that end by a time: few, each for a few seconds.
    std::unordered_map<platform::SocketHandle, SteadyClock::time_point> receiveDeadlines_;
    std::vector<std::function<bool()>> waitingForPlace_;  // for the pool, oldest first
    std::vector<platform::SocketHandle> receiveNow_;      // in receiving_, with bytes held
    SteadyClock::time_point nextOffer_;
    std::unique_ptr<char[]> scratch_;

    // Connections taken and not yet over, wherever they are (read here, prepared on the pool,
    // waiting here for their client).
    std::atomic<size_t> outstanding_{0};
    std::atomic<bool> stillListening_{true};
    std::mutex handOverMutex_;
    std::vector<WaitingSend> handedOver_;  // from other threads, under handOverMutex_
};

}  // namespace

std::function<void()> PrepareReception(Listener& listener, const ReceptionHandlers& handlers) {
    auto loop = std::make_shared<ReceptionLoop>(listener, handlers);
    return [loop] { loop->Run(); };
}

}  // namespace lf
