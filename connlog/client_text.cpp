#include "connlog/client_text.h"

#include <cstdint>

namespace lf {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// C0, DEL and C1: a terminal (or a log viewer) may take any of them as a command.
bool IsControlCode(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The length of the well-formed UTF-8 character at the start of text (no overlong form, no
// surrogate, nothing past U+10FFFF), with its code point; 0 when none starts there.
size_t Utf8CharacterAt(std::string_view text, uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(text[i])) {
            return 0;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

bool IsPrintableAscii(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ClientCellText(std::string_view sent) {
    if (sent.size() > kMaxClientCellBytes) {
        size_t cut = kMaxClientCellBytes;
        while (cut > 0 && IsContinuationByte(sent[cut])) {
            --cut;
        }
        sent = sent.substr(0, cut);
    }
    // What nearly every client sends, taken whole.
    if (IsPrintableAscii(sent)) {
        return std::string(sent);
    }
    std::string text;
    text.reserve(sent.size());
    while (!sent.empty()) {
        uint32_t code = 0;
        size_t length = Utf8CharacterAt(sent, code);
        if (length == 0) {
            // A byte of no character: shown as it came, unless a terminal reading bytes one by
            // one would take it for a C1 control.
            const auto byte = static_cast<unsigned char>(sent[0]);
            text.push_back(IsControlCode(byte) ? '?' : sent[0]);
            sent.remove_prefix(1);
            continue;
        }
        if (IsControlCode(code)) {
            text.push_back('?');
        } else {
            text.append(sent.substr(0, length));
        }
        sent.remove_prefix(length);
    }
    return text;
}

}  // namespace lf
