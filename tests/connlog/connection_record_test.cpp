#include "connlog/connection_record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "connlog/connection_list.h"
#include "connlog/log_format.h"

namespace lf {
namespace {

constexpr uint32_t kClient = 0x7F000001;  // 127.0.0.1

// Every way a connection ends comes to one finish, with the status and counts it shows.
TEST(ConnectionRecordTest, EveryEndFinishesOnceWithItsStatusAndCounts) {
    struct Case {
        const char* name;
        TerminationKind termination;
        ConnectionState before;
        bool allocationFailed;
        uint64_t transferred;
        ConnectionEnd end;
        const char* status;
    };
    const Case cases[] = {
        {"sent whole", TerminationKind::None, ConnectionState::Sending, false, 4096,
         ConnectionEnd::Done, "Done"},
        {"client closed while read", TerminationKind::None, ConnectionState::Reading, false, 0,
         ConnectionEnd::Done, "Done"},
        {"terminated while sending", TerminationKind::Terminated, ConnectionState::WaitingToSend,
         false, 1000, ConnectionEnd::Terminated, "Terminated"},
        {"terminated away on the pool", TerminationKind::Terminated, ConnectionState::Preparing,
         false, 0, ConnectionEnd::Terminated, "Terminated"},
        {"request time limit", TerminationKind::TimedOut, ConnectionState::Reading, false, 0,
         ConnectionEnd::TimedOut, "Timed out"},
        {"gave way for others", TerminationKind::TimedOut, ConnectionState::WaitingToSend, false, 0,
         ConnectionEnd::TimedOut, "Timed out"},
        {"listing out of memory", TerminationKind::None, ConnectionState::Preparing, true, 0,
         ConnectionEnd::ListingAllocationFailed, "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRecord record(5, 1000, platform::Socket(), kClient, "2026.12.14");
        record.Enter(c.before);
        record.termination.store(c.termination);
        record.SetRequestTexts("/file", "agent", "http://a/");
        record.SetResponseCode("200 OK");

        std::optional<FinishedConnection> finished =
            record.Finish(c.transferred, 1250, c.allocationFailed);
        ASSERT_TRUE(finished.has_value());
        EXPECT_TRUE(record.Finished());
        EXPECT_EQ(finished->end, c.end);
        EXPECT_EQ(StatusText(finished->end), c.status);
        EXPECT_EQ(finished->connectionNumber, 5u);
        EXPECT_EQ(finished->elapsedMillis, 250u);
        EXPECT_EQ(finished->transferred, c.transferred);
        EXPECT_EQ(finished->fileRequested, "/file");
        EXPECT_EQ(finished->responseCode, "200 OK");
        EXPECT_EQ(finished->dateTime, "2026.12.14");

        // Whoever comes second finds it finished, and it stays so.
        EXPECT_FALSE(record.Finish(0, 2000).has_value());
        record.Enter(ConnectionState::Sending);
        EXPECT_EQ(record.state.load(), ConnectionState::Finished);
    }
}

// The worker, the ticker's termination of a connection away on the pool and a pool job that
// comes back may all try at once: exactly one finishes it.
TEST(ConnectionRecordTest, RacingEndsFinishExactlyOnce) {
    for (int round = 0; round < 200; ++round) {
        ConnectionRecord record(1, 0, platform::Socket(), kClient);
        record.Enter(ConnectionState::Preparing);
        std::atomic<int> finishes{0};
        std::vector<std::thread> enders;
        for (int i = 0; i < 4; ++i) {
            enders.emplace_back([&, i] {
                if (i == 0) {
                    record.termination.store(TerminationKind::Terminated);
                }
                record.Enter(ConnectionState::Sending);
                record.SetResponseCode("200 OK");
                if (record.Finish(static_cast<uint64_t>(i), 10).has_value()) {
                    finishes.fetch_add(1);
                }
            });
        }
        for (std::thread& ender : enders) {
            ender.join();
        }
        EXPECT_EQ(finishes.load(), 1);
        EXPECT_TRUE(record.Finished());
    }
}

// The row shows changed texts to its one helper once, and the finish renders the whole record.
TEST(ConnectionRecordTest, TheRowAndTheLogEntryAreRenderingsOfTheRecord) {
    ConnectionRecord record(3, 0, platform::Socket(), kClient, "date");
    EXPECT_FALSE(record.TakeChangedTexts().has_value());
    record.SetRequestTexts("/a", "curl", "");
    record.SetResponseCode("404 Not Found");
    std::optional<ConnectionRecord::RunningTexts> texts = record.TakeChangedTexts();
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->fileRequested, "/a");
    EXPECT_EQ(texts->responseCode, "404 Not Found");
    EXPECT_FALSE(record.TakeChangedTexts().has_value());
    record.SetResponseCode("404 Not Found");  // unchanged: nothing new to show
    EXPECT_FALSE(record.TakeChangedTexts().has_value());
    // The record keeps what the connection does and in which language it is to be named; the
    // row's words are the renderer's.
    record.SetRunningActivity(RunningActivity::Receiving, UiLanguage::German);
    texts = record.TakeChangedTexts();
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->activity, RunningActivity::Receiving);
    EXPECT_EQ(texts->language, UiLanguage::German);
    record.SetRunningActivity(RunningActivity::Receiving, UiLanguage::German);
    EXPECT_FALSE(record.TakeChangedTexts().has_value());

    ConnectionList list;
    list.InsertRow("127.0.0.1", 3, "date");
    list.InsertRow("127.0.0.1", 4, "date");
    std::optional<FinishedConnection> finished = record.Finish(12, 1200);
    ASSERT_TRUE(finished.has_value());
    list.Finish(*finished, false);
    ConnectionRow row = list.Rows().front();
    EXPECT_EQ(row.cells[kColumnStatus], "Done");
    EXPECT_EQ(row.cells[kColumnFileRequested], "/a");
    EXPECT_EQ(row.cells[kColumnUserAgent], "curl");
    EXPECT_EQ(row.cells[kColumnResponseCode], "404 Not Found");
    EXPECT_EQ(row.cells[kColumnElapsed], "01.200");
    EXPECT_EQ(row.cells[kColumnTransferred], "12 Bytes");

    LogFields fields = LogFieldsOf(*finished);
    EXPECT_EQ(fields.clientAddress, "127.0.0.1");
    EXPECT_EQ(fields.elapsed, row.cells[kColumnElapsed]);
    EXPECT_EQ(fields.transferred, row.cells[kColumnTransferred]);
    EXPECT_EQ(fields.dateTime, "date");

    // A listing that ran out of memory leaves its row running, with the status it was given.
    ConnectionRecord failed(4, 0, platform::Socket(), kClient, "date");
    list.SetCell(4, kColumnStatus, "allocation");
    list.Finish(*failed.Finish(0, 5, true), false);
    EXPECT_EQ(list.Cell(4, kColumnStatus), "allocation");
    EXPECT_TRUE(list.SetCellWhileRunning(4, kColumnElapsed, ".005"));
}

}  // namespace
}  // namespace lf
