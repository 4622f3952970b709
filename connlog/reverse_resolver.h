#pragma once
// ReverseResolver: fills a connection's Reverse resolved column once, on a small pool of
// threads so that a slow look-up never delays serving.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "connlog/connection_list.h"
#include "platform/ui_language.h"

namespace lf {

class ReverseResolver {
public:
    explicit ReverseResolver(ConnectionList& list, size_t threads = 2);
    ~ReverseResolver();  // waits for the look-ups in progress; queued ones are dropped
    ReverseResolver(const ReverseResolver&) = delete;
    ReverseResolver& operator=(const ReverseResolver&) = delete;

    // The worker that took the client: resolve the client's address and write the row's
    // column 1, whatever the row's status by then ("_Unknown_" / "_Unbekannt_" when there is no
    // name).
    void Resolve(uint32_t connectionNumber, uint32_t clientAddress, UiLanguage language);

    // Any thread: the address's name, or nothing. Answers from a short-lived cache when it can,
    // since one busy client would otherwise cost a look-up per connection.
    std::optional<std::string> NameOf(uint32_t clientAddress);
    // Any thread: whether NameOf would answer from the cache, without waiting.
    bool Knows(uint32_t clientAddress);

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

    void Run();
    std::optional<std::optional<std::string>> CachedNameOf(uint32_t clientAddress);
    void WriteName(const Job& job, const std::optional<std::string>& name);

    ConnectionList& list_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::unordered_map<uint32_t, CachedName> cache_;
    std::vector<std::thread> threads_;
};

}  // namespace lf
