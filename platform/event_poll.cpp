/*
 * Wraps Linux epoll and eventfd for one waiting thread: each socket is registered with its own
 * handle as the event's data, so Wait hands back the handles that became ready. Sockets watched
 * one-shot fall silent after one report until Rearm, WatchReadable or WatchWritable enables them
 * again, while a WakeSignal's eventfd is watched level-triggered and keeps being reported until
 * Clear drains it.
 */
#include "platform/event_poll.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lf::platform {

EventPoll::EventPoll() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

EventPoll::~EventPoll() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

namespace {

// Stores the socket itself in the event, which is what Wait copies out; true only when epoll_ctl
// succeeds, leaving errno set otherwise.
bool Control(int poll, int operation, SocketHandle socket, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    return ::epoll_ctl(poll, operation, socket, &event) == 0;
}

constexpr uint32_t kOnce = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;

}  // namespace

bool EventPoll::WatchShared(SocketHandle socket) {
    return Control(fd_, EPOLL_CTL_ADD, socket, EPOLLIN | EPOLLEXCLUSIVE);
}

bool EventPoll::WatchOnce(SocketHandle socket) {
    return Control(fd_, EPOLL_CTL_ADD, socket, kOnce);
}

bool EventPoll::Rearm(SocketHandle socket) {
    return Control(fd_, EPOLL_CTL_MOD, socket, kOnce);
}

bool EventPoll::WatchReadable(SocketHandle socket) {
    // Modifying fails with ENOENT for a socket not yet in the set, and only then is it added, so
    // one call serves both cases; errno is read straight after the failed modify.
    return Control(fd_, EPOLL_CTL_MOD, socket, kOnce) ||
           (errno == ENOENT && Control(fd_, EPOLL_CTL_ADD, socket, kOnce));
}

bool EventPoll::WatchWritable(SocketHandle socket) {
    constexpr uint32_t kWritable = EPOLLOUT | EPOLLONESHOT;
    return Control(fd_, EPOLL_CTL_MOD, socket, kWritable) ||
           (errno == ENOENT && Control(fd_, EPOLL_CTL_ADD, socket, kWritable));
}

bool EventPoll::WatchWakes(int handle) {
    return Control(fd_, EPOLL_CTL_ADD, handle, EPOLLIN);
}

void EventPoll::Forget(SocketHandle socket) {
    ::epoll_ctl(fd_, EPOLL_CTL_DEL, socket, nullptr);
}

int EventPoll::Wait(std::span<SocketHandle> ready, int timeoutMs) {
    epoll_event events[64];
    const int capacity = static_cast<int>(std::min<size_t>(ready.size(), 64));
    int count;
    do {
        // An interrupted wait starts again; any other failure leaves count negative and the call
        // reports 0 ready.
        count = ::epoll_wait(fd_, events, capacity, timeoutMs);
    } while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) {
        ready[static_cast<size_t>(i)] = events[i].data.fd;
    }
    return count < 0 ? 0 : count;
}

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::Signal() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(fd_, &one, sizeof one);
}

// Reading an eventfd returns its count and resets it to 0; being non-blocking, it returns at once
// when nothing was signalled.
void WakeSignal::Clear() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t read = ::read(fd_, &count, sizeof count);
}

}  // namespace lf::platform
