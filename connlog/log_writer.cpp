#include "connlog/log_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>

namespace lf {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

bool AppendToLogFile(const std::string& path, std::string_view bytes) {
    // Non-blocking so that a named pipe without a reader cannot hold the writer.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return ::close(fd) == 0 && written;
}

LogWriter::LogWriter(LogQueue& queue, LogWriterSettings settings)
    : queue_(queue), settings_(std::move(settings)), thread_([this] { Run(); }) {}

LogWriter::~LogWriter() {
    Stop();
}

void LogWriter::Stop() {
    {
        std::lock_guard hold(wakeLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LogWriter::Run() {
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock hold(wakeLock_);
            stopping = wake_.wait_for(hold, kPollInterval, [this] { return stopping_; });
        }
        if (stopping) {
            // What is still queued at the end is written rather than lost.
            if (settings_.automaticLogging() && !queue_.Empty()) {
                WriteTaken();
            }
            return;
        }
        // While logging is off the release stays pending.
        if (queue_.FlushRequested() && settings_.automaticLogging()) {
            WriteTaken();
        }
        passesMade_.fetch_add(1);
    }
}

void LogWriter::WriteTaken() {
    std::vector<std::string> entries = queue_.TakeAll();
    if (!entries.empty()) {
        WriteEntries(entries);
    }
    releasesTaken_.fetch_add(1);
}

void LogWriter::WriteEntries(const std::vector<std::string>& entries) {
    // Failures are silent: the entries of this release are lost and the next one tries again.
    try {
        size_t total = 0;
        for (const std::string& entry : entries) {
            total += entry.size();
        }
        std::string buffer;
        buffer.reserve(total);
        for (const std::string& entry : entries) {
            buffer += entry;
        }
        AppendToLogFile(settings_.logFilePath(), buffer);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace lf
