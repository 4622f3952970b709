// Failing accepts against the real engine: errors a waiting client can cause are passed over,
// running out of descriptors or memory rests the listening socket for a while instead of
// spinning on it, and any other error ends listening while the connections already taken go on.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "platform/process_limits.h"

namespace lf::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kRequestStart = "GET /small.txt HTTP/1.1\r\n";
constexpr std::string_view kRequestEnd = "Host: test\r\n\r\n";
constexpr int kReadTimeoutMs = 5000;

bool ClientWaiting(int listener) {
    pollfd waiting{listener, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

// Stands in for accept4 on the reception threads. Queued errors are given only while a client
// really waits, so each one meets the call it is meant for (until then, no client is taken); an
// ongoing error fails every call, as a process out of descriptors does. Otherwise it accepts for
// real.
class ScriptedAccept {
public:
    platform::AcceptCall Call() {
        return [this](int listener, sockaddr* peer, socklen_t* length, int flags) {
            calls_.fetch_add(1);
            int error = NextError(listener);
            int fd = error != 0 ? -1 : ::accept4(listener, peer, length, flags);
            error = fd >= 0 ? 0 : (error != 0 ? error : errno);
            if (fd >= 0) {
                accepted_.fetch_add(1);
            } else if (error != EAGAIN) {
                failures_.fetch_add(1);
            }
            errno = error;
            return fd;
        };
    }

    void Queue(std::vector<int> errors) {
        std::lock_guard lock(mutex_);
        queued_.assign(errors.begin(), errors.end());
    }
    size_t Queued() {
        std::lock_guard lock(mutex_);
        return queued_.size();
    }
    void FailWith(int error) { ongoing_.store(error); }  // 0: no more

    int Calls() const { return calls_.load(); }
    int Accepted() const { return accepted_.load(); }
    int Failures() const { return failures_.load(); }

private:
    int NextError(int listener) {
        if (int error = ongoing_.load()) {
            return error;
        }
        std::lock_guard lock(mutex_);
        if (queued_.empty()) {
            return 0;
        }
        if (!ClientWaiting(listener)) {
            // A real accept here could take a client that came after the look, and its error
            // would wait for the next one.
            return EAGAIN;
        }
        int error = queued_.front();
        queued_.pop_front();
        return error;
    }

    std::mutex mutex_;
    std::deque<int> queued_;
    std::atomic<int> ongoing_{0};
    std::atomic<int> calls_{0}, accepted_{0}, failures_{0};
};

// Uses up every descriptor this process may open, under a lowered limit so that they stay
// few; gives them back, and the limit, when it goes.
class DescriptorShortage {
public:
    DescriptorShortage() {
        ::getrlimit(RLIMIT_NOFILE, &original_);
        rlimit lowered = original_;
        lowered.rlim_cur = std::min<rlim_t>(original_.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        platform::DescriptorLimitChanged();
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken_.push_back(fd);
        }
    }
    ~DescriptorShortage() { End(); }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;

    void End() {
        for (int fd : taken_) {
            ::close(fd);
        }
        taken_.clear();
        ::setrlimit(RLIMIT_NOFILE, &original_);
        platform::DescriptorLimitChanged();
    }

private:
    rlimit original_{};
    std::vector<int> taken_;
};

template <typename Condition>
bool WaitFor(Condition condition, milliseconds limit = 5s) {
    for (auto deadline = Clock::now() + limit; !condition();) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void Send(int fd, std::string_view bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// Reads the response and closes the client.
std::string Finish(int fd) {
    std::string response = ReadUntilClosed(fd, kReadTimeoutMs);
    ::close(fd);
    return response;
}

bool IsSmallFile(const std::string& response) {
    return response.starts_with("HTTP/1.1 200 OK\r\n") && response.ends_with("\r\n\r\nsmall");
}

// While accepts keep failing, how many are tried in `window`: the reception threads rest the
// listening socket 100 ms at a time, so each tries a few times at most. A free function: out of
// descriptors, UndefinedBehaviorSanitizer cannot check a first call on a fixture's type.
int CallsWhileFailing(ScriptedAccept& accept, milliseconds window) {
    EXPECT_TRUE(WaitFor([&] { return accept.Failures() > 0; }));
    int before = accept.Calls();
    std::this_thread::sleep_for(window);
    int calls = accept.Calls() - before;
    std::printf("[figures] %d accept calls in %lld ms of failing accepts\n", calls,
                static_cast<long long>(window.count()));
    return calls;
}

class AcceptFailureTest : public ServerFixture {
protected:
    AcceptFailureTest() {
        acceptCall = accept.Call();
        folder.WriteFile("small.txt", "small");
    }

    // A client the server has taken, its request not complete yet.
    int TakenClient() {
        int before = accept.Accepted();
        int fd = ConnectLoopback(port);
        Send(fd, kRequestStart);
        EXPECT_TRUE(WaitFor([&] { return accept.Accepted() > before; }));
        return fd;
    }

    size_t AcceptFailureNotices() {
        std::lock_guard lock(notifier.mutex);
        return static_cast<size_t>(std::count_if(
            notifier.notices.begin(), notifier.notices.end(),
            [](const Notice& n) { return n.text == "Error, WSAGetLastError() after accept()"; }));
    }

    ScriptedAccept accept;
};

// At most as many reception threads as this, each trying about once per 100 ms of rest.
constexpr int kMostReceptionThreads = 8;
constexpr milliseconds kFailingWindow{300};
constexpr int kMostCallsInWindow = kMostReceptionThreads * (kFailingWindow / 100ms + 2);

TEST_F(AcceptFailureTest, ErrorsOfAWaitingClientArePassedOver) {
    struct Case {
        const char* what;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {"the client gave up before it was taken", {ECONNABORTED}},
        {"a signal came", {EINTR}},
        {"no client after all", {EAGAIN}},
        {"network errors of the pending connection",
         {EPROTO, ENETDOWN, ENOPROTOOPT, EHOSTDOWN, ENONET, EHOSTUNREACH, EOPNOTSUPP, ENETUNREACH}},
        {"a firewall rule refused that connection", {EPERM}},
        {"the pending connection timed out", {ETIMEDOUT}},
        {"several in a row", {ECONNABORTED, EAGAIN, EINTR, EPROTO}},
    };
    StartServing(DefaultOptions());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        accept.Queue(c.errors);
        EXPECT_TRUE(IsSmallFile(Get("/small.txt")));
        EXPECT_EQ(accept.Queued(), 0u);
    }
    EXPECT_TRUE(server->Running());
    EXPECT_EQ(AcceptFailureNotices(), 0u);
}

TEST_F(AcceptFailureTest, OutOfResourcesRestsTheListenerWhileTakenClientsGoOn) {
    StartServing(DefaultOptions());
    for (int error : {EMFILE, ENFILE, ENOBUFS, ENOMEM}) {
        SCOPED_TRACE(std::strerror(error));
        int taken = TakenClient();
        accept.FailWith(error);
        int waiting = ConnectLoopback(port);
        Send(waiting, std::string(kRequestStart) + std::string(kRequestEnd));

        EXPECT_LE(CallsWhileFailing(accept, kFailingWindow), kMostCallsInWindow);
        Send(taken, kRequestEnd);
        EXPECT_TRUE(IsSmallFile(Finish(taken)));
        EXPECT_TRUE(server->Running());

        accept.FailWith(0);
        auto released = Clock::now();
        EXPECT_TRUE(IsSmallFile(Finish(waiting)));
        EXPECT_LT(Clock::now() - released, 2s);
    }
    EXPECT_EQ(AcceptFailureNotices(), 0u);
}

TEST_F(AcceptFailureTest, RealShortageOfDescriptorsRestsTheListenerUntilSomeAreFree) {
    StartServing(DefaultOptions());
    std::optional<DescriptorShortage> shortage;
    int waiting = ConnectLoopback(port, [&](int) { shortage.emplace(); });
    Send(waiting, std::string(kRequestStart) + std::string(kRequestEnd));

    EXPECT_LE(CallsWhileFailing(accept, kFailingWindow), kMostCallsInWindow);
    EXPECT_EQ(accept.Accepted(), 0);
    shortage.reset();
    EXPECT_TRUE(IsSmallFile(Finish(waiting)));
    EXPECT_TRUE(server->Running());
}

TEST_F(AcceptFailureTest, OtherErrorsEndListeningButNotTheConnectionsTaken) {
    StartServing(DefaultOptions());
    size_t failures = 0;
    // EINVAL is also what the shut-down socket gives when the user stops listening.
    for (int error : {EBADF, EINVAL, ENOTSOCK}) {
        SCOPED_TRACE(std::strerror(error));
        if (!server->Running()) {
            server->Start();
            port = server->WaitUntilListening(5s).value_or(0);
            ASSERT_NE(port, 0);
        }
        int taken = TakenClient();
        accept.Queue({error});
        int trigger = ConnectLoopback(port);

        EXPECT_TRUE(WaitFor([&] { return !server->Running(); }));
        EXPECT_EQ(AcceptFailureNotices(), ++failures);
        // Another reception thread may have taken it just before the socket closed.
        ::close(trigger);
        Send(taken, kRequestEnd);
        EXPECT_TRUE(IsSmallFile(Finish(taken)));
    }
}

}  // namespace
}  // namespace lf::test
