// Hostile clients against the real engine on loopback: floods of idle and of short-lived
// connections, clients that read slowly or not at all, and many downloads of one file at once.
// Each test prints the process figures it compares, for the record.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <system_error>
#include <thread>

#include "connlog/connection_list.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "platform/desktop_folders.h"
#include "platform/process_limits.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The floods need minutes and gigabytes under ThreadSanitizer; the tests of how threads meet
// (slow readers, Terminate, thread-creation failure) still run there.
#define SKIP_UNDER_THREAD_SANITIZER()                                 \
    if (kThreadSanitizer) {                                           \
        GTEST_SKIP() << "a flood is too heavy under ThreadSanitizer"; \
    }

struct ProcessFigures {
    int threads = 0;
    int descriptors = 0;
    long rssKb = 0;
};

ProcessFigures MeasureProcess() {
    ProcessFigures figures;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) {
            figures.threads = std::stoi(line.substr(8));
        } else if (line.starts_with("VmRSS:")) {
            figures.rssKb = std::stol(line.substr(6));
        }
    }
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++figures.descriptors;
    }
    return figures;
}

void PrintFigures(const char* when, const ProcessFigures& figures) {
    std::printf("[figures] %-28s threads %5d  descriptors %6d  RSS %7ld KiB\n", when,
                figures.threads, figures.descriptors, figures.rssKb);
}

// Waits until the process is back to its base line of threads and descriptors (idle workers end
// by themselves after a while); returns what it saw last.
ProcessFigures WaitForBaseLine(const ProcessFigures& base, std::chrono::seconds limit) {
    ProcessFigures now = MeasureProcess();
    for (auto deadline = Clock::now() + limit;
         (now.threads > base.threads || now.descriptors > base.descriptors) &&
         Clock::now() < deadline;
         now = MeasureProcess()) {
        std::this_thread::sleep_for(100ms);
    }
    return now;
}

// Both ends of every connection live in this process.
void AllowDescriptors(rlim_t wanted) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
        GTEST_SKIP() << "needs " << wanted << " descriptors, the hard limit is " << limit.rlim_max;
    }
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, wanted);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    platform::DescriptorLimitChanged();
}

void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

class FloodTest : public ServerFixture {
protected:
    // Workers left over from a flood go within a second, so the base line comes back quickly.
    FloodTest() { idleWorkerLifetime = 500ms; }

    // A served file and one exchange, so the base line includes a warmed-up listener.
    ProcessFigures WarmUp() {
        folder.WriteFile("small.txt", "small");
        EXPECT_NE(Get("/small.txt").find("\r\n\r\nsmall"), std::string::npos);
        WaitForFinished(1);
        return WaitForBaseLine(MeasureProcess(), 0s);
    }

    // Clients that ask for `target` and never read, with small receive buffers; as many as
    // could connect.
    std::vector<int> StalledReaders(int count, std::string_view target) {
        const std::string request =
            "GET " + std::string(target) + " HTTP/1.1\r\nHost: test\r\n\r\n";
        std::vector<int> stalled;
        for (int i = 0; i < count; ++i) {
            int fd = ConnectLoopback(port, [](int socket) {
                int small = 4096;
                ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            });
            if (fd < 0) {
                break;
            }
            SendAll(fd, request);
            stalled.push_back(fd);
        }
        return stalled;
    }

    // A normal client's whole exchange, timed. A client left behind a flood waits ten seconds and
    // more; a busy machine under a sanitizer has taken 1.6 s to serve one that was not.
    void ExpectServedSoon() {
        constexpr std::chrono::milliseconds limit = 8s;
        auto started = Clock::now();
        std::string response = Get("/small.txt");
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
        EXPECT_LT(took, limit);
        std::printf("[figures] normal client served in %lld ms\n",
                    static_cast<long long>(took.count()));
    }

    std::vector<FinishedConnection> WaitForFinishedCount(size_t count, std::chrono::seconds limit) {
        std::unique_lock lock(finishedMutex);
        finishedChanged.wait_for(lock, limit, [&] { return finished.size() >= count; });
        return finished;
    }

