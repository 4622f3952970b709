/*
 * Exercises LogQueue and LogWriter together. Any thread adds formatted entries to the queue, and
 * Release requests a flush only when entries are waiting. The writer repeatedly looks at the
 * queue; on a release it takes every entry and appends them to the file named by the settings. It
 * counts its passes and the releases it has taken, and the tests wait on those counters instead of
 * sleeping for fixed times. Settings reach the writer as callbacks, so tests can switch logging
 * off or change the path while it runs. AppendToLogFile is also checked on its own.
 */
#include "connlog/log_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "connlog/log_format.h"
#include "connlog/log_queue.h"
#include "support/test_support.h"

namespace lf {
namespace {

// The settings' default line format, as stored (backslash sequences as typed).
constexpr const char* kDefaultFormat =
    "\\r\\n[%DAT]   %CIP (%CIPR)   %RC   %FR   %UA   %R   %E   %T";

using namespace std::chrono_literals;

// Settings the test changes while the writer reads them.
struct Settings {
    // The writer reads this through its callback on its own thread while the test flips it, so it
    // is atomic.
    std::atomic<bool> logging{true};
    std::mutex pathLock;
    // Guarded by pathLock, because the writer's callback copies the path while a test may be
    // calling SetPath.
    std::string path;

    void SetPath(std::string value) {
        std::lock_guard hold(pathLock);
        path = std::move(value);
    }
    // Both callbacks capture this, so the Settings object must outlive the writer; each test
    // declares it before the writer for that reason.
    LogWriterSettings ForWriter() {
        return {[this] { return logging.load(); },
                [this] {
                    std::lock_guard hold(pathLock);
                    return path;
                }};
    }
};

// Waits (bounded) until the writer has looked at the queue twice more, so that whatever it was
// to do with what stood there before has been done.
bool WaitForTwoPasses(const LogWriter& writer) {
    // Two passes are needed because a pass may already have been under way when the counter was
    // read. Only the second pass is sure to have started after this point.
    const uint64_t before = writer.PassesMade();
    // The wait is bounded at five seconds, checking every 10 ms. On timeout it returns false so
    // that the calling ASSERT fails instead of hanging.
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (writer.PassesMade() >= before + 2) {
            return true;
        }
    }
    return false;
}

// Waits (bounded) until the writer has finished with more releases than before.
bool WaitForRelease(const LogWriter& writer, uint64_t before) {
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (writer.ReleasesTaken() > before) {
            return true;
        }
    }
    return false;
}

