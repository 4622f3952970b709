/*
 * Byte-wise ASCII helpers: case folding, blank trimming, hex and decimal conversion and a
 * UTF-8-aware cut. Each works on the bytes alone, keeps no state and changes only ASCII letters,
 * digits or the bytes it appends.
 */
#include "platform/ascii.h"

#include <algorithm>
#include <limits>

namespace lf {
namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";

// Kept local; only UpperCase uses it.
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because the three-argument std::equal reads as many bytes of b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankChar(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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
    std::string_view digits = upperCase ? kUpperDigits : kLowerDigits;
    // Prefilled to the final length, then each byte writes its own two slots: 0xAB gives "AB" or
    // "ab".
    std::string text(2 * count, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

void AppendPercentEncoded(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kUpperDigits[byte >> 4]);
    out.push_back(kUpperDigits[byte & 0x0f]);
}

void AppendDecimal(std::string& out, uint64_t value, int width) {
    // Twenty places hold the largest 64-bit value; digits are gathered lowest first and written
    // back in reverse, so 7 with width 3 gives "007".
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = width - count; pad > 0; --pad) {
        out.push_back('0');
    }
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

std::optional<uint64_t> ReadDecimal(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Checks before multiplying: with the most at 18446744073709551615, 1844674407370955161
        // still takes a 5 but turns down a 6.
        if (value > (kMost - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::vector<uint8_t> HexDecode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2 + 1);
    int high = -1;
    for (char c : text) {
        int value = HexDigitValue(c);
        if (value < 0) {
            continue;
        }
        // A pending high half is kept across skipped characters: "a1 b" gives 0xA1, then 0xB0.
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

void CutUtf8ToBytes(std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    size_t end = limit;
    // Steps back over continuation bytes from the first byte past the limit, so the cut lands
    // before a lead byte: "aé" (3 bytes) cut to 2 keeps "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

}  // namespace lf