    std::optional<FinishedConnection> WaitForConnection(uint32_t number,
                                                        std::chrono::seconds limit) {
        std::unique_lock lock(finishedMutex);
        auto isIt = [number](const FinishedConnection& c) { return c.connectionNumber == number; };
        finishedChanged.wait_for(
            lock, limit, [&] { return std::any_of(finished.begin(), finished.end(), isIt); });
        auto found = std::find_if(finished.begin(), finished.end(), isIt);
        return found == finished.end() ? std::nullopt : std::optional(*found);
    }

    void WaitForRows(size_t count) {
        for (auto deadline = Clock::now() + 20s;
             list.RowCount() < count && Clock::now() < deadline;) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_GE(list.RowCount(), count);
    }
};

// A source address per batch of connections, each batch under what one address may hold.
std::function<void(int)> SpreadOverAddresses(int connection) {
    return FromAddress(0x7F000100 + static_cast<uint32_t>(connection % 32));
}

TEST_F(FloodTest, ThousandIdleConnectionsAreCutAtTheLimitWhileOthersAreServed) {
    SKIP_UNDER_THREAD_SANITIZER();
    constexpr int kIdle = 1000;
    AllowDescriptors(4 * kIdle);
    StartServing(DefaultOptions(), 3s);
    ProcessFigures base = WarmUp();
    PrintFigures("base", base);

    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        int fd = ConnectLoopback(port, SpreadOverAddresses(i));
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.push_back(fd);
    }
    WaitForRows(1 + kIdle);
    PrintFigures("with 1000 idle", MeasureProcess());
    ExpectServedSoon();

    auto done = WaitForFinishedCount(2 + kIdle, 30s);
    ASSERT_EQ(done.size(), 2u + kIdle);
    int timedOut = std::count_if(done.begin(), done.end(), [](const FinishedConnection& c) {
        return StatusText(c.end) == "Timed out" && c.responseCode == "None";
    });
    EXPECT_EQ(timedOut, kIdle);
    for (int fd : idle) {
        EXPECT_EQ(ReadUntilClosed(fd, 1000), "");  // cut without a word
        ::close(fd);
    }

    ProcessFigures after = WaitForBaseLine(base, 10s);
    PrintFigures("after the idle ones went", after);
    EXPECT_LE(after.threads, base.threads);
    EXPECT_LE(after.descriptors, base.descriptors);
    if (!kSanitized) {  // sanitizers keep freed memory in quarantine
        EXPECT_LT(after.rssKb, base.rssKb + 64 * 1024);
    }
}

