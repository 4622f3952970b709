#pragma once
// The log-writer thread: appends released log entries to the log file, opening and closing it
// once per release so that the file is never held open between releases.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "connlog/log_queue.h"

namespace lf {

// The logging settings the writer reads afresh on every pass, on its own thread; both functions
// must be safe to call from there while the UI thread changes the settings.
struct LogWriterSettings {
    std::function<bool()> automaticLogging;
    std::function<std::string()> logFilePath;  // a native path
};

// Appends bytes to a file, creating it when missing; false when it cannot be opened or written.
// Any thread.
bool AppendToLogFile(const std::string& path, std::string_view bytes);

// Constructed once by the main window (or the headless program); runs its thread until Stop or
// destruction. Stop and the destructor are called from the owning thread only.
class LogWriter {
public:
    LogWriter(LogQueue& queue, LogWriterSettings settings);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Writes what is still queued (when logging is on) and ends the thread. Idempotent.
    void Stop();

    // Any thread: how many releases the writer has finished with, written or lost.
    uint64_t ReleasesTaken() const { return releasesTaken_.load(); }
    // Any thread: how many times the writer has looked at the queue, whatever it found.
    uint64_t PassesMade() const { return passesMade_.load(); }

private:
    void Run();
    void WriteTaken();
    void WriteEntries(const std::vector<std::string>& entries);

    LogQueue& queue_;
    LogWriterSettings settings_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopping_ = false;  // under wakeLock_
    std::atomic<uint64_t> releasesTaken_{0};
    std::atomic<uint64_t> passesMade_{0};
    std::thread thread_;
};

}  // namespace lf
