/*
 * Decodes one UTF-8 character at a time by its lead byte, which fixes the length and the first
 * payload bits; each continuation byte is range-checked and adds six more bits. HoldsMultiByteUtf8
 * walks a text with it, stepping over ASCII bytes itself.
 */
#include "platform/utf8.h"

namespace lf::platform {

Utf8Step DecodeUtf8(std::string_view text, size_t& at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return Utf8Step::Decoded;
    }
    size_t length;
    char32_t value;
    // The range the second byte must fall in, which rules out overlong forms, surrogates and
    // what lies beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        // E0 needs A0 or more (no overlong form); ED allows at most 9F (no surrogates).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        // F0 needs 90 or more and F4 at most 8F, keeping to U+10000 through U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Utf8Step::Invalid;
    }
    for (size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            return Utf8Step::CutShort;
        }
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return Utf8Step::Invalid;
        }
        // E2 82 AC: 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    at += length;
    return Utf8Step::Decoded;
}

bool HoldsMultiByteUtf8(std::string_view text, bool cutAtEndAllowed) {
    bool multiByte = false;
    size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        char32_t codePoint;
        switch (DecodeUtf8(text, at, codePoint)) {
            case Utf8Step::Decoded:
                multiByte = true;
                break;
            case Utf8Step::CutShort:
                // A cut end counts only when a whole multi-byte character came before it.
                return cutAtEndAllowed && multiByte;
            case Utf8Step::Invalid:
                return false;
        }
    }
    return multiByte;
}

}  // namespace lf::platform
