#pragma once
// A reception thread: takes clients from the listening socket, reads their requests and feeds
// responses to clients slower than them, all at once, sleeping only when none has anything to
// give or take. Several run side by side; the kernel wakes one of them per new client.

#include <cstdint>
#include <functional>
#include <memory>

#include "connlog/connection_record.h"
#include "server/connection/send_waiter.h"
#include "server/http/request.h"
#include "server/intake/listener.h"

namespace lf {

struct ReceptionHandlers {
    // Registers an admitted client at once (its number, its row, its helpers); the record
    // takes over the client's socket. Nothing: the client may not come in now, and its socket
    // closes with it.
    std::function<std::shared_ptr<ConnectionRecord>(AcceptedConnection&)> admit;
    // Answers a connection whose reading is over; must not wait. The waiter is the reception
    // thread's: where the response waits for a slow client, and told when the connection ends.
    std::function<void(std::shared_ptr<ConnectionRecord>, ReceivedRequest,
                       std::shared_ptr<SendWaiter>)>
        answer;
    // Whether bodies are received now (a receive folder is set): a PUT or POST whose head holds
    // a 0 byte is then answered at once. Must not wait; may be empty (never).
    std::function<bool()> receivingBodies;
    // Descriptors ran out while clients wait: a connection that holds one for nothing may give
    // way. Must not wait; may be empty.
    std::function<void()> descriptorsRanOut;
};

// Makes a reception thread's loop, its event poll included, on the calling thread, so that all
// it holds exists before the listener says it is listening. The job returned runs the loop until
// listening has ended and every connection it took is over.
std::function<void()> PrepareReception(Listener& listener, const ReceptionHandlers& handlers);

}  // namespace lf
