#pragma once
// Reading UTF-8 strictly: no overlong forms, no surrogates, nothing beyond U+10FFFF. Pure; any
// thread.

#include <cstddef>
#include <string_view>

namespace lf::platform {

enum class Utf8Step {
    Decoded,   // codePoint holds the character; `at` has moved past it
    Invalid,   // the bytes at `at` begin no character
    CutShort,  // the text ends inside a character that began well
};

// Reads the character that starts at `at` (which is before the text's end).
Utf8Step DecodeUtf8(std::string_view text, size_t& at, char32_t& codePoint);

// True when the text holds at least one character of more than one byte and nothing that is
// not UTF-8; a character cut at the text's end counts as UTF-8 where `cutAtEndAllowed`.
bool HoldsMultiByteUtf8(std::string_view text, bool cutAtEndAllowed);

}  // namespace lf::platform
