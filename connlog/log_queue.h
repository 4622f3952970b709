#pragma once
// Finished connections' log entries, waiting in memory until the release clock hands them to
// the log writer.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace lf {

// Workers call Add; the engine's release clock calls Release; the log-writer thread calls
// FlushRequested and TakeAll. The lock is held only to append or detach, never for file work.
class LogQueue {
public:
    // Worker threads: appends one formatted entry.
    void Add(std::string entry);

    // The release clock: asks the writer to write, when anything waits. Returns whether it asked.
    bool Release();

    // The writer: whether a release is pending.
    bool FlushRequested() const;

    // The writer: clears the pending release, then detaches every entry, oldest first.
    std::vector<std::string> TakeAll();

    // Any thread.
    bool Empty() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
    // Set by the timer, cleared by the writer; a set that races with a clear only delays the
    // entries to the next release.
    std::atomic<bool> flushRequested_{false};
};

}  // namespace lf
