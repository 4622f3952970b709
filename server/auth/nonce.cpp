/*
 * Builds and checks stateless nonces. MakeNonce hex-encodes the issue time and appends the MD5 of
 * that text joined with the client's dotted address and a per-run secret. IsNonceStale decodes the
 * time, recomputes the checksum from the nonce's own time text, and compares the two without an
 * early exit. Nothing is stored between the two calls, so both must be given the same private
 * value.
 */
#include "server/auth/nonce.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

#include "platform/ascii.h"
#include "server/auth/md5.h"

namespace lf {
namespace {

// "t8:a.b.c.d:private", the text the checksum is taken over.
std::string ChecksumText(std::string_view timeText, uint32_t clientAddress,
                         int64_t noncePrivateValue) {
    std::string text(timeText);
    text += ':';
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((clientAddress >> shift) & 0xff);
        text += shift > 0 ? '.' : ':';
    }
    text += std::to_string(noncePrivateValue);
    return text;
}

}  // namespace

int64_t NewNoncePrivateValue() {
    int64_t value = 0;
    size_t filled = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    // A short read or EINTR is retried; any other failure leaves the loop with the value
    // part-filled.
    while (filled < sizeof value) {
        ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
        if (got > 0) {
            filled += static_cast<size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled < sizeof value) {
        // No getrandom (very old kernel): the library's device-backed source.
        std::random_device device;
        value = static_cast<int64_t>(uint64_t{device()} << 32 | device());
    }
    return value;
}

std::string MakeNonce(uint32_t clientAddress, int64_t noncePrivateValue, int64_t nowSeconds) {
    // Only the low 32 bits of the time are kept, and they go out least significant byte first:
    // 0x00000010 gives "10000000".
    auto issued = static_cast<uint32_t>(nowSeconds);
    uint8_t timeBytes[4];
    for (int i = 0; i < 4; ++i) {
        timeBytes[i] = static_cast<uint8_t>(issued >> (8 * i));
    }
    std::string nonce = HexEncode(timeBytes, sizeof timeBytes, true);
    nonce += Md5Hex(ChecksumText(nonce, clientAddress, noncePrivateValue));
    return nonce;
}

bool IsNonceStale(std::string_view nonce, uint32_t clientAddress, int64_t noncePrivateValue,
                  int64_t nowSeconds) {
    if (nonce.size() != kNonceLength) {
        return true;
    }
    // The checksum is taken over the time text exactly as received, so changing its digits or
    // their case changes the expected checksum.
    std::string_view timeText = nonce.substr(0, 8);
    std::vector<uint8_t> timeBytes = HexDecode(timeText);
    uint32_t issued = 0;
    for (size_t i = 0; i < timeBytes.size() && i < 4; ++i) {
        issued |= uint32_t{timeBytes[i]} << (8 * i);
    }
    // The age is taken modulo 2^32, so nonces keep working after the 32-bit seconds wrap.
    auto age = static_cast<int32_t>(static_cast<uint32_t>(nowSeconds) - issued);
    // For example, a nonce issued 100 seconds ago has an age of 100, past the 60-second lifetime.
    bool expired = age > kNonceLifetimeSeconds;

    // received starts as zeros and takes at most 16 decoded bytes, so a short checksum part still
    // gives a full-length value to compare.
    Md5Digest received{};
    std::vector<uint8_t> checksum = HexDecode(nonce.substr(8));
    for (size_t i = 0; i < checksum.size() && i < received.size(); ++i) {
        received[i] = checksum[i];
    }
    Md5Digest expected = Md5Raw(ChecksumText(timeText, clientAddress, noncePrivateValue));
    bool forged = !ConstantTimeEquals(
        std::string_view(reinterpret_cast<const char*>(received.data()), received.size()),
        std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size()));
    return expired || forged;
}

}  // namespace lf
