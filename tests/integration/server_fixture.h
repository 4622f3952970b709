#pragma once
// Starts the real engine on an ephemeral loopback port over a sandbox folder.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "connlog/connection_list.h"
#include "connlog/log_queue.h"
#include "filter/filter_rule_set.h"
#include "server/intake/server.h"
#include "support/test_support.h"

namespace lf::test {

// Keeps every message instead of showing it.
class RecordingNotifier : public UserNotifier {
public:
    void Show(const Notice& notice) override {
        {
            std::lock_guard lock(mutex);
            notices.push_back(notice);
        }
        if (whileShowing) {
            whileShowing();  // the box is open until this returns
        }
    }
    void FocusPortField() override {
        std::lock_guard lock(mutex);
        ++focusRequests;
    }
    std::mutex mutex;
    std::vector<Notice> notices;
    int focusRequests = 0;
    std::function<void()> whileShowing;  // set before serving starts
};

class ServerFixture : public ::testing::Test {
protected:
    // The server goes first: its workers still report to the members below.
    void TearDown() override { server.reset(); }

    // Starts serving the sandbox on 127.0.0.1 with the given changes to the default options.
    void StartServing(ServingOptions options = {},
                      std::chrono::milliseconds requestTimeout = std::chrono::seconds(60));
    ServingOptions DefaultOptions() const;
    // Waits until `count` connections have finished (at most 10 s); returns them in order.
    std::vector<FinishedConnection> WaitForFinished(size_t count);
    std::string Get(const std::string& target, const std::string& extraHeaders = "");

    TempFolder folder;
    ConnectionList list;
    ServingControls controls;
    RecordingNotifier notifier;
    FilterRuleSet filter;
    std::function<void*(void* block, size_t bytes)> listingRowMemory;  // empty: realloc
    LogQueue* logQueue = nullptr;  // receives the log entries while automatic logging is on
    std::function<std::optional<std::string>(uint32_t)> lookUpName;  // empty: the system's
    std::unique_ptr<Server> server;
    uint16_t port = 0;
    // Handed to the engine by StartServing; tests shorten or replace them.
    std::chrono::milliseconds idleWorkerLifetime = std::chrono::seconds(30);
    std::function<void(std::function<void()>)> startThread;
    platform::AcceptCall acceptCall;  // empty: accept4
    FolderSpaceReader inboxSpace;     // empty: the file system's
    ArchiveWalkRules archiveWalk;     // the programs' bounds unless a test changes them

    std::mutex finishedMutex;
    std::condition_variable finishedChanged;
    std::vector<FinishedConnection> finished;
};

}  // namespace lf::test
