#include "platform/process_limits.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/clock.h"

namespace lf::platform {
namespace {

// The limit as last read, when (ProcessMillis) and under which generation. Reading it costs a
// system call and it is consulted at every accept, so it is read again at most once a second,
// or at once when the generation moves on. A read that overlaps a change is stored under the
// older generation, so it never hides the change.
std::atomic<unsigned long> knownLimit{0};
std::atomic<uint32_t> knownAt{0};
std::atomic<uint32_t> knownGeneration{0};
std::atomic<uint32_t> generation{1};
std::mutex rereading;

constexpr uint32_t kRereadAfterMillis = 1000;

unsigned long ReadDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<unsigned long>::max();
    }
    return static_cast<unsigned long>(limit.rlim_cur);
}

}  // namespace

unsigned long RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised{limit.rlim_max, limit.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    DescriptorLimitChanged();
    return static_cast<unsigned long>(limit.rlim_cur);
}

unsigned long DescriptorLimit() {
    const uint32_t now = ProcessMillis();
    if (knownGeneration.load(std::memory_order_acquire) ==
            generation.load(std::memory_order_acquire) &&
        now - knownAt.load(std::memory_order_relaxed) < kRereadAfterMillis) {
        return knownLimit.load(std::memory_order_relaxed);
    }
    std::lock_guard lock(rereading);
    const uint32_t readUnder = generation.load(std::memory_order_acquire);
    const unsigned long limit = ReadDescriptorLimit();
    knownLimit.store(limit, std::memory_order_relaxed);
    knownAt.store(now, std::memory_order_relaxed);
    knownGeneration.store(readUnder, std::memory_order_release);
    return limit;
}

void DescriptorLimitChanged() {
    generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace lf::platform
