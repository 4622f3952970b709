#include "server/connection/response_sender.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

#include "platform/file.h"
#include "server/http/http_response.h"
#include "support/test_support.h"

namespace lf {
namespace {

TEST(PercentSentTest, WholePercentTruncatedInIntegers) {
    struct Case {
        uint64_t sent, size;
        uint32_t percent;
    };
    const Case cases[] = {
        {0, 409'600, 0},
        {29 * 4096, 409'600, 29},  // 28.999... in floating point
        {57 * 4096, 409'600, 57},
        {409'599, 409'600, 99},
        {409'600, 409'600, 100},
        {1, 3, 33},
        {uint64_t{1} << 40, uint64_t{1} << 41, 50},  // beyond 32 bits
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sent) + " of " + std::to_string(c.size));
        EXPECT_EQ(PercentSent(c.sent, c.size), c.percent);
    }
}

// A connected pair that does not block; the first end sends.
struct SocketPair {
    SocketPair() {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
        sending = platform::Socket(pair[0]);
        receiving = platform::Socket(pair[1]);
    }
    platform::Socket sending;
    platform::Socket receiving;
};

// Sends the rest of the response to a reader that starts now, resuming whenever the socket
// takes more, as the reception thread does; returns what the reader got.
std::string SendToLateReader(SocketPair& pair, OutgoingResponse& outgoing,
                             ConnectionRecord& record) {
    std::string received;
    std::thread reader([&] {
        char block[8192];
        for (;;) {
            pollfd readable{pair.receiving.Handle(), POLLIN, 0};
            ::poll(&readable, 1, 5000);
            long got = platform::ReceiveSome(pair.receiving.Handle(), block, sizeof block);
            if (got == 0 || got == -1) {
                break;
            }
            received.append(block, static_cast<size_t>(std::max(got, 0L)));
        }
    });
    while (SendResponse(pair.sending.Handle(), outgoing, record) == SendState::WouldWait) {
        pollfd writable{pair.sending.Handle(), POLLOUT, 0};
        if (::poll(&writable, 1, 5000) != 1) {
            ADD_FAILURE() << "the reader stopped taking bytes";
            break;
        }
    }
    pair.sending.Close();
    reader.join();
    return received;
}

// A generated page: "head", then the page.
OutgoingResponse PageResponse(const std::string& page) {
    Response response;
    response.text = "head" + page;
    response.headLength = 4;
    return OutgoingResponse{std::move(response)};
}

// A client slower than the file: each call sends what the socket takes and returns; the last
// step publishes 100 %.
TEST(SendResponseTest, ResumedUntilTheLastStepPublishesOneHundredPercent) {
    test::TempFolder sandbox;
    const std::string contents(409'600, 'x');
    platform::OpenedFile opened = platform::OpenRegularFile(sandbox.WriteFile("big.bin", contents));
    ASSERT_EQ(opened.outcome, platform::OpenedFile::Outcome::Opened);
    SocketPair pair;
    ConnectionRecord record(1, 0, platform::Socket());
    Response response;
    response.text = "head";
    response.headLength = 4;
    response.body = FileBody{std::move(opened.file), opened.status.size};
    OutgoingResponse outgoing{std::move(response)};
    // Nobody reads yet: the socket fills and the call returns.
    ASSERT_EQ(SendResponse(pair.sending.Handle(), outgoing, record), SendState::WouldWait);
    EXPECT_LT(outgoing.bodySent, contents.size());
    EXPECT_EQ(SendToLateReader(pair, outgoing, record), "head" + contents);
    EXPECT_EQ(TransferredBytes(outgoing), contents.size());
    EXPECT_EQ(record.transferred.load(), contents.size());
    EXPECT_EQ(PercentSent(record.transferred.load(), record.transferSize.load()), 100u);
}

// A page that waits for its reader goes to a file beyond the first 256 KiB: the reader gets
// the same bytes, and the row the same count and no file progress. A small page stays.
TEST(SendResponseTest, SpilledPageArrivesAsItWas) {
    std::string page;
    for (int i = 0; page.size() < 3 * 1024 * 1024; ++i) {
        page += "<TR><TD>row " + std::to_string(i) + "</TD></TR>";
    }
    SocketPair pair;
    ConnectionRecord record(1, 0, platform::Socket());
    OutgoingResponse outgoing = PageResponse(page);
    ASSERT_EQ(SendResponse(pair.sending.Handle(), outgoing, record), SendState::WouldWait);
    SpillUnsentText(outgoing);
    ASSERT_TRUE(outgoing.spilledAt.has_value());
    EXPECT_LT(outgoing.response.text.capacity(), kMostTextHeld);
    EXPECT_EQ(SendToLateReader(pair, outgoing, record), "head" + page);
    EXPECT_EQ(TransferredBytes(outgoing), page.size());
    EXPECT_EQ(record.transferred.load(), 0u);
    EXPECT_EQ(record.transferSize.load(), 0u);

    SocketPair small;
    OutgoingResponse kept = PageResponse(std::string(kMostTextHeld, 'p'));
    ASSERT_EQ(SendResponse(small.sending.Handle(), kept, record), SendState::WouldWait);
    SpillUnsentText(kept);
    EXPECT_FALSE(kept.spilledAt.has_value());
}

// A reader that leaves in the middle of a spilled page: like a page that was not sent whole,
// nothing counts as transferred.
TEST(SendResponseTest, SpilledPageCutShortCountsNothing) {
    std::signal(SIGPIPE, SIG_IGN);  // as the programs do
    SocketPair pair;
    ConnectionRecord record(1, 0, platform::Socket());
    OutgoingResponse outgoing = PageResponse(std::string(2 * 1024 * 1024, 'p'));
    ASSERT_EQ(SendResponse(pair.sending.Handle(), outgoing, record), SendState::WouldWait);
    SpillUnsentText(outgoing);
    ASSERT_TRUE(outgoing.spilledAt.has_value());
    pair.receiving.Close();
    EXPECT_EQ(SendResponse(pair.sending.Handle(), outgoing, record), SendState::Done);
    EXPECT_TRUE(outgoing.failed);
    EXPECT_EQ(TransferredBytes(outgoing), 0u);
}

// A terminated connection sends nothing more, even to a client that takes everything.
TEST(SendResponseTest, StopsAtOnceWhenTerminated) {
    SocketPair pair;
    ConnectionRecord record(1, 0, platform::Socket());
    record.termination.store(TerminationKind::Terminated);
    Response response;
    response.text = "page";
    OutgoingResponse outgoing{std::move(response)};
    EXPECT_EQ(SendResponse(pair.sending.Handle(), outgoing, record), SendState::Done);
    EXPECT_TRUE(outgoing.failed);
    EXPECT_EQ(TransferredBytes(outgoing), 0u);
}

}  // namespace
}  // namespace lf
