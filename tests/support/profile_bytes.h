#pragma once
// Building profile bytes by hand for the reader and writer tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace lf::test {

// "7C 55 D3" -> the three bytes; anything but hex digits separates.
inline std::string Hex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (value < 0) {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

inline std::string Le16(uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Le32(uint32_t value) {
    return Le16(static_cast<uint16_t>(value)) + Le16(static_cast<uint16_t>(value >> 16));
}

inline const std::string kSignatureBytes = Hex("7C 55 D3 92 6E 94 45 48 A5 51 F5 F1 D0 AF E4 40");

// Signature, a format name (its zero added), a version and the reserved bytes.
inline std::string ProfileHeader(std::string_view name = "Lanternfield Filter Profile",
                                 uint32_t major = 1, uint32_t minor = 0) {
    return kSignatureBytes + Le32(static_cast<uint32_t>(name.size() + 1)) + std::string(name) +
           std::string(1, '\0') + Le32(major) + Le32(minor) + std::string(16, '\0');
}

inline std::string Section(uint32_t number, std::string_view payload) {
    return Le32(number) + Le32(static_cast<uint32_t>(payload.size())) + std::string(payload);
}

}  // namespace lf::test
