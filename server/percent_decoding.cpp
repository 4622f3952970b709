#include "server/percent_decoding.h"

namespace lf {
namespace {

int HexValue(char c) {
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

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        int high = text[at] == '%' && at + 2 < text.size() ? HexValue(text[at + 1]) : -1;
        int low = high >= 0 ? HexValue(text[at + 2]) : -1;
        if (low < 0) {
            decoded += text[at];
            continue;
        }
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