// getline drops the '\n'. The entries in these tests end with a line feed only, so each element is
// one entry.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Release on an empty queue returns false and requests nothing. TakeAll returns the entries in the
// order they were added and clears the request; a second TakeAll returns an empty list.
TEST(LogQueueTest, ReleaseAsksOnlyWhenEntriesWait) {
    LogQueue queue;
    EXPECT_FALSE(queue.Release());
    EXPECT_FALSE(queue.FlushRequested());
    queue.Add("a");
    queue.Add("b");
    EXPECT_TRUE(queue.Release());
    EXPECT_TRUE(queue.FlushRequested());
    EXPECT_EQ(queue.TakeAll(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(queue.FlushRequested());
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.TakeAll().empty());
}

// Eight threads add 125 entries each, 1000 in all. The file must hold exactly those lines, with
// none lost, doubled or split across lines.
TEST(LogWriterTest, BurstFromManyThreadsEndsAsWholeLines) {
    test::TempFolder sandbox;
    Settings settings;
    settings.SetPath(sandbox.path() + "/connections.log");
    LogQueue queue;
    LogWriter writer(queue, settings.ForWriter());

    constexpr int kThreads = 8;
    constexpr int kPerThread = 125;
    std::atomic<bool> adding{true};
    // Releases keep coming every 5 ms while the workers add, so the writer takes entries at the
    // same time as new ones arrive.
    std::thread releaser([&] {  // the release clock, ticking while the workers finish
        while (adding) {
            queue.Release();
            std::this_thread::sleep_for(5ms);
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                LogFields fields;
                fields.clientAddress = "10.0.0." + std::to_string(t);
                fields.fileRequested = "/file-" + std::to_string(i);
                // The typed "\\n" at the end of the format becomes a line feed in FormatLogEntry,
                // so each entry ends one line.
                queue.Add(
                    FormatLogEntry("%CIP %FR with some padding to make lines longer\\n", fields));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    adding = false;
    releaser.join();
    // The releaser's last release may still be in the writer's hands; once it is written, one
    // more release takes whatever came after it.
    ASSERT_TRUE(WaitForTwoPasses(writer));
    // Entries added after the releaser's last release are still waiting. A last release, followed
    // by a wait, writes them out.
    if (!queue.Empty()) {
        uint64_t before = writer.ReleasesTaken();
        ASSERT_TRUE(queue.Release());
        ASSERT_TRUE(WaitForRelease(writer, before));
    }

    std::vector<std::string> lines = LinesOf(test::ReadWholeFile(settings.path));
    // A torn or merged line would change the line count or leave an expected line missing from the
    // set of unique lines.
    ASSERT_EQ(lines.size(), 1000u);
    std::set<std::string> unique(lines.begin(), lines.end());
    EXPECT_EQ(unique.size(), 1000u);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            std::string line = "10.0.0." + std::to_string(t) + " /file-" + std::to_string(i) +
                               " with some padding to make lines longer";
            EXPECT_EQ(unique.count(line), 1u) << line;
        }
    }
}

// Writing to a folder that does not exist fails without any error being raised. The failed entries
// are dropped, not kept for later, and the folder is not created.
TEST(LogWriterTest, FailedWriteIsSilentAndTheNextReleaseSucceeds) {
    test::TempFolder sandbox;
    Settings settings;
    std::string folder = sandbox.path() + "/not-yet";
    settings.SetPath(folder + "/connections.log");
    LogQueue queue;
    LogWriter writer(queue, settings.ForWriter());

    queue.Add("lost\n");
    uint64_t before = writer.ReleasesTaken();
    queue.Release();
    ASSERT_TRUE(WaitForRelease(writer, before));
    // The queue is empty even though the write failed, which shows that the entries were taken and
    // discarded.
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(std::filesystem::exists(folder));

    settings.SetPath("");  // an empty path fails the same way
    queue.Add("lost too\n");
    before = writer.ReleasesTaken();
    queue.Release();
    ASSERT_TRUE(WaitForRelease(writer, before));

    std::filesystem::create_directories(folder);
    settings.SetPath(folder + "/connections.log");
    queue.Add("kept\n");
    before = writer.ReleasesTaken();
    queue.Release();
    ASSERT_TRUE(WaitForRelease(writer, before));
    EXPECT_EQ(test::ReadWholeFile(folder + "/connections.log"), "kept\n");

    // Deleted while running: the next release creates it again, and appends after that.
    std::filesystem::remove(folder + "/connections.log");
    queue.Add("again\n");
    before = writer.ReleasesTaken();
    queue.Release();
    ASSERT_TRUE(WaitForRelease(writer, before));
    queue.Add("and more\n");
    before = writer.ReleasesTaken();
    queue.Release();
    ASSERT_TRUE(WaitForRelease(writer, before));
    // The recreated file holds only what came after the deletion.
    EXPECT_EQ(test::ReadWholeFile(folder + "/connections.log"), "again\nand more\n");
}

// Without a release, entries stay queued for at least two full passes, no file is created, and no
// release is counted.
TEST(LogWriterTest, NothingIsWrittenWithoutARelease) {
    test::TempFolder sandbox;
    Settings settings;
    settings.SetPath(sandbox.path() + "/connections.log");
    LogQueue queue;
    LogWriter writer(queue, settings.ForWriter());
    queue.Add("waiting\n");
    ASSERT_TRUE(WaitForTwoPasses(writer));
    EXPECT_FALSE(std::filesystem::exists(settings.path));
    EXPECT_EQ(writer.ReleasesTaken(), 0u);
}

// While logging is off, the writer leaves the release pending. Once logging is on, it writes the
// held entry with no new Release, which is why the wait starts from zero releases taken.
TEST(LogWriterTest, LoggingOffKeepsTheReleasePending) {
    test::TempFolder sandbox;
    Settings settings;
    settings.logging = false;
    settings.SetPath(sandbox.path() + "/connections.log");
    LogQueue queue;
    LogWriter writer(queue, settings.ForWriter());
    queue.Add("held\n");
    queue.Release();
    ASSERT_TRUE(WaitForTwoPasses(writer));
    EXPECT_FALSE(std::filesystem::exists(settings.path));
    EXPECT_TRUE(queue.FlushRequested());

    settings.logging = true;
    ASSERT_TRUE(WaitForRelease(writer, 0));
    EXPECT_EQ(test::ReadWholeFile(settings.path), "held\n");
}

// Stop writes the queued entries without any Release, and a second Stop has no further effect.
TEST(LogWriterTest, StopWritesWhatIsQueued) {
    test::TempFolder sandbox;
    Settings settings;
    settings.SetPath(sandbox.path() + "/connections.log");
    LogQueue queue;
    LogWriter writer(queue, settings.ForWriter());
    LogFields fields;
    fields.clientAddress = "127.0.0.1";
    queue.Add(FormatLogEntry(kDefaultFormat, fields));
    queue.Add("\r\nsecond");
    writer.Stop();
    writer.Stop();
    std::string text = test::ReadWholeFile(settings.path);
    EXPECT_TRUE(text.starts_with("\r\n[]   127.0.0.1 ()")) << text;  // begins with a blank line
    EXPECT_TRUE(text.ends_with("\r\nsecond"));
    EXPECT_TRUE(queue.Empty());
}

// The writer is destroyed at the end of the inner scope with an entry still queued; with logging
// off, no file appears.
TEST(LogWriterTest, StopWithLoggingOffWritesNothing) {
    test::TempFolder sandbox;
    Settings settings;
    settings.logging = false;
    settings.SetPath(sandbox.path() + "/connections.log");
    LogQueue queue;
    {
        LogWriter writer(queue, settings.ForWriter());
        queue.Add("not written\n");
    }
    EXPECT_FALSE(std::filesystem::exists(settings.path));
}

// Covers appending to an existing file, creating a missing file, and failing on a folder or an
// empty path.
TEST(LogWriterTest, AppendKeepsWhatTheFileHeld) {
    test::TempFolder sandbox;
    std::string path = sandbox.WriteFile("log.txt", "old\n");
    EXPECT_TRUE(AppendToLogFile(path, "new\n"));
    EXPECT_EQ(test::ReadWholeFile(path), "old\nnew\n");
    const std::string created = sandbox.path() + "/new.txt";
    // The umask is cleared so that the mode seen is exactly the one the function asks for; it is
    // restored right after the call.
    const mode_t previousMask = ::umask(0);
    EXPECT_TRUE(AppendToLogFile(created, "first\n"));
    ::umask(previousMask);
    EXPECT_EQ(test::FileMode(created), 0644u);
    EXPECT_FALSE(AppendToLogFile(sandbox.path(), "a folder\n"));
    EXPECT_FALSE(AppendToLogFile("", "no path\n"));
}

}  // namespace
}  // namespace lf
