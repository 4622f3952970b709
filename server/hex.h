#pragma once
// Hexadecimal text of bytes and back. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

// The value of one hex digit of either case, or -1.
int HexDigitValue(char c);

// Two hex digits per byte, no separators.
std::string HexEncode(const uint8_t* bytes, size_t count, bool upperCase);

// Takes hex digits of either case two at a time and skips every other character; a final
// single digit becomes the high half of one more byte.
std::vector<uint8_t> HexDecode(std::string_view text);

}  // namespace lf
