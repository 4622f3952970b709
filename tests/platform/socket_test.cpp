/*
 * Checks that the server's end of a TCP connection can tell a peer that only stopped sending, by
 * shutdown or close, from a connection that was reset. Each case builds a fresh loopback pair and
 * acts on the client end. It then polls PeerStoppedSending on the accepted end and checks
 * ConnectionGone once that answer has settled.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace lf::platform {
namespace {

// A connected loopback pair: the server's end (as accepted) and the client's.
struct LoopbackPair {
    // Binding to port 0 lets the system pick a free port, which getsockname reads back before the
    // connect; a backlog of one is enough for the single client. EXPECT is used because gtest's
    // fatal assertions cannot be used in a constructor.
    LoopbackPair() {
        const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listening, 1), 0);
        EXPECT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
        server = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listening);
    }
    ~LoopbackPair() {
        ::close(server);
        // Cases that close the client set it to -1, so only a client end that is still open is
        // closed here.
        if (client >= 0) {
            ::close(client);
        }
    }
    int server = -1;
    int client = -1;
};

// Loopback delivers at once, but a loaded machine may take a moment.
bool BecomesTrue(const std::function<bool()>& check) {
    // Polls every 5 ms for at most 10 seconds, and returns true at once if the check already
    // holds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!check()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SocketTest, AClosedSendingSideIsSeenApartFromAConnectionThatIsGone) {
    struct Case {
        const char* name;
        std::function<void(LoopbackPair&)> client;
        bool stoppedSending, gone;
    } cases[] = {
        {"open, a request read whole", [](LoopbackPair& pair) { ::send(pair.client, "GET", 3, 0); },
         false, false},
        {"half-closed, still reading", [](LoopbackPair& pair) { ::shutdown(pair.client, SHUT_WR); },
         true, false},
        {"closed (a FIN)",
         [](LoopbackPair& pair) {
             ::close(pair.client);
             // Marks the end as closed so the destructor does not close the same descriptor number
             // a second time.
             pair.client = -1;
         },
         true, false},
        {"reset",
         [](LoopbackPair& pair) {
             // A linger of zero seconds makes close send a reset instead of a FIN.
             linger abort{1, 0};
             ::setsockopt(pair.client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
             ::close(pair.client);
             pair.client = -1;
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        c.client(pair);
        if (c.stoppedSending) {
            EXPECT_TRUE(BecomesTrue([&] { return PeerStoppedSending(pair.server); }));
        } else {
            // The absence of an event cannot be polled for, so the open case waits 50 ms and
            // checks once.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(PeerStoppedSending(pair.server));
        }
        // Checked only after the stop has been seen, so in the reset case the reset has already
        // arrived.
        EXPECT_EQ(ConnectionGone(pair.server), c.gone);
    }
}

}  // namespace
}  // namespace lf::platform
