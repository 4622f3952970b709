/*
 * Makes a listening socket blocking with a receive timeout, so accept sleeps until a client comes
 * or the idle time passes.
 */
#include "platform/accept_wait.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace lf::platform {

bool MakeAcceptWait(SocketHandle listener, std::chrono::milliseconds idle) {
    int flags = ::fcntl(listener, F_GETFL);
    if (flags < 0 || ::fcntl(listener, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    // accept honours the receive timeout.
    timeval timeout{};
    // Split into whole seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    timeout.tv_sec = static_cast<time_t>(idle.count() / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((idle.count() % 1000) * 1000);
    return ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

}  // namespace lf::platform
