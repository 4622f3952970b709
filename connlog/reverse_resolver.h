#pragma once
// ReverseResolver: fills a connection's Reverse resolved column once, on a small pool of
// threads so that a slow look-up never delays serving.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "connlog/connection_list.h"
#include "connlog/log_client_name.h"
#include "platform/ui_language.h"

namespace lf {

// An address's name from the system resolver, or nothing; may wait as long as the resolver does.
using NameSource = std::function<std::optional<std::string>(uint32_t address)>;

class ReverseResolver {
public:
    // lookUp empty: the system resolver. Throws std::system_error when its threads cannot all
    // be started.
    explicit ReverseResolver(ConnectionList& list, NameSource lookUp = {}, size_t threads = 2);
    ~ReverseResolver();  // waits for the look-ups in progress; queued ones are dropped
    ReverseResolver(const ReverseResolver&) = delete;
    ReverseResolver& operator=(const ReverseResolver&) = delete;

    // The worker that took the client: resolve the client's address and write the row's
    // column 1, whatever the row's status by then ("_Unknown_" / "_Unbekannt_" when there is no
    // name).
    void Resolve(uint32_t connectionNumber, uint32_t clientAddress, UiLanguage language);

    // Any thread that may wait: the address's name, or nothing. Answers from a short-lived
    // cache when it can, since one busy client would otherwise cost a look-up per connection;
    // callers asking for an address whose look-up is under way wait for that one.
    std::optional<std::string> NameOf(uint32_t clientAddress);
    // Any thread, never waits: what the cache knows of the address.
    KnownName CachedNameOf(uint32_t clientAddress);

private:
    struct Job {
        uint32_t connectionNumber;
        uint32_t clientAddress;
        UiLanguage language;
    };
    struct CachedName {
        std::optional<std::string> name;
        std::chrono::steady_clock::time_point expires;
    };
    struct LookUp {
        bool done = false;
        std::optional<std::string> name;
    };

    void Run();
    void StopThreads();
    KnownName CachedNameLocked(uint32_t clientAddress) const;
    void WriteName(const Job& job, const std::optional<std::string>& name);

    ConnectionList& list_;
    NameSource lookUp_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable lookUpDone_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::unordered_map<uint32_t, CachedName> cache_;
    std::unordered_map<uint32_t, std::shared_ptr<LookUp>> inFlight_;  // one per address
    std::vector<std::thread> threads_;
};

}  // namespace lf