TEST_F(FloodTest, TenThousandConnectionsOpenedAndClosedLeakNothing) {
    SKIP_UNDER_THREAD_SANITIZER();
    constexpr int kConnections = 10000;
    constexpr int kBatch = 1000;
    AllowDescriptors(4 * kBatch);
    StartServing(DefaultOptions());
    ProcessFigures base = WarmUp();
    PrintFigures("base", base);

    // In batches that are all open at once; every other one is reset rather than closed, which
    // also keeps the loopback ports free of lingering closes.
    for (int opened = 0; opened < kConnections; opened += kBatch) {
        std::vector<int> batch;
        for (int i = 0; i < kBatch; ++i) {
            int fd = ConnectLoopback(port, SpreadOverAddresses(i));
            ASSERT_GE(fd, 0) << "connection " << opened + i;
            batch.push_back(fd);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            linger reset{1, 0};
            if (i % 2 == 0) {
                ::setsockopt(batch[i], SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            ::close(batch[i]);
        }
    }
    ExpectServedSoon();
    auto done = WaitForFinishedCount(2 + kConnections, 60s);
    EXPECT_EQ(done.size(), 2u + kConnections);
    PrintFigures("right after the flood", MeasureProcess());

    ProcessFigures after = WaitForBaseLine(base, 10s);
    PrintFigures("after the flood", after);
    EXPECT_LE(after.threads, base.threads);
    EXPECT_LE(after.descriptors, base.descriptors);
    ExpectServedSoon();
}

// A client that pauses mid-request, longer than an idle thread lives, is still served: nothing
// but the request time limit ends a request that is slow to come.
TEST_F(FloodTest, ClientPausingMidRequestIsStillServed) {
    StartServing(DefaultOptions(), 10s);
    WarmUp();
    int fd = ConnectLoopback(port);
    SendAll(fd, "GET /sm");
    std::this_thread::sleep_for(3 * idleWorkerLifetime);
    SendAll(fd, "all.txt HTTP/1.1\r\nHost: test\r\n\r\n");
    std::string response = ReadUntilClosed(fd, 5000);
    ::close(fd);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
    EXPECT_TRUE(response.ends_with("\r\n\r\nsmall"));
}

// A client that reads a large file at a trickle and one that has stopped reading hold their
// workers, not the server: others are served normally, and Terminate ends both at once.
TEST_F(FloodTest, SlowReadersDoNotHoldUpOthersAndTerminateEndsThem) {
    folder.WriteFile("large.bin", std::string(32 * 1024 * 1024, 'L'));
    StartServing(DefaultOptions());
    WarmUp();
    const std::string request = "GET /large.bin HTTP/1.1\r\nHost: test\r\n\r\n";

    int trickle = ConnectLoopback(port);
    int small = 4096;
    ::setsockopt(trickle, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SendAll(trickle, request);
    WaitForRows(2);
    int stopped = ConnectLoopback(port);
    SendAll(stopped, request);
    WaitForRows(3);

    std::atomic<bool> reading{true};
    std::atomic<size_t> trickled{0};
    std::thread reader([&] {
        char buffer[512];
        while (reading) {
            ssize_t count = ::recv(trickle, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count == 0) {
                break;
            }
            trickled += count > 0 ? static_cast<size_t>(count) : 0;
            std::this_thread::sleep_for(20ms);
        }
    });
    for (int i = 0; i < 20; ++i) {
        ExpectServedSoon();
    }
    // The others can be served before the trickling reader's first look.
    for (auto deadline = Clock::now() + 5s; trickled.load() == 0 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(trickled.load(), 0u);

    for (uint32_t number : {2u, 3u}) {
        auto asked = Clock::now();
        server->RequestTermination(number);
        std::optional<FinishedConnection> ended = WaitForConnection(number, 5s);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(StatusText(ended->end), "Terminated");
        EXPECT_LT(took, 3s);  // a tick; busy machines stretch it
        std::printf("[figures] connection %u terminated after %lld ms\n", number,
                    static_cast<long long>(took.count()));
    }
    reading = false;
    reader.join();
    ::close(trickle);
    ::close(stopped);
}

// Readers that never read cost a socket each, never a thread: the thread count stays flat,
// a normal client is served at once, also when no thread can be had, and the server still
// stops and ends within a second.
class StalledReaderTest : public FloodTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StalledReaderTest, ReadersThatNeverReadHoldNoThreadAndStopAllTheSame) {
    const bool threadsFail = GetParam();
    constexpr int kStalled = 40;
    std::atomic<bool> noThreads{false};
    startThread = [&](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        std::thread(std::move(body)).detach();
    };
    folder.WriteFile("large.bin", std::string(64 * 1024 * 1024, 'S'));
    StartServing(DefaultOptions());
    ProcessFigures base = WarmUp();
    PrintFigures("base", base);
    noThreads = threadsFail;

    std::vector<int> stalled = StalledReaders(kStalled, "/large.bin");
    ASSERT_EQ(stalled.size(), size_t{kStalled});
    WaitForRows(1 + kStalled);
    // Every one of them has had its first bytes and filled its socket.
    for (uint32_t number = 2; number <= 1 + kStalled; ++number) {
        for (auto deadline = Clock::now() + 5s;
             list.Cell(number, kColumnTransferred).value_or("").empty() &&
             Clock::now() < deadline;) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ProcessFigures withStalled = MeasureProcess();
    PrintFigures("with 40 stalled readers", withStalled);
    EXPECT_LE(withStalled.threads, base.threads);
    ExpectServedSoon();

    auto asked = Clock::now();
    server->Stop();
    for (auto deadline = asked + 5s; server->Running() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(server->Running());
    server.reset();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    std::printf("[figures] stopped and ended with 40 stalled readers in %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_LT(took, 4s);  // a stop that waits for the readers takes ten seconds and more
    for (int fd : stalled) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, StalledReaderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NoneToBeHad" : "ToBeHad"; });

TEST_F(FloodTest, HundredConcurrentDownloadsOfOneFileAreIdentical) {
    SKIP_UNDER_THREAD_SANITIZER();
    constexpr int kClients = 100;
    constexpr size_t kSize = 20 * 1024 * 1024;
    std::string content(kSize, '\0');
    std::mt19937 random(12);
    std::generate(content.begin(), content.end(), [&] { return static_cast<char>(random()); });
    folder.WriteFile("twenty.bin", content);
    AllowDescriptors(4 * kClients);
    StartServing(DefaultOptions());

    std::atomic<int> identical{0};
    std::vector<std::thread> clients;
    auto started = Clock::now();
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            int fd = ConnectLoopback(port);
            SendAll(fd, "GET /twenty.bin HTTP/1.1\r\nHost: test\r\n\r\n");
            // Compared while it arrives, so the test never holds a hundred copies.
            std::string header;
            size_t matched = 0;
            bool same = true;
            char buffer[65536];
            for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                std::string_view part(buffer, static_cast<size_t>(count));
                if (header.find("\r\n\r\n") == std::string::npos) {
                    header.append(part);
                    size_t end = header.find("\r\n\r\n");
                    if (end == std::string::npos) {
                        continue;
                    }
                    part = std::string_view(header).substr(end + 4);
                }
                same = same && matched + part.size() <= kSize &&
                       std::memcmp(content.data() + matched, part.data(), part.size()) == 0;
                matched += part.size();
            }
            ::close(fd);
            if (same && matched == kSize && header.starts_with("HTTP/1.1 200 OK\r\n")) {
                ++identical;
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    std::printf("[figures] %d x 20 MiB in %lld ms\n", kClients,
                static_cast<long long>(took.count()));
    EXPECT_EQ(identical.load(), kClients);
    auto done = WaitForFinishedCount(kClients, 10s);
    EXPECT_EQ(
        std::count_if(done.begin(), done.end(),
                      [](const FinishedConnection& c) { return StatusText(c.end) == "Done"; }),
        kClients);
}

// One address holds at most its share of connections: those beyond it are closed at once, with
// no row, while another address is served as before.
// A folder asked for while every descriptor is in use cannot be read: that is answered as a
// failure, never with a listing left empty or standing in for the folder's own page.
TEST_F(FloodTest, AFolderUnreadForWantOfDescriptorsIsAnHonestFailure) {
#if defined(__SANITIZE_ADDRESS__)
    // UBSan looks at an object's type through a pipe of its own: with no descriptor left it
    // calls every object broken.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    folder.WriteFile("site/index.html", "<p>home</p>");
    folder.WriteFile("files/a.txt", "a");
    StartServing(DefaultOptions());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const char* target : {"/site/", "/files/"}) {
        SCOPED_TRACE(target);
        const size_t rows = list.RowCount();
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        WaitForRows(rows + 1);  // accepted: the server holds its socket
        // Every descriptor number taken, below a limit near those in use.
        rlimit low = saved;
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 4096);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        platform::DescriptorLimitChanged();
        std::vector<int> taken;
        for (int spare; (spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken.push_back(spare);
        }
        SendAll(fd, std::string("GET ") + target + " HTTP/1.1\r\nHost: test\r\n\r\n");
        const std::string response = ReadUntilClosed(fd, 20000);
        for (int spare : taken) {
            ::close(spare);
        }
        ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        platform::DescriptorLimitChanged();
        EXPECT_TRUE(response.starts_with("HTTP/1.1 500 ")) << response.substr(0, 300);
        // With descriptors back, the same folder answers as always.
        EXPECT_TRUE(Get(target).starts_with("HTTP/1.1 200 OK\r\n"));
    }
}

TEST_F(FloodTest, OneAddressKeepsAtMostItsShareOpen) {
    constexpr int kConnections = 200;
    constexpr size_t kShare = 128;
    AllowDescriptors(4 * kConnections);
    StartServing(DefaultOptions(), 30s);
    WarmUp();

    std::vector<int> idle;
    for (int i = 0; i < kConnections; ++i) {
        int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.push_back(fd);
    }
    WaitForRows(1 + kShare);
    int closedAtOnce = 0;
    for (auto deadline = Clock::now() + 10s;
         closedAtOnce < kConnections - static_cast<int>(kShare) && Clock::now() < deadline;) {
        std::this_thread::sleep_for(50ms);
        closedAtOnce = 0;
        for (int fd : idle) {
            pollfd closed{fd, POLLIN, 0};
            closedAtOnce += ::poll(&closed, 1, 0) > 0 ? 1 : 0;
        }
    }
    std::printf("[figures] %d connections from one address: %zu rows, %d closed at once\n",
                kConnections, list.RowCount() - 1, closedAtOnce);
    EXPECT_EQ(list.RowCount(), 1 + kShare);
    EXPECT_EQ(closedAtOnce, kConnections - static_cast<int>(kShare));

    auto started = Clock::now();
    std::string response =
        Exchange(port, "GET /small.txt HTTP/1.1\r\n\r\n", 10000, FromAddress(0x7F000002));
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
    EXPECT_LT(Clock::now() - started, 3s);
    for (int fd : idle) {
        ::close(fd);
    }
}

// A folder whose listing is about 12 MB: 30,000 entries with long names.
constexpr int kBigFolderEntries = 30'000;

void MakeBigFolder(const TempFolder& folder) {
    const std::string base = folder.MakeFolder("big") + "/";
    const std::string padding(150, 'n');
    for (int i = 0; i < kBigFolderEntries; ++i) {
        std::ofstream(base + "entry-" + std::to_string(100000 + i) + padding);
    }
}

// The client sends its request and resets the connection at once.
void SendAndReset(uint16_t port, std::string_view request) {
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    SendAll(fd, request);
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
}

// Ends serving as the programs do on SIGTERM; returns how long it took.
std::chrono::milliseconds StopAndEnd(std::unique_ptr<Server>& server) {
    auto asked = Clock::now();
    server->Stop();
    server.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
}

// The page with its Date and build time (which vary between two listings) written alike.
std::string WithTimesNormalised(std::string page) {
    static const std::regex buildTime(R"(in (\d+|&lt;10) milliseconds)");
    return std::regex_replace(WithDateNormalised(std::move(page)), buildTime,
                              "in <t> milliseconds");
}

// Big listings for clients that reset at once were made all the same, one after another: a
// small listing asked for after 100 of them waited 10 s and more, and so did stopping.
TEST_F(FloodTest, ListingsForClientsThatResetAreDropped) {
    SKIP_UNDER_THREAD_SANITIZER();
    MakeBigFolder(folder);
    folder.WriteFile("little/one.txt", "1");
    StartServing(DefaultOptions());
    WarmUp();

    for (int i = 0; i < 100; ++i) {
        SendAndReset(port, "GET /big/ HTTP/1.1\r\nHost: test\r\n\r\n");
    }
    auto asked = Clock::now();
    std::string little = Get("/little/");
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    EXPECT_NE(little.find("one.txt"), std::string::npos);
    std::printf("[figures] small listing after 100 reset big ones in %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_LT(took, 6s);

    for (int i = 0; i < 100; ++i) {
        SendAndReset(port, "GET /big/ HTTP/1.1\r\nHost: test\r\n\r\n");
    }
    std::chrono::milliseconds ended = StopAndEnd(server);
    std::printf("[figures] stopped and ended after 100 reset big listings in %lld ms\n",
                static_cast<long long>(ended.count()));
    // About 1 s on a busy machine; before, 6 s and more.
    EXPECT_LT(ended, 3s);
}

// Listings once waited whole in memory for their clients: 40 readers of a 12 MB listing that
// never read held over 200 MB. The page a slow reader gets in the end is the page as ever.
TEST_F(FloodTest, StalledReadersOfABigListingHoldLittleMemory) {
    SKIP_UNDER_THREAD_SANITIZER();
    constexpr int kStalled = 40;
    MakeBigFolder(folder);
    AllowDescriptors(4 * kStalled + 64);
    StartServing(DefaultOptions());
    ProcessFigures base = WarmUp();
    const std::string fresh = Get("/big/");
    ASSERT_TRUE(fresh.ends_with("</HTML>"));
    ASSERT_GT(fresh.size(), 12'000'000u);
    base = WaitForBaseLine(base, 5s);
    PrintFigures("base", base);

    std::vector<int> stalled = StalledReaders(kStalled, "/big/");
    ASSERT_EQ(stalled.size(), size_t{kStalled});
    // Every listing is made and waits for its reader once the reader has its first bytes.
    for (int fd : stalled) {
        int waiting = 0;
        for (auto deadline = Clock::now() + 60s;
             ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0 && Clock::now() < deadline;) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_GT(waiting, 0);
    }
    std::this_thread::sleep_for(200ms);
    ProcessFigures withStalled = MeasureProcess();
    PrintFigures("with 40 stalled listings", withStalled);
    const long grownMiB = (withStalled.rssKb - base.rssKb) / 1024;
    std::printf("[figures] RSS grown by %ld MiB\n", grownMiB);
    if (!kSanitized) {  // sanitizers keep the freed pages in quarantine: 113 MiB were seen
        EXPECT_LT(grownMiB, 64);
    }

    // One reader reads at last and gets the whole page.
    EXPECT_EQ(WithTimesNormalised(ReadUntilClosed(stalled.front(), 30'000)),
              WithTimesNormalised(fresh));
    std::chrono::milliseconds ended = StopAndEnd(server);
    std::printf("[figures] stopped and ended with 39 stalled listings in %lld ms\n",
                static_cast<long long>(ended.count()));
    EXPECT_LT(ended, 3s);
    for (int fd : stalled) {
        ::close(fd);
    }
}

// The unnamed temporary files this process holds open: how many, and their bytes.
struct WaitingFiles {
    int count = 0;
    uint64_t bytes = 0;
    bool operator==(const WaitingFiles&) const = default;
};

WaitingFiles MeasureWaitingFiles() {
    WaitingFiles files;
    const std::string folder = platform::TemporaryFolder() + "/";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat status {};
        if (!error && target.starts_with(folder) && target.ends_with(" (deleted)") &&
            ::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            ++files.count;
            files.bytes += static_cast<uint64_t>(status.st_size);
        }
    }
    return files;
}

// After 100 listings for clients that reset, 40 readers of a sorted 12 MB listing that never
// read: their pages wait on the disk, never whole in memory, and once the readers are gone
// memory and disk come back to where they were. A page read at last is the page read at once.
TEST_F(FloodTest, StalledListingsAfterResetOnesWaitOnTheDiskNotInMemory) {
    SKIP_UNDER_THREAD_SANITIZER();
    constexpr int kStalled = 40;
    constexpr std::string_view kTarget = "/big/?N=D";
    MakeBigFolder(folder);
    AllowDescriptors(4 * kStalled + 64);
    StartServing(DefaultOptions());
    ProcessFigures base = WarmUp();
    const std::string fresh = Get(std::string(kTarget));
    ASSERT_TRUE(fresh.ends_with("</HTML>"));
    ASSERT_GT(fresh.size(), 12'000'000u);
    // The test's own room for the slow page, taken (and touched) before the base line.
    std::string slow(fresh.size() + 65536, '\0');
    slow.clear();
    base = WaitForBaseLine(base, 5s);
    PrintFigures("base", base);

    const std::string request = "GET " + std::string(kTarget) + " HTTP/1.1\r\nHost: test\r\n\r\n";
    for (int i = 0; i < 100; ++i) {
        SendAndReset(port, request);
    }
    std::vector<int> stalled = StalledReaders(kStalled, kTarget);
    ASSERT_EQ(stalled.size(), size_t{kStalled});
    // Every page is made once each has its file and the files stop growing.
    WaitingFiles waiting = MeasureWaitingFiles();
    for (auto deadline = Clock::now() + 180s, steady = Clock::now(); Clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
        const WaitingFiles now = MeasureWaitingFiles();
        if (!(now == waiting)) {
            waiting = now;
            steady = Clock::now();
        } else if (waiting.count == kStalled && Clock::now() - steady > 2s) {
            break;
        }
    }
    EXPECT_EQ(waiting.count, kStalled);
    const ProcessFigures withStalled = MeasureProcess();
    PrintFigures("with 40 stalled listings", withStalled);
    const long grownMiB = (withStalled.rssKb - base.rssKb) / 1024;
    std::printf("[figures] RSS grown by %ld MiB; %d pages wait in %llu MiB of files\n", grownMiB,
                waiting.count, static_cast<unsigned long long>(waiting.bytes >> 20));
    if (!kSanitized) {
        EXPECT_LT(grownMiB, 64);
    }
    // No more than each reader's page waits.
    EXPECT_LE(waiting.bytes, kStalled * fresh.size());

    // One reader reads at last, in small steps, and gets the whole page.
    char piece[1500];
    for (long n; (n = ::recv(stalled.front(), piece, sizeof piece, 0)) > 0;) {
        slow.append(piece, static_cast<size_t>(n));
    }
    for (int fd : stalled) {
        ::close(fd);
    }
    WaitForFinishedCount(2 + 100 + kStalled, 120s);
    const ProcessFigures after = WaitForBaseLine(base, 10s);
    PrintFigures("after the readers left", after);
    const long leftMiB = (after.rssKb - base.rssKb) / 1024;
    const WaitingFiles left = MeasureWaitingFiles();
    std::printf("[figures] RSS left %ld MiB above idle; %d files left\n", leftMiB, left.count);
    if (!kSanitized) {
        EXPECT_LT(leftMiB, 16);
    }
    EXPECT_EQ(left.count, 0);
    EXPECT_EQ(WithTimesNormalised(slow), WithTimesNormalised(fresh));
}

// No thread to be had (the system's thread limit, or memory): what would go to a thread of its
// own (here listings) waits for the pool threads kept from the start, never runs on the threads
// that take clients, and never aborts; silent clients still time out. A listener that cannot start
// the threads to take clients ends with a message naming the cause; once threads can be had
// again, serving goes on as before.
TEST_F(FloodTest, ThreadCreationFailureSlowsServingButNeverEndsIt) {
    std::atomic<bool> noThreads{false};
    startThread = [&](std::function<void()> body) {
        if (noThreads) {
            throw std::system_error(EAGAIN, std::generic_category());
        }
        std::thread(std::move(body)).detach();
    };
    StartServing(DefaultOptions(), 1s);
    WarmUp();

    noThreads = true;
    ProcessFigures before = MeasureProcess();
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(ConnectLoopback(port));
    }
    std::vector<std::thread> clients;
    std::atomic<int> served{0};
    for (int i = 0; i < 20; ++i) {
        clients.emplace_back([&] {
            std::string listing = Get("/");
            if (listing.starts_with("HTTP/1.1 200 OK\r\n") &&
                listing.find("small.txt") != std::string::npos) {
                ++served;
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    // The kept pool threads may have served them all without asking for another.
    EXPECT_EQ(served.load(), 20);
    EXPECT_TRUE(server->Running());
    auto done = WaitForFinishedCount(24, 5s);
    for (int fd : silent) {
        ::close(fd);
    }
    EXPECT_EQ(done.size(), 24u);
    EXPECT_EQ(std::count_if(done.begin(), done.end(),
                            [](const FinishedConnection& c) {
                                return StatusText(c.end) == "Timed out" && c.responseCode == "None";
                            }),
              3);
    ProcessFigures after = MeasureProcess();
    PrintFigures("before, no threads to be had", before);
    PrintFigures("after 23 clients", after);
    EXPECT_LE(after.threads, before.threads);

    // Listening again while no thread can be had: the message that says why, then it ends.
    server->Stop();
    for (auto deadline = Clock::now() + 5s; server->Running() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(1s);  // the idle workers of the first start go
    server->Start();
    for (auto deadline = Clock::now() + 5s; server->Running() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(server->Running());
    {
        std::lock_guard lock(notifier.mutex);
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_EQ(notifier.notices.back().title, "Unable to start threads");
        EXPECT_NE(notifier.notices.back().text.find("ulimit -u"), std::string::npos);
    }

    noThreads = false;
    server->Start();
    std::optional<uint16_t> bound = server->WaitUntilListening(5s);
    ASSERT_TRUE(bound.has_value());
    port = *bound;
    int stalled = ConnectLoopback(port);  // sends nothing; others must still be served
    ExpectServedSoon();
    ::close(stalled);
}

}  // namespace
}  // namespace lf::test
