// What one client's request can make the engine spend, over loopback: pages, processor time and
// rows stay bounded by the server's own sizes, whatever the request holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "connlog/client_text.h"
#include "connlog/log_queue.h"

#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "server/files/listing.h"

namespace lf::test {
namespace {

using Clock = std::chrono::steady_clock;

class ClientCostTest : public ServerFixture {};

// A 60 KB query once made every folder link 60 KB long: 2,000 folders gave a page of 120 MB.
TEST_F(ClientCostTest, LongQueryDoesNotGrowEveryFolderLink) {
    for (int i = 0; i < 500; ++i) {
        folder.MakeFolder("folder-" + std::to_string(i));
    }
    StartServing(DefaultOptions());
    const std::string query =
        "?N=A?Filter=" + std::string(30'000, '*') + "?pad=" + std::string(30'000, 'p');

    std::string page = Exchange(port, "GET /" + query + " HTTP/1.0\r\n\r\n", 60'000);

    ASSERT_TRUE(page.ends_with("</HTML>"));
    EXPECT_NE(page.find(R"(<A HREF="folder-7/?N=A?Filter=*">)"), std::string::npos);
    // The head carries the query's filter three times; each of the 502 rows stays short.
    EXPECT_LT(page.size(), 3 * query.size() + 502 * 200);
}

// Sorting again by the key just applied changes nothing, so 15,000 of them cost what one does.
TEST_F(ClientCostTest, RepeatedSortKeyCostsAboutWhatOneDoes) {
    for (int i = 0; i < 2000; ++i) {
        folder.WriteFile("entry-" + std::to_string((i * 7919) % 2000), "x");
    }
    StartServing(DefaultOptions());
    std::string repeated;
    for (int i = 0; i < 15'000; ++i) {
        repeated += "?N=A";
    }
    auto timed = [&](const std::string& query) {
        Clock::time_point start = Clock::now();
        std::string page = Exchange(port, "GET /" + query + " HTTP/1.0\r\n\r\n", 60'000);
        EXPECT_TRUE(page.ends_with("</HTML>"));
        return Clock::now() - start;
    };
    timed("?N=A");  // the folder in the cache
    const auto once = timed("?N=A");
    const auto many = timed(repeated);
    // 15,000 sorts of 2,000 entries would take minutes; a busy machine stretches either.
    EXPECT_LT(many, 20 * once + std::chrono::seconds(3));
}

bool HoldsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Kept rows once held each header whole (64 KiB apiece), and a terminal escape in a header went
// raw into the window, the log file and standard output.
TEST_F(ClientCostTest, RowsKeepAShortSafeCopyOfWhatTheClientSent) {
    LogQueue queue;
    logQueue = &queue;
    ServingOptions options = DefaultOptions();
    options.automaticLogging = true;
    options.logLineFormat = "%UA|%R|%FR\\r\\n";
    StartServing(options);
    const std::string escape = "\x1b]52;c;ZXZpbA==\x07\x1b[2J";
    const std::string agent = escape + std::string(30'000, 'u');
    const std::string referrer = "http://x/" + std::string(30'000, 'r');
    constexpr int kClients = 8;
    for (int i = 0; i < kClients; ++i) {
        Exchange(port, "GET /missing" + escape + " HTTP/1.0\r\nUser-Agent: " + agent +
                           "\r\nReferer: " + referrer + "\r\n\r\n");
    }
    ASSERT_EQ(WaitForFinished(kClients).size(), static_cast<size_t>(kClients));

    for (const ConnectionRow& row : list.Rows()) {
        for (int column : {kColumnUserAgent, kColumnReferrer, kColumnFileRequested}) {
            SCOPED_TRACE(column);
            EXPECT_LE(row.cells[column].size(), kMaxClientCellBytes);
            EXPECT_FALSE(HoldsControlBytes(row.cells[column]));
        }
        EXPECT_TRUE(row.cells[kColumnUserAgent].starts_with("?]52;c;ZXZpbA==??[2Juuu"));
        EXPECT_EQ(row.cells[kColumnFileRequested], "/missing?]52;c;ZXZpbA==??[2J");
    }
    for (int i = 0; i < 400 && queue.Empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    queue.Release();
    const std::vector<std::string> entries = queue.TakeAll();
    EXPECT_EQ(entries.size(), static_cast<size_t>(kClients));
    for (const std::string& entry : entries) {
        ASSERT_TRUE(entry.ends_with("\r\n"));
        EXPECT_FALSE(HoldsControlBytes(std::string_view(entry).substr(0, entry.size() - 2)));
        EXPECT_LT(entry.size(), 3 * kMaxClientCellBytes + 4);
    }
}

// A look-up that answers only when the test lets it, and counts how often it was asked.
class HeldResolver {
public:
    std::optional<std::string> LookUp(uint32_t) {
        std::unique_lock lock(mutex_);
        ++asked_;
        released_.wait(lock, [this] { return open_; });
        return "slow.test";
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }
    int Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int asked_ = 0;
};

// A name look-up never runs where requests are answered: while the resolver hangs, clients are
// served at once; the name is then looked up once for all of them and carried to each entry.
TEST_F(ClientCostTest, HangingResolverNeverDelaysServing) {
    HeldResolver resolver;
    lookUpName = [&](uint32_t address) { return resolver.LookUp(address); };
    LogQueue queue;
    logQueue = &queue;
    ServingOptions options = DefaultOptions();
    options.noReverseResolve = false;
    options.automaticLogging = true;
    options.logLineFormat = "%CIPR";
    StartServing(options);

    constexpr int kClients = 20;
    for (int i = 0; i < kClients; ++i) {
        Clock::time_point start = Clock::now();
        EXPECT_TRUE(Get("/missing").starts_with("HTTP/1.1 404 Not Found\r\n"));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));  // the resolver never answers
    }
    // The rows end at once; only the log entries wait for the name.
    auto allDone = [&] {
        std::vector<ConnectionRow> rows = list.Rows();
        return std::all_of(rows.begin(), rows.end(), [](const ConnectionRow& row) {
            return row.cells[kColumnStatus] == kStatusDone;
        });
    };
    for (int i = 0; i < 200 && !allDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(allDone());
    resolver.Release();
    std::vector<FinishedConnection> done = WaitForFinished(kClients);
    ASSERT_EQ(done.size(), static_cast<size_t>(kClients));
    for (const FinishedConnection& connection : done) {
        EXPECT_EQ(connection.clientName, "slow.test");
    }
    EXPECT_EQ(resolver.Asked(), 1);
    queue.Release();
    EXPECT_EQ(queue.TakeAll(), std::vector<std::string>(kClients, "slow.test"));
}

}  // namespace
}  // namespace lf::test
