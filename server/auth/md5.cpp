/*
 * Computes MD5 digests incrementally. Update gathers bytes into 64-byte blocks, keeps a partial
 * block in buffer_, and passes each full block to Transform, which folds it into the four-word
 * state_. length_ counts every byte given so far and is the only record of how much of buffer_ is
 * filled. Final pads the message through Update itself, so the last blocks reach Transform the
 * same way, then writes the state out least significant byte first as the digest.
 */
#include "server/auth/md5.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"

namespace lf {
namespace {

// kSine[i] is added at step i of Transform, and kShift[i] is that step's rotation; the four shift
// values repeat within each group of 16 steps.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Every count passed here comes from kShift and lies between 4 and 23, so both shifts stay under
// 32.
uint32_t RotateLeft(uint32_t value, int count) {
    return (value << count) | (value >> (32 - count));
}

// Reads the bytes least significant first whatever the machine's byte order: 01 02 03 04 gives
// 0x04030201.
uint32_t LoadLittleEndian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

void StoreLittleEndian(uint32_t value, uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

// The four state words are MD5's fixed starting values, and length_ starts at 0 from its member
// initializer.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{} {}

Md5::~Md5() {
    // Zeroes buffer_, where the last partial block of input stays, through a volatile pointer so
    // the stores cannot be dropped as dead.
    volatile uint8_t* wipe = buffer_;
    for (size_t i = 0; i < sizeof buffer_; ++i) {
        wipe[i] = 0;
    }
}

void Md5::Transform(const uint8_t* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        words[i] = LoadLittleEndian(block + 4 * i);
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t mixed;
        int word;
        // Steps 0-15, 16-31, 32-47 and 48-63 each have their own mixing function and their own
        // order of message words: step 17 reads word (5*17+1)%16 = 6.
        switch (i / 16) {
            case 0:
                mixed = (b & c) | (~b & d);
                word = i;
                break;
            case 1:
                mixed = (d & b) | (~d & c);
                word = (5 * i + 1) % 16;
                break;
            case 2:
                mixed = b ^ c ^ d;
                word = (3 * i + 5) % 16;
                break;
            default:
                mixed = c ^ (b | ~d);
                word = (7 * i) % 16;
                break;
        }
        uint32_t next = b + RotateLeft(a + mixed + kSine[i] + words[word], kShift[i]);
        // The registers shift round: d moves to a, c to d, b to c, and the new value becomes b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the state rather than replacing it chains each block onto everything hashed
    // before.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::Update(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes waiting in buffer_ follow from the total so far (after 70 bytes, 6 are held), so
    // length_ must be read before it grows.
    size_t filled = length_ % 64;
    length_ += length;
    if (filled > 0) {
        // Tops up the waiting partial block first; if it is still under 64 bytes, everything is
        // buffered and the call ends.
        size_t take = std::min(length, 64 - filled);
        std::memcpy(buffer_ + filled, bytes, take);
        bytes += take;
        length -= take;
        if (filled + take < 64) {
            return;
        }
        Transform(buffer_);
    }
    // Whole blocks are hashed straight from the caller's memory, and a remainder under 64 bytes
    // waits in buffer_.
    for (; length >= 64; bytes += 64, length -= 64) {
        Transform(bytes);
    }
    if (length > 0) {
        std::memcpy(buffer_, bytes, length);
    }
}

Md5Digest Md5::Final() {
    // The bit count is taken before padding, since the padding's own Update calls raise length_.
    uint64_t bitLength = length_ * 8;
    static constexpr uint8_t kPadding[64] = {0x80};
    size_t filled = length_ % 64;
    // Pads with 0x80 and zeros to 56 bytes past a multiple of 64: with 10 bytes filled, 46 are
    // added; with 60 filled, 60 are added, spilling into a second block.
    Update(kPadding, filled < 56 ? 56 - filled : 120 - filled);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) {
        lengthBytes[i] = static_cast<uint8_t>(bitLength >> (8 * i));
    }
    // These eight bytes complete the last block, so Update hashes it and leaves nothing buffered.
    Update(lengthBytes, sizeof lengthBytes);
    Md5Digest digest;
    for (int i = 0; i < 4; ++i) {
        StoreLittleEndian(state_[i], digest.data() + 4 * i);
    }
    return digest;
}

Md5Digest Md5Raw(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.Final();
}

std::string Md5Hex(std::string_view bytes) {
    Md5Digest digest = Md5Raw(bytes);
    return HexEncode(digest.data(), digest.size(), false);
}

// Equal lengths OR every byte's difference into a volatile accumulator, so each byte is visited
// whether or not earlier ones matched.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    volatile unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace lf
