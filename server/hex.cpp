/*
 * Converts between bytes and hexadecimal text: HexEncode writes two digits per byte from one of
 * two digit tables, and HexDecode pairs up the digits that HexDigitValue accepts.
 */
#include "server/hex.h"

namespace lf {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string HexEncode(const uint8_t* bytes, size_t count, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(2 * count, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

std::vector<uint8_t> HexDecode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2 + 1);
    // high holds the first digit of a pair, or -1 while none is pending; "4a" gives 0x4A, and
    // "4a7" ends with 7 pending, so 0x70 is appended after the loop.
    int high = -1;
    for (char c : text) {
        int value = HexDigitValue(c);
        if (value < 0) {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) {
        bytes.push_back(static_cast<uint8_t>(high << 4));
    }
    return bytes;
}

}  // namespace lf
