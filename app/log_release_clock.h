#pragma once
// Releases the log queue to the writer at the logging interval, on a thread of its own.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "connlog/log_queue.h"

namespace lf {

// The release period for a stored interval in seconds; 0 is the shortest period.
std::chrono::milliseconds LogReleasePeriod(uint32_t intervalSeconds);

// Constructed and destroyed by the engine's owner; the thread only calls LogQueue::Release.
class LogReleaseClock {
public:
    LogReleaseClock(LogQueue& queue, std::chrono::milliseconds period);
    ~LogReleaseClock();
    LogReleaseClock(const LogReleaseClock&) = delete;
    LogReleaseClock& operator=(const LogReleaseClock&) = delete;

private:
    void Run();

    LogQueue& queue_;
    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // under mutex_
    std::thread thread_;
};

}  // namespace lf
