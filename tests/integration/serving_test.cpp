// The engine end to end over loopback: exact bytes on the wire and the rows they leave.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include "connlog/client_text.h"
#include "connlog/log_queue.h"
#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "server/files/listing.h"
#include "server/http/http_response.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

// Formats the file's modification time, in whole seconds, as an HTTP date, the form the
// Last-Modified header carries.
std::string LastModifiedOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return HttpDateFrom(info.st_mtim.tv_sec);
}

class ServingTest : public ServerFixture {};

TEST_F(ServingTest, FileGoesOutWithItsHeaderAndTheRowEndsDone) {
    std::string body(10000, 'x');
    std::string path = folder.WriteFile("page.html", body);
    StartServing(DefaultOptions());

    // The extra headers let the finished row's user agent and referrer be checked below.
    std::string response = Get("/page.html", "User-Agent: probe/1\r\nReferer: http://a/\r\n");

    // With the Date value normalised, the head can be compared byte for byte with the golden text,
    // and the body must follow it unchanged.
    EXPECT_EQ(WithDateNormalised(response),
              GoldenHead("200 OK", {.afterServer = "Last-Modified: " + LastModifiedOf(path),
                                    .contentLength = "10000",
                                    .contentType = "text/html"}) +
                  body);
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].connectionNumber, 1u);
    EXPECT_EQ(StatusText(done[0].end), "Done");
    EXPECT_EQ(done[0].responseCode, "200 OK");
    // Both sides go through the same formatting, so the byte counts are compared as the row would
    // show them.
    EXPECT_EQ(FormatByteSize(done[0].transferred), FormatByteSize(10000));
    EXPECT_EQ(done[0].fileRequested, "/page.html");
    EXPECT_EQ(done[0].userAgent, "probe/1");
    EXPECT_EQ(done[0].referrer, "http://a/");
    EXPECT_EQ(platform::FormatDottedIPv4(done[0].clientAddress), "127.0.0.1");
    EXPECT_EQ(list.Cell(1, kColumnStatus), "Done");
}

TEST_F(ServingTest, GeneratedResponsesAreExactAndCountedInFull) {
    StartServing(DefaultOptions());
    const std::string notImplemented =
        GoldenHead("501 Not Implemented") +
        "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your "
        "browser was not understood. The method is not implemented.</BODY></HTML>";
    const std::string notFoundHead = GoldenHead("404 Not Found");
    struct Case {
        const char* name;
        std::string request;
        std::string expected;
        std::string code;
    } cases[] = {
        {"POST", "POST / HTTP/1.1\r\nHost: a\r\n\r\n", notImplemented, "501 Not Implemented"},
        {"lower-case get", "get / HTTP/1.1\r\n\r\n", notImplemented, "501 Not Implemented"},
        {"HEAD of a missing path", "HEAD /missing HTTP/1.1\r\n\r\n", notFoundHead, "404 Not Found"},
    };
    // `finished` keeps growing across cases, so each case waits for one more connection and reads
    // its own from the back.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases are answered with 501: one is a POST, and in the other the method is
        // written in lower case.
        EXPECT_EQ(WithDateNormalised(Exchange(port, c.request)), c.expected);
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, c.code);
        // The real date is 29 characters where the expectation has "<date>".
        EXPECT_EQ(FormatByteSize(done.back().transferred),
                  FormatByteSize(c.expected.size() + 29 - 6));
    }
}

TEST_F(ServingTest, GermanInterfaceAnswersInGerman) {
    ServingOptions options = DefaultOptions();
    options.language = UiLanguage::German;
    StartServing(options);
    std::string response = Get("/nowhere");
    // rfind with a start of 0 only matches at position 0, so this checks that the response begins
    // with the German status line.
    EXPECT_EQ(response.rfind("HTTP/1.1 404 Nicht gefunden\r\n", 0), 0u);
    EXPECT_EQ(WaitForFinished(1).back().responseCode, "404 Nicht gefunden");
}

