#pragma once
// An outgoing IPv4 TCP connection whose every wait is bounded, for the one request the program
// makes of the maker's web host. Blocking calls: never on the UI thread.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace lf::platform {

struct Exchange {
    int error = 0;       // errno of the failed step, or an own code below; 0 on success
    std::string answer;  // what arrived before the peer closed, the limit or the time ran out
};

inline constexpr int kResolveFailed = -1;
inline constexpr int kTimedOut = -2;

// Resolves the host, connects, sends the request and receives until the peer closes or
// `enough` bytes (at most `limit`) have arrived. The whole exchange ends within `timeout`.
Exchange ExchangeOnce(const std::string& host, uint16_t port, std::string_view request,
                      size_t enough, size_t limit, std::chrono::milliseconds timeout);

}  // namespace lf::platform
