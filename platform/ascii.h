#pragma once
// ASCII text helpers the whole engine shares: case folding, hexadecimal and decimal digits. Bytes
// outside ASCII pass through unchanged, so UTF-8 text stays intact. Any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

// 'A'..'Z' folded to 'a'..'z'; every other byte as it is.
char LowerAscii(char c);

// The text with 'A'..'Z' folded to lower case.
std::string LowerCase(std::string_view text);

// The text with 'a'..'z' raised to upper case.
std::string UpperCase(std::string_view text);

// True when both texts are equal with ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Space or horizontal tab: the blanks HTTP allows around values.
inline bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks at either end.
std::string_view TrimmedBlanks(std::string_view text);

// The value of one hex digit of either case, or -1.
int HexDigitValue(char c);

// Two hex digits per byte, no separators.
std::string HexEncode(const uint8_t* bytes, size_t count, bool upperCase);

// "%XY" (upper-case digits) for one byte, appended to `out`.
void AppendPercentEncoded(std::string& out, unsigned char byte);

// The decimal digits of `value`, at least `width` of them (leading zeros), appended to `out`:
// what "%0*u" prints, without printf's cost on the per-request path.
void AppendDecimal(std::string& out, uint64_t value, int width = 1);

// The number decimal digits name: digits only, at least one, at most what 64 bits hold; anything
// else (a sign, blanks, a number too large) names none. Callers add their own limits.
std::optional<uint64_t> ReadDecimal(std::string_view digits);

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
void CutUtf8ToBytes(std::string& text, size_t limit);

// Takes hex digits of either case two at a time and skips every other character; a final
// single digit becomes the high half of one more byte.
std::vector<uint8_t> HexDecode(std::string_view text);

}  // namespace lf
