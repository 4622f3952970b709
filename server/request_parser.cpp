/*
 * Provides the request text helpers: lower-casing, header look-up over the whole text, target
 * extraction, and a ParseRequest that fills the method, target, client address and four header
 * values. GetHeaderValue makes its own lower-cased copy for each call, while ParseRequest makes
 * one copy and shares it across its look-ups. Neither Range lines nor the decoded target are read
 * here.
 */
#include <algorithm>
#include <cctype>

#include "server/request.h"

namespace lf {
namespace {

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

// Each char is passed to tolower as unsigned char, as tolower requires, so bytes above 0x7F do not
// become negative arguments.
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The value of every header key found in one lower-cased copy of the request text.
bool FindHeaderValue(std::string_view key, std::string_view text, std::string_view lower,
                     std::string& value) {
    // The search covers the whole text, the request line included, and the first match counts.
    size_t found = lower.find(key);
    if (found == std::string_view::npos) {
        value.clear();
        return false;
    }
    size_t start = found + key.size();
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
    value.assign(text.substr(start, end == std::string_view::npos ? end : end - start));
    return true;
}

std::string_view ExtractTarget(std::string_view text, size_t afterMethod) {
    size_t start = afterMethod;
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    size_t end = text.find_first_of(std::string_view(" \t\r\n\0", 5), start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

// key must be lower-case with its colon, since only the copy is lower-cased; value is cleared when
// the key is absent.
bool GetHeaderValue(std::string_view key, std::string_view requestText, std::string& value) {
    std::string lower = LowerCase(requestText);
    return FindHeaderValue(key, requestText, lower, value);
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

// Method matching is case-sensitive; a request that is neither "GET " nor "HEAD " keeps
// Method::Other and an empty target.
Request ParseRequest(std::string_view received, uint32_t clientAddress) {
    Request request;
    request.text.assign(received.substr(0, received.find('\0')));
    request.clientAddress = clientAddress;
    std::string_view text = request.text;
    std::string lower = LowerCase(text);
    FindHeaderValue("user-agent:", text, lower, request.userAgent);
    FindHeaderValue("referer:", text, lower, request.referer);
    FindHeaderValue("host:", text, lower, request.host);
    FindHeaderValue("authorization:", text, lower, request.authorization);
    if (text.starts_with("HEAD ")) {
        request.method = Request::Method::Head;
        request.target = ExtractTarget(text, 5);
    } else if (text.starts_with("GET ")) {
        request.method = Request::Method::Get;
        request.target = ExtractTarget(text, 4);
    }
    return request;
}

}  // namespace lf
