#include "server/files/listing_outlet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/test_support.h"

namespace lf {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;
// How the listing hands its page over.
constexpr size_t kPiece = 256 * 1024;

TEST(ListingOutletRoomTest, KeepsTheSmallerOfOneGibibyteAndFivePercentFree) {
    struct Case {
        uint64_t total;
        uint64_t available;
        uint64_t bytes;
        bool fits;
    };
    const Case cases[] = {
        {100 * kMiB, 10 * kMiB, 5 * kMiB, true},  // 5 MiB kept, 5 MiB to spare
        {100 * kMiB, 10 * kMiB, 5 * kMiB + 1, false},
        {100 * kMiB, 4 * kMiB, 0, false},    // already below what is kept
        {100 * kGiB, 2 * kGiB, kGiB, true},  // 1 GiB kept, not 5 GiB
        {100 * kGiB, 2 * kGiB, kGiB + 1, false},
        {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.available << " " << c.bytes);
        EXPECT_EQ(WaitingBytesFit(FolderSpace{c.available, c.total}, c.bytes), c.fits);
    }
    EXPECT_EQ(ReservedBytes(100 * kGiB), kGiB);
    EXPECT_EQ(ReservedBytes(10 * kGiB), kGiB / 2);
}

// A connected pair whose sending side does not block and holds little, like a client's socket.
class OutletPair : public ::testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        server_ = ends[0];
        client_ = ends[1];
        int small = 4096;
        ::setsockopt(server_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::fcntl(server_, F_SETFL, ::fcntl(server_, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        ::close(server_);
        if (client_ >= 0) {
            ::close(client_);
        }
    }

    // What the client reads: what went out ahead, then the rest from the file.
    std::string ReadAll(ListingOutlet& outlet) {
        std::string received;
        std::thread reader([&] {
            char buffer[65536];
            for (long n; (n = ::read(client_, buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<size_t>(n));
            }
        });
        FileBody rest = outlet.Rest();
        std::string tail(rest.size, '\0');
        if (rest.size > 0) {
            EXPECT_EQ(::pread(rest.file.Descriptor(), tail.data(), tail.size(),
                              static_cast<off_t>(rest.start)),
                      static_cast<ssize_t>(tail.size()));
        }
        ::shutdown(server_, SHUT_WR);
        reader.join();
        return received + tail;
    }

    static std::string Page(size_t bytes) {
        std::string page;
        for (size_t i = 0; page.size() < bytes; ++i) {
            page.append("<TR>row " + std::to_string(i) + "</TR>");
        }
        return page;
    }

    test::TempFolder folder_;
    int server_ = -1;
    int client_ = -1;
};

// Whatever the pieces and however much the socket takes, the client gets the bytes in order,
// and only what the socket did not take waits in the file.
TEST_F(OutletPair, BytesArriveAsTakenWhateverWaitsInTheFile) {
    const std::string page = Page(3 * kPiece + 123);
    for (size_t piece : {size_t{700}, size_t{65536}, kPiece, page.size()}) {
        SCOPED_TRACE(piece);
        TearDown();
        SetUp();
        ListingOutlet outlet(server_, folder_.path());
        for (size_t at = 0; at < page.size(); at += piece) {
            ASSERT_TRUE(outlet.Take(std::string_view(page).substr(at, piece)));
        }
        EXPECT_TRUE(outlet.Used());
        EXPECT_GT(outlet.SentAhead(), 0u);
        EXPECT_LT(outlet.SentAhead(), page.size());
        EXPECT_EQ(ReadAll(outlet), page);
    }
}

// A reader that reads on and off: the page goes out now directly, now from the file (which
// starts again once it has all gone out), and arrives in order.
TEST_F(OutletPair, AReaderThatReadsOnAndOffGetsEveryByteInOrder) {
    const std::string page = Page(4 * kPiece);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (long n; (n = ::read(client_, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<size_t>(n));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    ListingOutlet outlet(server_, folder_.path());
    for (size_t at = 0; at < page.size(); at += 4096) {
        ASSERT_TRUE(outlet.Take(std::string_view(page).substr(at, 4096)));
    }
    FileBody rest = outlet.Rest();
    EXPECT_LT(rest.size, page.size());
    std::string tail(rest.size, '\0');
    if (rest.size > 0) {
        ASSERT_EQ(::pread(rest.file.Descriptor(), tail.data(), tail.size(),
                          static_cast<off_t>(rest.start)),
                  static_cast<ssize_t>(tail.size()));
    }
    ::shutdown(server_, SHUT_WR);
    reader.join();
    EXPECT_EQ(received + tail, page);
}

TEST_F(OutletPair, EndsWhenTheRestWouldNotFitOrTheClientIsGone) {
    const std::string page = Page(4 * kPiece);
    {
        SCOPED_TRACE("no room");
        // Room for the first gathered part beyond what is kept free, then none.
        int asked = 0;
        ListingOutlet outlet(server_, folder_.path(), [&](const std::string&) {
            const uint64_t spare = asked++ == 0 ? kPiece : 0;
            return std::optional<FolderSpace>(
                FolderSpace{ReservedBytes(100 * kMiB) + spare, 100 * kMiB});
        });
        bool taken = true;
        for (size_t at = 0; at < page.size() && taken; at += kPiece) {
            taken = outlet.Take(std::string_view(page).substr(at, kPiece));
        }
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(taken);
        EXPECT_EQ(outlet.Ended(), ListingOutlet::Ending::NoRoom);
    }
    {
        SCOPED_TRACE("client gone");
        ::close(client_);
        client_ = -1;
        ListingOutlet outlet(server_, folder_.path());
        EXPECT_FALSE(outlet.Take(std::string_view(page).substr(0, 100)));
        EXPECT_EQ(outlet.Ended(), ListingOutlet::Ending::ClientGone);
        EXPECT_FALSE(outlet.Rest().file.IsOpen());
    }
}

}  // namespace
}  // namespace lf
