/*
 * Workers Add under the lock, Release sets the atomic flag only when entries wait, and TakeAll
 * clears the flag first and then swaps the whole vector out, leaving the queue empty.
 */
#include "connlog/log_queue.h"

#include <utility>

namespace lf {

void LogQueue::Add(std::string entry) {
    std::lock_guard hold(lock_);
    entries_.push_back(std::move(entry));
}

bool LogQueue::Release() {
    if (Empty()) {
        return false;
    }
    flushRequested_.store(true);
    return true;
}

bool LogQueue::FlushRequested() const {
    return flushRequested_.load();
}

std::vector<std::string> LogQueue::TakeAll() {
    flushRequested_.store(false);
    std::vector<std::string> taken;
    std::lock_guard hold(lock_);
    taken.swap(entries_);
    return taken;
}

bool LogQueue::Empty() const {
    std::lock_guard hold(lock_);
    return entries_.empty();
}

}  // namespace lf