TEST_F(ServingTest, RequestArrivingInPiecesIsServedOnceComplete) {
    folder.WriteFile("a.txt", "hello");
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    // The splits fall inside the target and between a CR and its LF, so the server has to join the
    // pieces before it sees the blank line.
    for (std::string piece : {"GET /a.t", "xt HTTP/1.1\r\nHost: x\r", "\n", "\r\n"}) {
        ::send(fd, piece.data(), piece.size(), 0);
        // The pause makes it likely that each piece arrives in a separate read.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::string response = ReadUntilClosed(fd, 5000);
    ::close(fd);
    EXPECT_TRUE(response.ends_with("\r\n\r\nhello")) << response;
}

TEST_F(ServingTest, ClientClosingEarlyGetsNothingAndAnEmptyCode) {
    StartServing(DefaultOptions());
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"incomplete header", "GET / HTTP/1.1\r\nHost: a\r\n"},
        {"bare line feeds never end a request", "GET / HTTP/1.1\n\n"},
        {"a NUL byte ends the text before its blank line",
         std::string("GET / HTTP/1.1\r\n\0\r\n\r\n", 21)},
    };
    // Each case opens a new connection, so the count of finished connections rises by one per
    // case.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = ConnectLoopback(port);
        ::send(fd, c.bytes.data(), c.bytes.size(), 0);
        ::shutdown(fd, SHUT_WR);
        // Shutting down the write side marks the end of the request, and the server closes without
        // sending a byte.
        EXPECT_EQ(ReadUntilClosed(fd, 5000), "");
        ::close(fd);
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        // An empty code sets these early closes apart from the "None" that a timeout or a
        // termination leaves.
        EXPECT_EQ(done.back().responseCode, "");
        EXPECT_EQ(StatusText(done.back().end), "Done");
    }
}

