/*
 * The constructor starts a thread that waits for one interval at a time on a condition variable.
 * After each wait it asks keep_ for the current identity and compares its certificate hash with
 * the one last served. The destructor sets stopping_ under the lock, wakes the thread and joins
 * it.
 */
#include "app/identity_renewal.h"

namespace lf {

IdentityRenewal::IdentityRenewal(Identity serving, std::function<Identity()> keep,
                                 std::function<void(Identity)> renewed,
                                 std::chrono::milliseconds interval)
    : keep_(std::move(keep)), renewed_(std::move(renewed)), interval_(interval) {
    thread_ = std::thread([this, serving = std::move(serving)] { Run(serving); });
}

IdentityRenewal::~IdentityRenewal() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

void IdentityRenewal::Run(Identity serving) {
    std::unique_lock lock(mutex_);
    while (!stopped_.wait_for(lock, interval_, [this] { return stopping_; })) {
        // The lock stays released while keep_ and renewed_ run, so the destructor can set
        // stopping_ meanwhile. It then waits for that round to end.
        lock.unlock();
        Identity current = keep_();
        if (current && (!serving || current->certificateSha256 != serving->certificateSha256)) {
            serving = current;
            renewed_(std::move(current));
        }
        lock.lock();
    }
}

}  // namespace lf
