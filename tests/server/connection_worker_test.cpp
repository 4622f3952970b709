/*
 * Tests SendResponse, which pushes an OutgoingResponse's text head and file body through a
 * non-blocking socket. When the socket is full it returns WouldWait, and the caller polls and
 * calls again. Progress goes to a ConnectionActivity through atomic fields (bytesSent, percent,
 * sendingFile), and a termination stored there ends the send. PercentSent computes whole percents
 * in integers.
 */
#include "server/connection_worker.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/file.h"
#include "server/http_response.h"
#include "support/test_support.h"

namespace lf {
namespace {

TEST(PercentSentTest, WholePercentTruncatedInIntegers) {
    struct Case {
        uint64_t sent, size;
        uint32_t percent;
    };
    // 29 * 4096 of 409600 is exactly 29 %, but floating point gives 28.999..., so the result is
    // computed in integers. A size of 0 yields 0, and 2^40 of 2^41 needs 64-bit values.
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

// A client slower than the file: each call sends what the socket takes and returns; the last
// step publishes 100 %.
TEST(SendResponseTest, ResumedUntilTheLastStepPublishesOneHundredPercent) {
    test::TempFolder sandbox;
    const std::string contents(409'600, 'x');
    // A real file body, so the response is the 4-byte text head followed by a 409600-byte file.
    platform::OpenedFile opened = platform::OpenRegularFile(sandbox.WriteFile("big.bin", contents));
    ASSERT_EQ(opened.outcome, platform::OpenedFile::Outcome::Opened);
    int pair[2];
    // A non-blocking pair with no reader yet, so the first call fills the socket buffer and
    // returns WouldWait before the file is through.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    platform::Socket sending(pair[0]);
    platform::Socket receiving(pair[1]);
    ConnectionActivity activity(1, 0, platform::Socket());
    Response response;
    response.text = "head";
    response.headLength = 4;
    response.body = FileBody{std::move(opened.file), opened.status.size};
    OutgoingResponse outgoing{std::move(response)};
    // Nobody reads yet: the socket fills and the call returns.
    ASSERT_EQ(SendResponse(sending.Handle(), outgoing, activity), SendState::WouldWait);
    EXPECT_LT(outgoing.bodySent, contents.size());
    std::string received;
    // The reader drains until end of stream (0) or an error (-1); it starts only after the first
    // call has filled the socket.
    std::thread reader([&] {
        char block[8192];
        for (;;) {
            pollfd readable{receiving.Handle(), POLLIN, 0};
            ::poll(&readable, 1, 5000);
            long got = platform::ReceiveSome(receiving.Handle(), block, sizeof block);
            if (got == 0 || got == -1) {
                break;
            }
            received.append(block, static_cast<size_t>(std::max(got, 0L)));
        }
    });
    // Resumes each time the socket is writable; a 5 s poll timeout means the reader stalled, and
    // the loop ends with a failure.
    while (SendResponse(sending.Handle(), outgoing, activity) == SendState::WouldWait) {
        pollfd writable{sending.Handle(), POLLOUT, 0};
        if (::poll(&writable, 1, 5000) != 1) {
            ADD_FAILURE() << "the reader stopped taking bytes";
            break;
        }
    }
    // Closing the sending end gives the reader end of stream, so join returns.
    sending.Close();
    reader.join();
    EXPECT_EQ(received, "head" + contents);
    EXPECT_EQ(TransferredBytes(outgoing), contents.size());
    // Only body bytes count, not the 4-byte head; once the file is done percent is 100 and
    // sendingFile is cleared.
    EXPECT_EQ(activity.bytesSent.load(), contents.size());
    EXPECT_EQ(activity.percent.load(), 100u);
    EXPECT_FALSE(activity.sendingFile.load());
}

// A terminated connection sends nothing more, even to a client that takes everything.
TEST(SendResponseTest, StopsAtOnceWhenTerminated) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    platform::Socket sending(pair[0]);
    platform::Socket receiving(pair[1]);
    ConnectionActivity activity(1, 0, platform::Socket());
    // Terminated before the first call: SendResponse returns Done with failed set, and no bytes
    // count, though the socket would take them.
    activity.termination.store(TerminationKind::Terminated);
    Response response;
    response.text = "page";
    OutgoingResponse outgoing{std::move(response)};
    EXPECT_EQ(SendResponse(sending.Handle(), outgoing, activity), SendState::Done);
    EXPECT_TRUE(outgoing.failed);
    EXPECT_EQ(TransferredBytes(outgoing), 0u);
}

}  // namespace
}  // namespace lf