TEST_F(ServingTest, ListingAllocationFailureHoldsTheClientUntilTheMessageIsDismissed) {
    folder.WriteFile("a.txt", "a");
    // Every allocation for listing rows fails, so the listing of "/" cannot be built.
    listingRowMemory = [](void*, size_t) -> void* { return nullptr; };
    // Atomics: the socket orders these accesses, which a race detector cannot see.
    std::atomic<int> client{-1};
    // Starts at 1, a value the peek cannot give, so if the callback never ran the check at the end
    // fails.
    std::atomic<int> whileShown{1};  // what a peek at the client's socket gave while shown
    std::mutex peekMutex;
    std::condition_variable peekChanged;
    bool peekDone = false;
    // Runs on the engine's thread while the notice is open. A nonblocking peek on a connection
    // that is still open and has no data returns -1 with EAGAIN, which is stored as -1. A return
    // of 0 means the connection is already closed, and any other error is stored as -2.
    notifier.whileShowing = [&] {
        char byte;
        auto peeked = static_cast<int>(::recv(client.load(), &byte, 1, MSG_PEEK | MSG_DONTWAIT));
        whileShown = peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? -2 : peeked;
        std::lock_guard lock(peekMutex);
        peekDone = true;
        peekChanged.notify_all();
    };
    StartServing(DefaultOptions());
    // Stored before the request is sent, and the notice can only come after the request, so the
    // callback sees a valid descriptor.
    client = ConnectLoopback(port);
    ASSERT_GE(client.load(), 0);
    const std::string request = "GET / HTTP/1.1\r\nHost: test\r\n\r\n";
    ASSERT_EQ(::send(client.load(), request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // Closed once the box is dismissed, with nothing sent.
    EXPECT_EQ(ReadUntilClosed(client.load(), 10000), "");
    {
        // The peek is over before the socket it looked at goes.
        std::unique_lock lock(peekMutex);
        // Without this wait the socket could be closed while the callback is still peeking at it.
        EXPECT_TRUE(peekChanged.wait_for(lock, std::chrono::seconds(10), [&] { return peekDone; }));
    }
    ::close(client.load());
    // -1 shows that the connection was still open, with nothing written to it, while the notice
    // was shown.
    EXPECT_EQ(whileShown.load(), -1)
        << "0: the connection was closed before the message was dismissed";
    std::lock_guard lock(notifier.mutex);
    // Exactly one notice, carrying the English listing-allocation text.
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, ListingAllocationNotice(UiLanguage::English).text);
}

TEST_F(ServingTest, OversizedRequestIsCutAtTheBufferAndAnswered) {
    StartServing(DefaultOptions());
    // The target is 70001 bytes long, more than the request buffer holds, and the request is still
    // answered rather than dropped.
    std::string response = Get("/" + std::string(70000, 'a'));
    EXPECT_EQ(response.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
    auto done = WaitForFinished(1);
    // The row keeps only the start of the target.
    EXPECT_EQ(done.back().fileRequested, "/" + std::string(kMaxClientCellBytes - 1, 'a'));
}

TEST_F(ServingTest, SilentClientTimesOut) {
    // A 300 ms request timeout, so the incomplete "GE" times out quickly.
    StartServing(DefaultOptions(), std::chrono::milliseconds(300));
    int fd = ConnectLoopback(port);
    ::send(fd, "GE", 2, 0);
    std::string response = ReadUntilClosed(fd, 5000);
    ::close(fd);
    EXPECT_EQ(response, "");
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(StatusText(done[0].end), "Timed out");
    // The row still records "None" for the response code, because no response was ever chosen.
    EXPECT_EQ(done[0].responseCode, "None");
}

TEST_F(ServingTest, TwoTerminationsAtOnceBothTakeEffect) {
    StartServing(DefaultOptions());
    // Neither connection sends a request; both stay waiting in their rows.
    int first = ConnectLoopback(port);
    int second = ConnectLoopback(port);
    // Both rows exist once the listener has admitted them.
    for (int i = 0; i < 200 && list.RowCount() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Connection numbers 1 and 2, the rows just admitted.
    server->RequestTermination(1);
    server->RequestTermination(2);
    auto done = WaitForFinished(2);
    ::close(first);
    ::close(second);
    ASSERT_EQ(done.size(), 2u);
    for (const auto& connection : done) {
        EXPECT_EQ(StatusText(connection.end), "Terminated");
        EXPECT_EQ(connection.responseCode, "None");
    }
}

TEST_F(ServingTest, TerminatingARunningDownloadEndsItWithFewerBytes) {
    const size_t size = 64 * 1024 * 1024;
    folder.WriteFile("big.bin", std::string(size, 'z'));
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    std::string request = "GET /big.bin HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    // The client reads nothing, so the transfer stalls on full socket buffers.
    for (int i = 0; i < 200 && list.Cell(1, kColumnResponseCode).value_or("") != "200 OK"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto asked = std::chrono::steady_clock::now();
    server->RequestTermination(1);
    auto done = WaitForFinished(1);
    auto took = std::chrono::steady_clock::now() - asked;
    ::close(fd);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(StatusText(done[0].end), "Terminated");
    EXPECT_EQ(done[0].responseCode, "200 OK");
    // Fewer than 64 MiB went out, since the client never read and the socket buffers hold far less
    // than that.
    EXPECT_NE(FormatByteSize(done[0].transferred), FormatByteSize(size));
    // Termination must not wait on the stalled send.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(ServingTest, NumbersStayUniqueAcrossStopAndStart) {
    StartServing(DefaultOptions());
    Get("/");
    server->Start();  // already running: nothing happens
    // The second Start added no listener.
    EXPECT_EQ(server->ListenersStarted(), 1u);
    EXPECT_EQ(server->WaitUntilListening(std::chrono::seconds(1)), port);
    // Stop is followed by polling Running for up to 1 s, until the listener has gone.
    server->Stop();
    for (int i = 0; i < 200 && server->Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(server->Running());
    // A restart binds port 0 again and can receive a different port, so `port` is updated before
    // the next GET.
    server->Start();
    auto again = server->WaitUntilListening(std::chrono::seconds(5));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(server->ListenersStarted(), 2u);
    port = *again;
    Get("/");
    auto done = WaitForFinished(2);
    ASSERT_EQ(done.size(), 2u);
    // Numbering carries on from the first run instead of starting again at 1.
    EXPECT_EQ(done[1].connectionNumber, 2u);
    std::lock_guard lock(notifier.mutex);
    // Stopping and starting again raises no notice.
    EXPECT_TRUE(notifier.notices.empty());
}

TEST_F(ServingTest, BusyPortShowsTheBindMessageAndAsksForThePortField) {
    StartServing(DefaultOptions());
    ConnectionList otherList;
    ServingOptions options = DefaultOptions();
    // Asks for the port the fixture's server already holds on the same interface.
    options.port = port;
    ServingControls otherControls(options);
    RecordingNotifier otherNotifier;
    // A second engine with its own list, controls and notifier, so its notices stay apart from the
    // fixture's.
    Server other(
        EngineParts{.list = otherList, .controls = otherControls, .notifier = otherNotifier});
    other.Start();
    // The bind fails, so no port is reported within 5 s and the engine stops.
    EXPECT_FALSE(other.WaitUntilListening(std::chrono::seconds(5)).has_value());
    EXPECT_FALSE(other.Running());
    std::lock_guard lock(otherNotifier.mutex);
    ASSERT_EQ(otherNotifier.notices.size(), 1u);
    EXPECT_EQ(otherNotifier.notices[0].title, "Unable to bind socket");
    // The box's text guesses; the reason under it names the port and the interface.
    EXPECT_EQ(otherNotifier.notices[0].reason,
              "Port " + std::to_string(port) + " is already in use on " + options.localInterface +
                  ": another program listens on it. Choose another port, or end that program.");
    // The failed bind also asks the port field for focus exactly once.
    EXPECT_EQ(otherNotifier.focusRequests, 1);
}

TEST_F(ServingTest, BurstOfConcurrentClientsAllFinishWithUniqueNumbers) {
    folder.WriteFile("f.txt", std::string(4096, 'f'));
    StartServing(DefaultOptions());
    // 8 × 25 = 200 requests, sent from 8 threads at the same time.
    constexpr int kClients = 8, kEach = 25;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([this] {
            for (int i = 0; i < kEach; ++i) {
                Get("/f.txt");
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    auto done = WaitForFinished(kClients * kEach);
    ASSERT_EQ(done.size(), static_cast<size_t>(kClients * kEach));
    std::set<uint32_t> numbers;
    for (const auto& connection : done) {
        numbers.insert(connection.connectionNumber);
        EXPECT_EQ(connection.responseCode, "200 OK");
    }
    // As many distinct numbers as finished connections means no number was given twice.
    EXPECT_EQ(numbers.size(), done.size());
    // With 200 distinct numbers, a largest of 200 means no number above the count was handed out.
    EXPECT_EQ(*numbers.rbegin(), static_cast<uint32_t>(kClients * kEach));
}

}  // namespace
}  // namespace lf::test

namespace lf::test {
namespace {

class ProgressTest : public ServerFixture {};

TEST_F(ProgressTest, SlowDownloadShowsRisingPercentagesThenDone) {
    const size_t size = 16 * 1024 * 1024;
    folder.WriteFile("big.bin", std::string(size, 'p'));
    StartServing(DefaultOptions());
    int fd = ConnectLoopback(port);
    std::string request = "GET /big.bin HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);

    std::vector<int> percentages;
    std::string transferredSeen;
    char buffer[65536];
    size_t received = 0;
    // Records each new percentage shown in row 1's status, such as 37 from "37%". Only a change
    // from the last recorded value is appended, and the transferred text is kept from the most
    // recent percentage seen.
    auto sample = [&] {
        std::string status = list.Cell(1, kColumnStatus).value_or("");
        if (status.ends_with("%")) {
            int percent = std::stoi(status);
            if (percentages.empty() || percentages.back() != percent) {
                percentages.push_back(percent);
            }
            transferredSeen = list.Cell(1, kColumnTransferred).value_or("");
        }
    };
    // Read about 1.5 s worth in small steps so the row can be watched on the way.
    while (received < size) {
        // At most 64 KiB per read, so the 16 MiB take at least 256 reads. With a 5 ms pause after
        // each one, that gives the row time to change between samples.
        ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        received += static_cast<size_t>(count);
        std::this_thread::sleep_for(std::chrono::microseconds(5000));
        sample();
    }
    ::close(fd);
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(StatusText(done[0].end), "Done");
    EXPECT_EQ(FormatByteSize(done[0].transferred), FormatByteSize(size));
    // At least three distinct percentages must have been seen on the way.
    EXPECT_GE(percentages.size(), 3u);
    // Sorted means that the percentages never went down between samples.
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_FALSE(transferredSeen.empty());
    // A late tick never overwrites the finished status: wait until the ticker has let go.
    for (int i = 0; i < 400 && server->ConnectionsWatched() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server->ConnectionsWatched(), 0u);
    EXPECT_EQ(list.Cell(1, kColumnStatus), "Done");
    // The elapsed column is filled once the connection has finished.
    EXPECT_NE(list.Cell(1, kColumnElapsed).value_or(""), "");
}

TEST_F(ProgressTest, ResponsesWithoutAFileBodyGoStraightToDone) {
    StartServing(DefaultOptions());
    // The current sequence number marks where the changes made by this request begin.
    uint64_t seen = list.ChangesSince(0).lastSequence;
    Get("/missing");
    WaitForFinished(1);
    ListChanges changes = list.ChangesSince(seen);
    // No resync, so the list could give every change since `seen` one by one.
    ASSERT_FALSE(changes.resync);
    ASSERT_FALSE(changes.changes.empty());
    std::string_view status;
    for (const auto& change : changes.changes) {
        // Each cell change along the way shows Connected or Done, never a percentage, because no
        // file body is sent.
        if (change.kind == ListChange::Kind::CellChanged) {
            status = change.row->Cell(kColumnStatus);
            EXPECT_TRUE(status == "Connected" || status == "Done") << status;
        }
    }
    // The last status seen is Done.
    EXPECT_EQ(status, "Done");
}

}  // namespace
}  // namespace lf::test

namespace lf::test {
namespace {

class AdmissionTest : public ServerFixture {};

TEST_F(AdmissionTest, RefusedClientGetsNoRowAndTakesNoNumber) {
    ServingOptions options = DefaultOptions();
    options.restrictByFiltering = true;
    options.connectSound = true;
    StartServing(options);
    // The rule is set after serving starts; the empty reply below shows that the loopback client
    // is refused.
    filter.SetSourceMustNotRanges({IpRange{0x7F000001, 0x7F000001}});

    EXPECT_EQ(Get("/"), "");
    // The refused client leaves no row and no pending connect sound.
    EXPECT_EQ(list.RowCount(), 0u);
    EXPECT_FALSE(server->TakeConnectSoundPending());

    // Unticking the box applies to the next client, which gets the number the refused one
    // would have had.
    options.restrictByFiltering = false;
    // The rule stays in the filter; only the published option changes.
    controls.Publish(options);
    Get("/");
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].connectionNumber, 1u);
    EXPECT_TRUE(server->TakeConnectSoundPending());
    // Taking the pending sound clears it, so a second take gives false.
    EXPECT_FALSE(server->TakeConnectSoundPending());
}

TEST_F(AdmissionTest, LogEntriesAreQueuedWhileLoggingIsOn) {
    LogQueue queue;
    ServingOptions options = DefaultOptions();
    options.automaticLogging = true;
    options.logLineFormat = "%CIP|%CIPR|%RC|%FR|%T\\r\\n";
    // Built by hand rather than through StartServing, so that this local queue is handed to the
    // engine in place of the fixture's null logQueue.
    controls.Publish(options);
    EngineParts parts{.list = list, .controls = controls, .notifier = notifier, .logQueue = &queue};
    server = std::make_unique<Server>(std::move(parts));
    server->Start();
    // On failure `port` becomes 0 and the GET below gets no answer, so the entry count check
    // fails.
    port = server->WaitUntilListening(std::chrono::seconds(5)).value_or(0);
    Get("/missing");
    // Polls for up to 2 s, until the entry has been queued.
    for (int i = 0; i < 400 && queue.Empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    queue.Release();
    std::vector<std::string> entries = queue.TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    // Reverse resolution is off in these options: the name is empty.
    EXPECT_TRUE(entries[0].starts_with("127.0.0.1||404 Not Found|/missing|")) << entries[0];
    // The escaped \r\n in the line format comes out as a real CR LF at the end of the entry.
    EXPECT_TRUE(entries[0].ends_with(" Bytes\r\n")) << entries[0];
}

}  // namespace
}  // namespace lf::test
