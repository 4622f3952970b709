#pragma once
// Stateless Digest nonces: the issue time and a checksum over that time, the client's IPv4
// address and a value private to the running program. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace lf {

inline constexpr int64_t kNonceLifetimeSeconds = 60;
inline constexpr size_t kNonceLength = 40;

// A fresh secret for one run, from the system's cryptographically secure random source.
int64_t NewNoncePrivateValue();

// 8 upper-case hex digits of the issue time's four bytes, least significant first, followed by
// the 32 lower-case hex digits of the checksum.
std::string MakeNonce(uint32_t clientAddress, int64_t noncePrivateValue, int64_t nowSeconds);

// True when the nonce is malformed, older than its lifetime, or was not issued by this run to
// this client address.
bool IsNonceStale(std::string_view nonce, uint32_t clientAddress, int64_t noncePrivateValue,
                  int64_t nowSeconds);

}  // namespace lf
