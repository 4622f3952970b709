#include "server/digest_params.h"

#include <cctype>

namespace lf {
namespace {

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

size_t SkipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && IsBlankChar(text[pos])) {
        ++pos;
    }
    return pos;
}

// Length of the value starting at pos: a quoted value runs to its closing quote (included);
// an unquoted one ends before a blank or comma, or takes a double quote and ends there.
size_t ScanValue(std::string_view text, size_t pos) {
    size_t end = pos;
    if (text[pos] == '"') {
        // The closing quote is the one that ends the parameter, so a quote escaped inside
        // (realm="a\"b") does not cut the value short.
        for (end = text.find('"', pos + 1); end != std::string_view::npos;
             end = text.find('"', end + 1)) {
            size_t after = SkipBlanks(text, end + 1);
            if (after == text.size() || text[after] == ',') {
                return end + 1 - pos;
            }
        }
        return text.size() - pos;
    }
    while (end < text.size()) {
        char c = text[end];
        if (IsBlankChar(c) || c == ',') {
            break;
        }
        ++end;
        if (c == '"') {
            break;
        }
    }
    return end - pos;
}

std::string Unquoted(std::string_view scanned, bool keepQuotes) {
    bool quoted = !scanned.empty() && scanned.front() == '"';
    size_t first = scanned.find_first_not_of('"');
    if (first == std::string_view::npos) {
        return keepQuotes && quoted ? "\"\"" : "";
    }
    size_t last = scanned.find_last_not_of('"');
    std::string value(scanned.substr(first, last + 1 - first));
    return keepQuotes && quoted ? '"' + value + '"' : value;
}

bool EndsName(char c) {
    return IsBlankChar(c) || c == '=' || c == ',' || c == '"';
}

}  // namespace

int GetAuthParam(std::string_view name, std::string_view authorization, std::string& value,
                 bool keepQuotes) {
    value.clear();
    std::string_view text = authorization;
    size_t pos = 0;
    while (pos < text.size()) {
        // One item: a bare word (the scheme) or name = value, separated by blanks and commas.
        while (pos < text.size() && (IsBlankChar(text[pos]) || text[pos] == ',')) {
            ++pos;
        }
        size_t nameStart = pos;
        while (pos < text.size() && !EndsName(text[pos])) {
            ++pos;
        }
        std::string_view itemName = text.substr(nameStart, pos - nameStart);
        pos = SkipBlanks(text, pos);
        if (pos >= text.size()) {
            return -1;
        }
        if (text[pos] != '=') {
            pos += text[pos] == '"' ? 1 : 0;  // a stray quote belongs to no item
            continue;
        }
        pos = SkipBlanks(text, pos + 1);
        if (pos >= text.size()) {
            return -1;
        }
        size_t length = ScanValue(text, pos);
        if (!itemName.empty() && EqualsIgnoringCase(itemName, name)) {
            value = Unquoted(text.substr(pos, length), keepQuotes);
            return static_cast<int>(length);
        }
        pos += length;
    }
    return -1;
}

DigestParams ExtractDigestParams(std::string_view authorization) {
    DigestParams params;
    GetAuthParam("username", authorization, params.username, false);
    GetAuthParam("realm", authorization, params.realm, false);
    GetAuthParam("nonce", authorization, params.nonce, false);
    GetAuthParam("uri", authorization, params.uri, false);
    GetAuthParam("response", authorization, params.response, false);
    GetAuthParam("algorithm", authorization, params.algorithm, false);
    GetAuthParam("cnonce", authorization, params.cnonce, false);
    GetAuthParam("opaque", authorization, params.opaque, false);
    GetAuthParam("qop", authorization, params.qop, false);
    GetAuthParam("nc", authorization, params.nc, false);
    return params;
}

}  // namespace lf
