#pragma once
// Where a response waits for a client slower than itself: the reception thread that took the
// client watches its socket and resumes the sending whenever it can take more. A waiting
// response costs a socket and its state, never a thread. Work for the pool waits there too
// while the pool's queue is full.

#include <chrono>
#include <functional>

#include "platform/socket.h"

namespace lf {

class SendWaiter {
public:
    virtual ~SendWaiter() = default;

    // Any thread: resume runs on the reception thread whenever the socket can take more (or has
    // failed), until it returns true: the response is over and the socket closed. Must not wait.
    virtual void WaitToSend(platform::SocketHandle socket, std::function<bool()> resume) = 0;
    // Any thread: likewise for a body being received: resume runs on the reception thread
    // whenever the socket has bytes (or its peer closed, or it failed), until it returns true
    // (it stops watching: the body is over, or its bytes wait for the disk). Must not wait.
    virtual void WaitToReceive(platform::SocketHandle socket, std::function<bool()> resume) = 0;
    // Any thread: likewise, and resume also runs once the deadline has passed, when it must
    // return true.
    virtual void WaitToReceiveUntil(platform::SocketHandle socket,
                                    std::chrono::steady_clock::time_point deadline,
                                    std::function<bool()> resume) = 0;
    // The reception thread: offer runs again on it every little while until it returns true
    // (the job was taken, or dropped since its client has gone). Must not wait.
    virtual void WaitForPlace(std::function<bool()> offer) = 0;
    // Any thread, once per connection the reception thread took: that connection is over.
    virtual void Ended() = 0;
};

}  // namespace lf
