/*
 * Decodes percent escapes once in the path and once in the query, after splitting the raw target
 * at its first "?".
 */
#include "server/percent_decoding.h"

#include "server/hex.h"

namespace lf {
std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // Two more characters must follow "%". A negative HexDigitValue means no hex digit, so
        // "%4" at the end or "%zz" is copied as it is.
        int high = text[at] == '%' && at + 2 < text.size() ? HexDigitValue(text[at + 1]) : -1;
        int low = high >= 0 ? HexDigitValue(text[at + 2]) : -1;
        if (low < 0) {
            decoded += text[at];
            continue;
        }
        // Byte 0 is dropped, but its three characters are still skipped.
        if (int byte = high * 16 + low; byte != 0) {
            decoded += static_cast<char>(byte);
        }
        at += 2;
    }
    return decoded;
}

DecodedTarget DecodeTarget(std::string_view rawTarget) {
    size_t mark = rawTarget.find('?');
    if (mark == std::string_view::npos) {
        return {PercentDecode(rawTarget), {}};
    }
    return {PercentDecode(rawTarget.substr(0, mark)), PercentDecode(rawTarget.substr(mark))};
}

}  // namespace lf
