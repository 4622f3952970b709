#pragma once
// Lets worker threads wait in accept on a listening socket themselves: the kernel wakes one
// waiter per client, so a client costs no hand-over between threads.

#include <chrono>

#include "platform/socket.h"

namespace lf::platform {

// Listener thread, before any worker accepts: AcceptClient then waits up to `idle` for a client
// and answers NoneWaiting only when that time passed. False when the socket refuses.
bool MakeAcceptWait(SocketHandle listener, std::chrono::milliseconds idle);

}  // namespace lf::platform
