/*
 * Reads a request from a socket that does not block, then extracts the method, target, four header
 * values, the Range and If-Range lines and the percent-decoded path and query. ReceiveAvailable
 * fills the reader's bytes up to the header end or the size limit. ParseRequest cuts the text at
 * its first 0 byte and fills a Request from it. ParseRequest's helpers search one lower-cased copy
 * for the headers.
 */
#include "server/request.h"

#include <algorithm>
#include <optional>

#include "platform/ascii.h"

namespace lf {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// The value of a header key: its first occurrence in the header lines, found in one
// lower-cased copy of the request text. The request line is no header: a target such as
// "/docs?host:evil.example/" must not stand in for the Host line.
bool FindHeaderValue(std::string_view key, std::string_view text, std::string_view lower,
                     std::string& value) {
    size_t headers = text.find_first_of("\r\n");
    // The search starts at the first CR or LF, past the request line; text with no line break
    // yields no header at all.
    size_t found = headers == std::string_view::npos ? headers : lower.find(key, headers);
    if (found == std::string_view::npos) {
        value.clear();
        return false;
    }
    size_t start = found + key.size();
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    // Leading blanks are skipped and the value ends at CR, LF or 0, or at the text's end. Example:
    // "Host:  a.b\r\n" gives "a.b".
    size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
    value.assign(text.substr(start, end == std::string_view::npos ? end : end - start));
    return true;
}

// The value after "name:" when the line starts with that name, in any case.
std::optional<std::string> NamedLineValue(std::string_view line, std::string_view lowerName) {
    // The colon must follow the name directly, so "Range : x" is not matched. Example: "RANGE:
    // bytes=0-9" gives "bytes=0-9".
    if (line.size() > lowerName.size() && line[lowerName.size()] == ':' &&
        EqualsIgnoringCase(line.substr(0, lowerName.size()), lowerName)) {
        return std::string(TrimmedBlanks(line.substr(lowerName.size() + 1)));
    }
    return std::nullopt;
}

// Range and If-Range by whole header lines, the first of each, up to the blank line.
void ReadRangeLines(std::string_view text, Request& request) {
    // Starts after the first LF, so the request line is never read as a header; the loop ends when
    // both values are found, at the blank line, or at the text's end.
    size_t lineStart = text.find('\n');
    while (lineStart != std::string_view::npos && !(request.range && request.ifRange)) {
        ++lineStart;
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        std::string_view line = text.substr(
            lineStart, lineEnd == std::string_view::npos ? lineEnd : lineEnd - lineStart);
        // In "\r\n\r\n" the line after the last LF starts at the CR, so its length is 0.
        if (line.empty()) {
            break;  // the end of the header lines
        }
        if (!request.range) {
            request.range = NamedLineValue(line, "range");
        }
        if (!request.ifRange) {
            request.ifRange = NamedLineValue(line, "if-range");
        }
        // Finds the LF that ends this line; the next pass steps past it.
        lineStart = text.find('\n', lineStart);
    }
}

// Skips blanks after the method and ends at a blank, CR, LF or 0. Example: "GET  /a b" with
// afterMethod 4 gives "/a".
std::string_view ExtractTarget(std::string_view text, size_t afterMethod) {
    size_t start = afterMethod;
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    size_t end = text.find_first_of(std::string_view(" \t\r\n\0", 5), start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

// Each receive asks only for what is left below kMaxRequestBytes, so the bytes never pass that
// limit. The result is false only when the socket has nothing more for now.
bool RequestReader::ReceiveAvailable(platform::SocketHandle socket, char* scratch) {
    std::string& bytes = request_.bytes;
    while (bytes.size() < kMaxRequestBytes) {
        long count = platform::ReceiveSome(socket, scratch, kMaxRequestBytes - bytes.size());
        if (count == platform::kWouldWait) {
            return false;
        }
        // 0 means the client closed; a negative count is a failure, and clientClosed stays false.
        if (count < 1) {
            request_.clientClosed = count == 0;
            return true;
        }
        // Backs up 3 bytes so a "\r\n\r\n" split across two receives is still found. Example:
        // textEnd_ 100 gives a search from 97.
        const size_t searchFrom = textEnd_ >= 3 ? textEnd_ - 3 : 0;
        // Once a 0 byte has been seen, textEnd_ stays on it and later bytes are never searched.
        const bool sawZero = textEnd_ < bytes.size();
        // At the second piece the string reserves the full limit once, so later appends do not
        // reallocate.
        if (!bytes.empty() && bytes.capacity() < kMaxRequestBytes) {
            // A request in pieces: room for the whole limit at once, rather than doubling
            // beyond it.
            std::string whole;
            whole.reserve(kMaxRequestBytes);
            whole.append(bytes);
            bytes.swap(whole);
        }
        bytes.append(scratch, static_cast<size_t>(count));
        if (!sawZero) {
            // Only the new bytes can hold the first 0, so the search starts at the old textEnd_.
            size_t zero = bytes.find('\0', textEnd_);
            textEnd_ = zero == std::string::npos ? bytes.size() : zero;
        }
        std::string_view text(bytes.data() + searchFrom, textEnd_ - searchFrom);
        if (text.find(kHeaderEnd) != std::string_view::npos) {
            return true;
        }
    }
    // The buffer is full: reading is over even without a header end.
    return true;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

Request ParseRequest(std::string_view received, uint32_t clientAddress) {
    Request request;
    request.text.assign(received.substr(0, received.find('\0')));
    request.clientAddress = clientAddress;
    std::string_view text = request.text;
    // One lower-cased copy serves all four header searches; values are still taken from the
    // original text, so their case is kept.
    std::string lower = LowerCase(text);
    FindHeaderValue("user-agent:", text, lower, request.userAgent);
    FindHeaderValue("referer:", text, lower, request.referer);
    FindHeaderValue("host:", text, lower, request.host);
    FindHeaderValue("authorization:", text, lower, request.authorization);
    ReadRangeLines(text, request);
    // The method is matched case-sensitively and needs one space after it. "get /" stays Other and
    // its target stays empty.
    if (text.starts_with("HEAD ")) {
        request.method = Request::Method::Head;
        request.target = ExtractTarget(text, 5);
    } else if (text.starts_with("GET ")) {
        request.method = Request::Method::Get;
        request.target = ExtractTarget(text, 4);
    }
    // Only GET and HEAD targets are decoded; other methods are answered before the path is used.
    if (request.method != Request::Method::Other) {
        request.decoded = DecodeTarget(request.target);
    }
    return request;
}

// "%" with two hex digits becomes one byte, "%00" is dropped, and any other "%" is kept as it is.
// Example: "a%2Fb%00c%zz" gives "a/bc%zz".
std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        int high = text[at] == '%' && at + 2 < text.size() ? HexDigitValue(text[at + 1]) : -1;
        int low = high >= 0 ? HexDigitValue(text[at + 2]) : -1;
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

// The query keeps its leading "?". Example: "/a%20b?x=1" gives the path "/a b" and the query
// "?x=1".
DecodedTarget DecodeTarget(std::string_view rawTarget) {
    size_t mark = rawTarget.find('?');
    if (mark == std::string_view::npos) {
        return {PercentDecode(rawTarget), {}};
    }
    return {PercentDecode(rawTarget.substr(0, mark)), PercentDecode(rawTarget.substr(mark))};
}

}  // namespace lf
