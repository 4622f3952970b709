#include "server/connection_worker.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST(SendFileBodyTest, LastBlockPublishesOneHundredPercent) {
    test::TempFolder sandbox;
    const std::string contents(409'600, 'x');
    platform::OpenedFile opened = platform::OpenRegularFile(sandbox.WriteFile("big.bin", contents));
    ASSERT_EQ(opened.outcome, platform::OpenedFile::Outcome::Opened);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    platform::Socket sending(pair[0]);
    platform::Socket receiving(pair[1]);
    size_t received = 0;
    std::thread reader([&] {
        char block[8192];
        for (long got;
             (got = platform::ReceiveSome(receiving.Handle(), block, sizeof block)) > 0;) {
            received += static_cast<size_t>(got);
        }
    });
    ConnectionActivity activity(1, 0, platform::Socket());
    FileBody body{std::move(opened.file), opened.status.size};
    EXPECT_EQ(SendFileBody(sending.Handle(), body, activity), contents.size());
    sending.Close();
    reader.join();
    EXPECT_EQ(received, contents.size());
    EXPECT_EQ(activity.bytesSent.load(), contents.size());
    EXPECT_EQ(activity.percent.load(), 100u);
    EXPECT_FALSE(activity.sendingFile.load());
}

}  // namespace
}  // namespace lf
