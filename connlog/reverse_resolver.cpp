/*
 * Fills each connection's reverse-resolved cell from a pool of threads. Resolve writes a cached
 * name at once or queues a job; pool threads take jobs in order and call NameOf. NameOf answers
 * from a time-limited cache, waits for a look-up already running for the same address, or runs its
 * own look-up outside the lock and publishes the result to the cache and to waiters. One mutex
 * guards the queue, cache, in-flight map and stop flag.
 */
#include "connlog/reverse_resolver.h"

#include <system_error>

#include "connlog/client_text.h"
#include "connlog/connlog_texts.h"
#include "connlog/log_client_name.h"
#include "platform/name_resolution.h"

namespace lf {
namespace {

// An answer, "no name" included, counts for 30 seconds from the start of its look-up.
constexpr auto kCacheLifetime = std::chrono::seconds(30);
constexpr size_t kCacheLimit = 4096;

}  // namespace

ReverseResolver::ReverseResolver(ConnectionList& list, NameSource lookUp, size_t threads)
    : list_(list), lookUp_(lookUp ? std::move(lookUp) : NameSource(&platform::LookUpName)) {
    try {
        for (size_t i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { Run(); });
        }
    } catch (const std::system_error&) {
        // stopping_ makes the threads already started return, and only those are joined.
        StopThreads();  // the threads that did start must not outlive the throw
        throw;
    }
}

ReverseResolver::~ReverseResolver() {
    StopThreads();
}

void ReverseResolver::StopThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void ReverseResolver::Resolve(uint32_t connectionNumber, uint32_t clientAddress,
                              UiLanguage language) {
    Job job{connectionNumber, clientAddress, language};
    // A name known already is written at once; only a real look-up goes to the pool.
    if (auto cached = CachedNameOf(clientAddress)) {
        WriteName(job, *cached);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    wake_.notify_one();
}

KnownName ReverseResolver::CachedNameLocked(uint32_t clientAddress) const {
    auto found = cache_.find(clientAddress);
    // An expired entry reads as unknown, so NameOf looks the address up again and overwrites it.
    if (found != cache_.end() && found->second.expires > std::chrono::steady_clock::now()) {
        return found->second.name;
    }
    return std::nullopt;
}

KnownName ReverseResolver::CachedNameOf(uint32_t clientAddress) {
    std::lock_guard lock(mutex_);
    return CachedNameLocked(clientAddress);
}

void ReverseResolver::WriteName(const Job& job, const std::optional<std::string>& name) {
    std::string_view shown =
        name ? std::string_view(*name) : connlog_texts::kUnknownClientName.In(job.language);
    list_.SetCell(job.connectionNumber, kColumnReverseResolved, shown);
}

std::optional<std::string> ReverseResolver::NameOf(uint32_t clientAddress) {
    std::unique_lock lock(mutex_);
    if (KnownName cached = CachedNameLocked(clientAddress)) {
        return *cached;
    }
    if (auto running = inFlight_.find(clientAddress); running != inFlight_.end()) {
        std::shared_ptr<LookUp> shared = running->second;
        // shared keeps the LookUp alive after its owner erases it from inFlight_; the predicate
        // covers spurious wake-ups.
        lookUpDone_.wait(lock, [&] { return shared->done; });
        return shared->name;
    }
    auto own = std::make_shared<LookUp>();
    inFlight_.emplace(clientAddress, own);
    // Unlocked so that Resolve calls and look-ups for other addresses go on while the resolver
    // waits.
    lock.unlock();

    auto now = std::chrono::steady_clock::now();
    std::optional<std::string> name = lookUp_(clientAddress);
    if (name) {
        // The name comes from whoever answers for the client's address.
        name = ClientCellText(*name);
    }

    lock.lock();
    // A full cache is emptied at once rather than entry by entry; later look-ups refill it.
    if (cache_.size() >= kCacheLimit) {
        cache_.clear();
    }
    cache_[clientAddress] = CachedName{name, now + kCacheLifetime};
    own->done = true;
    own->name = name;
    inFlight_.erase(clientAddress);
    lookUpDone_.notify_all();
    return name;
}

void ReverseResolver::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // The stop flag is checked before jobs, so queued jobs are dropped while a look-up in
            // progress still writes its cell.
            if (stopping_) {
                return;
            }
            job = jobs_.front();
            jobs_.pop_front();
        }
        WriteName(job, NameOf(job.clientAddress));
    }
}

}  // namespace lf
