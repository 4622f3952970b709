#pragma once
// MD5 message digest (RFC 1321), our own routine, and the comparison of digests. Any thread;
// an Md5 object is used by one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lf {

using Md5Digest = std::array<uint8_t, 16>;

// Incremental MD5 for input that arrives in pieces; Final may be called once.
class Md5 {
public:
    Md5();
    ~Md5();  // wipes the state, which may hold secret input
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* data, size_t length);
    void Update(std::string_view text) { Update(text.data(), text.size()); }
    Md5Digest Final();

private:
    void Transform(const uint8_t* block);

    uint32_t state_[4];
    uint64_t length_ = 0;  // bytes so far
    uint8_t buffer_[64];
};

// The 16 digest bytes of the input.
Md5Digest Md5Raw(std::string_view bytes);
// The digest as 32 lower-case hex digits.
std::string Md5Hex(std::string_view bytes);

// Compares without an early exit on the first differing byte, so the time taken does not tell
// how much of a secret a guess got right. Lengths are not secret.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace lf
