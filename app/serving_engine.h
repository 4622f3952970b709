#pragma once
// The engine as both programs run it: the connection list, the published serving options, the
// filter rules with the current profile in force, the log queue with its writer and release
// clock, and the server.

#include <functional>
#include <optional>
#include <string>

#include "app/log_release_clock.h"
#include "connlog/connection_list.h"
#include "connlog/log_queue.h"
#include "connlog/log_writer.h"
#include "filter/filter_rule_set.h"
#include "server/common/serving_controls.h"
#include "server/intake/server.h"

namespace lf {

// What the program hears from its engine; engine threads call both.
struct ServingObserver {
    UserNotifier& notices;
    // A worker thread, after the connection's row was finished, with the client's name looked
    // up. May be empty: then no name is looked up for it.
    std::function<void(const FinishedConnection&)> connectionFinished{};
};

struct ServingEngineSetup {
    ServingOptions options;
    uint32_t logIntervalSeconds = 0;
    // The desktop's model follows the list's journal; without a window nobody reads it.
    bool keepJournal = true;
    // The current filter profile, put in force at once; nothing: none is kept.
    std::optional<std::string> filterProfilePath;
};

// Created and destroyed on the program's main (UI) thread.
class ServingEngine {
public:
    // Throws std::system_error when a thread it needs from the start cannot be had.
    ServingEngine(ServingEngineSetup setup, ServingObserver observer, EngineSeams seams = {});
    // The server ends first, then the clock; the writer writes what is still queued last.
    ~ServingEngine();
    ServingEngine(const ServingEngine&) = delete;
    ServingEngine& operator=(const ServingEngine&) = delete;

    Server& Engine() { return *server_; }
    ConnectionList& List() { return list_; }
    ServingControls& Controls() { return controls_; }
    FilterRuleSet& Filter() { return filter_; }
    LogQueue& Log() { return logQueue_; }
    // Whether the current filter profile could be read at construction.
    bool FilterProfileLoaded() const { return filterProfileLoaded_; }

    // Writes the log entries still queued and ends the log writer; for the program's end.
    // Idempotent.
    void WriteQueuedLog() { logWriter_.Stop(); }

private:
    ConnectionList list_;
    ServingControls controls_;
    FilterRuleSet filter_;
    bool filterProfileLoaded_ = false;
    LogQueue logQueue_;
    LogWriter logWriter_;
    std::optional<LogReleaseClock> releaseClock_;
    std::unique_ptr<Server> server_;
};

}  // namespace lf
