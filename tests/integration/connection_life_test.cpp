// What a user sees of a connection while it runs, whatever the threads behind it: the row at
// accept time, live progress of a slow download, Terminate within about a tick, and the request
// time limit counted from the row's insertion.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"

namespace lf::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The ticker's period is 110 ms; a loaded CI machine (sanitizers, other builds) stretches it,
// and a fault shows as no progress at all.
constexpr milliseconds kTickWithSlack{3000};

// Loopback's 64 KiB segments give the server a send buffer of megabytes at once, which a slow
// reader drains in bursts seconds apart. A segment size and receive buffer as over a real
// network keep the sender's queue small, so progress can be seen every tick.
int ConnectLikeARemoteClient(uint16_t port) {
    return ConnectLoopback(port, [](int fd) {
        int segment = 1460, receiveBuffer = 64 * 1024;
        ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    });
}

class ConnectionLifeTest : public ServerFixture {
protected:
    // Polls until the row exists; returns how long that took.
    milliseconds WaitForRow(uint32_t number) {
        auto start = Clock::now();
        while (!list.Cell(number, kColumnStatus) &&
               Clock::now() - start < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    }

    // Sends a GET for the file and keeps reading it on a thread of its own, slowly (at most
    // 13 MB/s) or as fast as it comes, until told to stop or the server closes.
    void StartDownload(const std::string& name, bool slowly = true) {
        client = slowly ? ConnectLikeARemoteClient(port) : ConnectLoopback(port);
        ASSERT_GE(client, 0);
        std::string request = "GET /" + name + " HTTP/1.1\r\n\r\n";
        ::send(client, request.data(), request.size(), 0);
        reader = std::thread([this, slowly] {
            std::vector<char> buffer(slowly ? 65536 : 1 << 20);
            while (!stopReading.load()) {
                ssize_t count = ::recv(client, buffer.data(), buffer.size(), 0);
                if (count <= 0) {
                    break;
                }
                if (slowly) {
                    std::this_thread::sleep_for(milliseconds(5));
                }
            }
        });
    }
    void StartSlowDownload(const std::string& name) { StartDownload(name, true); }

    void WaitForTransferred(uint32_t number) {
        auto start = Clock::now();
        while (list.Cell(number, kColumnTransferred).value_or("").empty() &&
               Clock::now() - start < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

    // Asks to end the connection; it must be over, its row "Terminated", within about a tick.
    FinishedConnection ExpectTerminatedWithinATick(uint32_t number) {
        auto asked = Clock::now();
        server->RequestTermination(number);
        auto done = WaitForFinished(1);
        auto took = Clock::now() - asked;
        EXPECT_EQ(done.size(), 1u);
        if (done.empty()) {
            return {};
        }
        EXPECT_EQ(StatusText(done[0].end), "Terminated");
        EXPECT_EQ(list.Cell(number, kColumnStatus), "Terminated");
        EXPECT_LT(took, kTickWithSlack);
        return done[0];
    }

    void TearDown() override {
        stopReading.store(true);
        if (client >= 0) {
            ::shutdown(client, SHUT_RDWR);
        }
        if (reader.joinable()) {
            reader.join();
        }
        if (client >= 0) {
            ::close(client);
        }
        ServerFixture::TearDown();
    }

    int client = -1;
    std::atomic<bool> stopReading{false};
    std::thread reader;
};

TEST_F(ConnectionLifeTest, SilentClientsAreRowsAtOnceInAcceptOrder) {
    StartServing(DefaultOptions());
    std::vector<int> clients;
    for (uint32_t number = 1; number <= 4; ++number) {
        clients.push_back(ConnectLoopback(port));
        // Nothing is sent: the row must still come at accept time.
        EXPECT_LT(WaitForRow(number), kTickWithSlack) << "connection " << number;
    }
    std::vector<ConnectionRow> rows = list.Rows();
    ASSERT_EQ(rows.size(), 4u);
    for (uint32_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].connectionNumber, index + 1);
        EXPECT_EQ(rows[index].cells[kColumnStatus], "Connected");
    }
    // Each client's request lands in the row with its own number.
    for (size_t index = clients.size(); index-- > 0;) {
        std::string request = "GET /" + std::to_string(index + 1) + " HTTP/1.1\r\n\r\n";
        ::send(clients[index], request.data(), request.size(), 0);
        ReadUntilClosed(clients[index], 5000);
        ::close(clients[index]);
    }
    auto done = WaitForFinished(4);
    ASSERT_EQ(done.size(), 4u);
    for (const auto& connection : done) {
        EXPECT_EQ(connection.fileRequested, "/" + std::to_string(connection.connectionNumber));
    }
}

TEST_F(ConnectionLifeTest, TimeLimitCountsFromTheRowAndEndsAConnectionThatSendsNothing) {
    const milliseconds limit{600};
    StartServing(DefaultOptions(), limit);
    int fd = ConnectLoopback(port);
    WaitForRow(1);
    auto rowSeen = Clock::now();
    // Elapsed is live while the client says nothing.
    std::string elapsed;
    while (Clock::now() - rowSeen < milliseconds(400) && elapsed.empty()) {
        elapsed = list.Cell(1, kColumnElapsed).value_or("");
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_FALSE(elapsed.empty());
    auto done = WaitForFinished(1);
    auto took = Clock::now() - rowSeen;
    ::close(fd);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(StatusText(done[0].end), "Timed out");
    EXPECT_EQ(done[0].responseCode, "None");
    // Not before the limit, and soon after it (a tick, stretched by sanitizers and load).
    EXPECT_GE(took, limit - milliseconds(50));
    EXPECT_LT(took, limit + 3 * kTickWithSlack);
}

TEST_F(ConnectionLifeTest, SlowDownloadAdvancesEveryTick) {
    folder.WriteFile("big.bin", std::string(64 * 1024 * 1024, 'p'));
    StartServing(DefaultOptions());
    StartSlowDownload("big.bin");

    // Watches the Transferred and Status cells until they have moved often enough (a busy
    // machine stretches the ticks), keeping the longest time that Transferred stood still.
    std::string lastBytes, lastPercent;
    auto bytesChanged = Clock::now();
    milliseconds longestPause{0};
    int byteChanges = 0, percentChanges = 0;
    auto start = Clock::now();
    while ((byteChanges < 6 || percentChanges < 3) && Clock::now() - start < milliseconds(20000)) {
        auto now = Clock::now();
        std::string bytes = list.Cell(1, kColumnTransferred).value_or("");
        std::string status = list.Cell(1, kColumnStatus).value_or("");
        if (!bytes.empty() && bytes != lastBytes) {
            ++byteChanges;
            lastBytes = bytes;
            bytesChanged = now;
        }
        if (byteChanges > 0) {
            longestPause = std::max(longestPause,
                                    std::chrono::duration_cast<milliseconds>(now - bytesChanged));
        }
        if (status.ends_with('%') && status != lastPercent) {
            ++percentChanges;
            lastPercent = status;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    // Every tick moves the bytes, and the percentage rises with them.
    EXPECT_GE(byteChanges, 6);
    EXPECT_LT(longestPause, kTickWithSlack);
    EXPECT_GE(percentChanges, 3);
    EXPECT_EQ(list.Cell(1, kColumnResponseCode), "200 OK");
}

TEST_F(ConnectionLifeTest, TerminateEndsASlowDownloadWithinAboutATick) {
    folder.WriteFile("big.bin", std::string(64 * 1024 * 1024, 't'));
    StartServing(DefaultOptions());
    StartSlowDownload("big.bin");
    WaitForTransferred(1);
    FinishedConnection ended = ExpectTerminatedWithinATick(1);
    EXPECT_EQ(ended.responseCode, "200 OK");
    EXPECT_NE(FormatByteSize(ended.transferred), FormatByteSize(64 * 1024 * 1024));
}

// A folder's archive is a download like a file's: its row shows a percentage and Terminate ends it.
TEST_F(ConnectionLifeTest, TerminateEndsASlowArchiveDownload) {
    folder.WriteFile("album/big.bin", std::string(64 * 1024 * 1024, 'z'));
    ServingOptions options = DefaultOptions();
    options.folderArchives = true;
    StartServing(options);
    StartSlowDownload("album/?zip");
    WaitForTransferred(1);
    auto start = Clock::now();
    while (!list.Cell(1, kColumnStatus).value_or("").ends_with("%") &&
           Clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_TRUE(list.Cell(1, kColumnStatus).value_or("").ends_with("%"));
    FinishedConnection ended = ExpectTerminatedWithinATick(1);
    EXPECT_EQ(ended.responseCode, "200 OK");
    EXPECT_EQ(ended.fileRequested, "/album/?zip");
    EXPECT_NE(FormatByteSize(ended.transferred), FormatByteSize(64 * 1024 * 1024));
}

TEST_F(ConnectionLifeTest, TerminateEndsAConnectionStillSendingItsRequest) {
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    const std::string_view partial = "GET /big.bin HTTP/1.1\r\n";
    ::send(fd, partial.data(), partial.size(), 0);
    WaitForRow(1);
    std::this_thread::sleep_for(milliseconds(50));
    ExpectTerminatedWithinATick(1);
    EXPECT_EQ(ReadUntilClosed(fd, 1000), "");
    ::close(fd);
}

// A client that takes a large file as fast as it comes: the sending never has to wait for it.
TEST_F(ConnectionLifeTest, TerminateEndsAFastDownload) {
    const uint64_t size = uint64_t{4} << 30;  // sparse: nothing on the disk
    std::filesystem::resize_file(folder.WriteFile("huge.bin", ""), size);
    StartServing(DefaultOptions());
    StartDownload("huge.bin", false);
    WaitForTransferred(1);
    FinishedConnection ended = ExpectTerminatedWithinATick(1);
    EXPECT_EQ(ended.responseCode, "200 OK");
    EXPECT_NE(FormatByteSize(ended.transferred), FormatByteSize(size));
}

TEST_F(ConnectionLifeTest, TerminateEndsADownloadWaitingForAReaderThatStopped) {
    folder.WriteFile("big.bin", std::string(64 * 1024 * 1024, 'w'));
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    const std::string_view request = "GET /big.bin HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    WaitForTransferred(1);
    // Long enough for the socket to fill: the response now waits for a reader that never reads.
    std::this_thread::sleep_for(milliseconds(300));
    FinishedConnection ended = ExpectTerminatedWithinATick(1);
    EXPECT_EQ(ended.responseCode, "200 OK");
    ::close(fd);
}

// A listing that takes long (here: its memory is held back until the test lets it go): the
// row ends at once all the same, and the listing, when done, sends nothing and ends nothing again.
TEST_F(ConnectionLifeTest, TerminateEndsAConnectionAwayOnThePool) {
    std::mutex mutex;
    std::condition_variable changed;
    bool building = false, released = false;
    listingRowMemory = [&](void* block, size_t bytes) {
        std::unique_lock lock(mutex);
        building = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return std::realloc(block, bytes);
    };
    folder.WriteFile("a.txt", "a");
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    const std::string_view request = "GET / HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return building; }));
    }
    ExpectTerminatedWithinATick(1);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    EXPECT_EQ(ReadUntilClosed(fd, 5000), "");
    ::close(fd);
    server.reset();
    std::lock_guard lock(finishedMutex);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(list.Cell(1, kColumnStatus), "Terminated");
}

}  // namespace
}  // namespace lf::test
