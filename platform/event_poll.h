#pragma once
// Waits for many sockets at once: one thread watches every connection that is still sending
// its request or waiting for its client to take more of the response, and the listening
// socket, and sleeps only when none of them has anything.

#include <span>

#include "platform/socket.h"

namespace lf::platform {

// Owned and used by one thread.
class EventPoll {
public:
    EventPoll();
    ~EventPoll();
    EventPoll(const EventPoll&) = delete;
    EventPoll& operator=(const EventPoll&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // Reports the listening socket while clients wait; several pollers may watch it, and a
    // waiting client wakes only one of them.
    bool WatchShared(SocketHandle socket);
    // Reports the socket once when it has bytes, its peer closed or it failed; then not again
    // until Rearm. Closing the socket ends the watch.
    bool WatchOnce(SocketHandle socket);
    bool Rearm(SocketHandle socket);
    // Reports the socket once when it has bytes, its peer closed or it failed; watched before
    // or not.
    bool WatchReadable(SocketHandle socket);
    // Reports the socket once when it can take more bytes, or failed; watched before or not.
    bool WatchWritable(SocketHandle socket);
    // Reports the handle for as long as it is readable (a WakeSignal's).
    bool WatchWakes(int handle);
    void Forget(SocketHandle socket);
    // Waits until at least one watched socket is ready (or timeoutMs passed, -1 for ever) and
    // fills `ready` from the front; returns how many.
    int Wait(std::span<SocketHandle> ready, int timeoutMs = -1);

private:
    int fd_;
};

// Lets other threads wake a thread that waits on its EventPoll.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    // Any thread: makes the handle readable.
    void Signal();
    // The waiting thread: readable no more, until the next Signal.
    void Clear();

private:
    int fd_;
};

}  // namespace lf::platform
