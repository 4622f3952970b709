/*
 * Runs one thread's loop that accepts clients from a shared listener and collects each client's
 * request before handing it on. PrepareReception builds a ReceptionLoop and returns a function
 * that runs it. Run joins the listener, then takes up to kAcceptBatch clients per wake-up and
 * finishes reads on sockets already being watched. Each client gets an activity from
 * handlers.admit; a request that cannot be read at once is parked in reading_, keyed by socket,
 * until the poll reports it ready. handlers.answer then receives the activity, the client address
 * and the received bytes.
 */
#include "server/reception.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "platform/event_poll.h"

namespace lf {
namespace {

// Clients taken per wake-up before the requests already waiting get their turn.
constexpr int kAcceptBatch = 16;

// A client whose request is still arriving: the activity admit returned, its address, and the
// reader holding the bytes received so far.
struct Reading {
    std::shared_ptr<ConnectionActivity> activity;
    uint32_t clientAddress = 0;
    RequestReader reader;
};

class ReceptionLoop {
public:
    // scratch_ has kRequestBufferSize bytes, the buffer every ReceiveAvailable call reads into.
    // One buffer serves all connections because reads run one at a time on this thread.
    ReceptionLoop(Listener& listener, const ReceptionHandlers& handlers)
        : listener_(listener), handlers_(handlers), scratch_(new char[kRequestBufferSize]) {}

    void Run() {
        listening_ = listener_.Join();
        if (!listening_) {
            return;
        }
        // Without a working poll on the listening socket no client could ever be seen, so the
        // listener is left at once.
        if (!poll_.Valid() || !poll_.WatchShared(*listening_)) {
            StopListening();
            return;
        }
        std::array<platform::SocketHandle, 64> ready{};
        // The loop goes on after listening stops, so requests already being read are still
        // answered; it ends only when both are gone.
        while (listening_ || !reading_.empty()) {
            int count = poll_.Wait(ready);
            for (int i = 0; i < count; ++i) {
                if (listening_ && ready[static_cast<size_t>(i)] == *listening_) {
                    TakeClients();
                } else {
                    ReadFrom(ready[static_cast<size_t>(i)]);
                }
            }
        }
    }

private:
    void StopListening() {
        poll_.Forget(*listening_);
        listening_.reset();
        listener_.Leave();
    }

    void TakeClients() {
        for (int taken = 0; taken < kAcceptBatch; ++taken) {
            AcceptedConnection client;
            Listener::Take take = listener_.TakeClient(client);
            if (take == Listener::Take::NoneWaiting) {
                return;
            }
            // A failed take ends listening for good; the loop then runs only until the pending
            // reads finish.
            if (take == Listener::Take::Failed) {
                StopListening();
                return;
            }
            const platform::SocketHandle socket = client.socket.Handle();
            Reading entry{handlers_.admit(client), client.clientAddress, {}};
            // The request is often there already; otherwise wait for it with the others.
            if (entry.reader.ReceiveAvailable(socket, scratch_.get()) || !poll_.WatchOnce(socket)) {
                // Also reached when the socket cannot be watched: the request is answered with
                // whatever was read.
                Answer(entry);
            } else {
                reading_.emplace(socket, std::move(entry));
            }
        }
    }

    void ReadFrom(platform::SocketHandle socket) {
        auto found = reading_.find(socket);
        if (found == reading_.end()) {
            return;
        }
        // An unfinished read waits for the next report only if rearming succeeds; otherwise the
        // entry is answered with the bytes it has.
        if (!found->second.reader.ReceiveAvailable(socket, scratch_.get()) && poll_.Rearm(socket)) {
            return;
        }
        // The watch stays disarmed until the socket is closed, which ends it.
        Reading entry = std::move(found->second);
        reading_.erase(found);
        Answer(entry);
    }

    // Moves the activity and the received bytes out, so the entry must not be used again.
    void Answer(Reading& entry) {
        handlers_.answer(std::move(entry.activity), entry.clientAddress, entry.reader.Take());
    }

    Listener& listener_;
    const ReceptionHandlers& handlers_;
    platform::EventPoll poll_;
    std::optional<platform::SocketHandle> listening_;
    std::unordered_map<platform::SocketHandle, Reading> reading_;
    std::unique_ptr<char[]> scratch_;
};

}  // namespace

// The returned function shares ownership of the loop, which lives as long as any copy of it;
// calling it runs the loop on the calling thread until the loop ends.
std::function<void()> PrepareReception(Listener& listener, const ReceptionHandlers& handlers) {
    auto loop = std::make_shared<ReceptionLoop>(listener, handlers);
    return [loop] { loop->Run(); };
}

}  // namespace lf
