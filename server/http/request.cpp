#include "server/http/request.h"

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
    size_t found = headers == std::string_view::npos ? headers : lower.find(key, headers);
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

// The value after "name:" when the line starts with that name, in any case.
std::optional<std::string> NamedLineValue(std::string_view line, std::string_view lowerName) {
    if (line.size() > lowerName.size() && line[lowerName.size()] == ':' &&
        EqualsIgnoringCase(line.substr(0, lowerName.size()), lowerName)) {
        return std::string(TrimmedBlanks(line.substr(lowerName.size() + 1)));
    }
    return std::nullopt;
}

// A Content-Length value: decimal digits only, no sign, at most 19 of them.
std::optional<uint64_t> ParseContentLength(std::string_view value) {
    if (value.size() > 19) {
        return std::nullopt;
    }
    return ReadDecimal(value);
}

// The lines that describe a body, each by its whole name, the first of each.
void ReadBodyLine(std::string_view line, Request& request, bool& lengthSeen) {
    if (std::optional<std::string> length = NamedLineValue(line, "content-length")) {
        if (!lengthSeen) {
            lengthSeen = true;
            request.contentLength = ParseContentLength(*length);
            request.badLength = !request.contentLength;
        } else if (ParseContentLength(*length) != request.contentLength) {
            // Two lengths that differ: nobody can tell where the body ends.
            request.badLength = true;
        }
    } else if (std::optional<std::string> coding = NamedLineValue(line, "transfer-encoding")) {
        if (EqualsIgnoringCase(*coding, "chunked")) {
            request.chunked = true;
        } else {
            request.otherEncoding = true;
        }
    } else if (std::optional<std::string> expect = NamedLineValue(line, "expect")) {
        request.expectContinue = EqualsIgnoringCase(*expect, "100-continue");
    } else if (std::optional<std::string> type = NamedLineValue(line, "content-type")) {
        if (request.contentType.empty()) {
            request.contentType = std::move(*type);
        }
    }
}

// "name: value" with a name of visible characters right before the colon.
bool IsFieldLine(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    return std::none_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

// Range, If-Range and the body's lines by whole header lines, up to the blank line.
void ReadNamedLines(std::string_view text, Request& request) {
    bool lengthSeen = false;
    size_t lineStart = text.find('\n');
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        std::string_view line = text.substr(
            lineStart, lineEnd == std::string_view::npos ? lineEnd : lineEnd - lineStart);
        if (line.empty()) {
            break;  // the end of the header lines
        }
        if (!request.range) {
            request.range = NamedLineValue(line, "range");
        }
        if (!request.ifRange) {
            request.ifRange = NamedLineValue(line, "if-range");
        }
        ReadBodyLine(line, request, lengthSeen);
        if (!IsFieldLine(line)) {
            request.headFault = Request::HeadFault::BadLine;
        }
        lineStart = text.find('\n', lineStart);
    }
}

std::string_view ExtractTarget(std::string_view text, size_t afterMethod) {
    size_t start = afterMethod;
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    size_t end = text.find_first_of(std::string_view(" \t\r\n\0", 5), start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

// Whether the received bytes begin like the request line of a request with a body.
bool BringsABody(std::string_view bytes) {
    return bytes.starts_with("PUT ") || bytes.starts_with("POST ");
}

// Where the head of a request with a body goes wrong, judged on the bytes as received.
Request::HeadFault HeadFaultOf(std::string_view received) {
    const size_t end = received.find(kHeaderEnd);
    const size_t zero = received.find('\0');
    if (zero != std::string_view::npos && (end == std::string_view::npos || zero < end)) {
        return Request::HeadFault::ZeroByte;
    }
    if (end == std::string_view::npos) {
        return received.size() >= kMaxRequestBytes ? Request::HeadFault::TooLong
                                                   : Request::HeadFault::Unfinished;
    }
    return Request::HeadFault::None;
}

}  // namespace

bool RequestReader::ReceiveAvailable(platform::SocketHandle socket, char* scratch,
                                     const std::function<bool()>& receivingBodies) {
    std::string& bytes = request_.bytes;
    while (bytes.size() < kMaxRequestBytes) {
        long count = platform::ReceiveSome(socket, scratch, kMaxRequestBytes - bytes.size());
        if (count == platform::kWouldWait) {
            return false;
        }
        if (count < 1) {
            request_.clientClosed = count == 0;
            return true;
        }
        const size_t searchFrom = textEnd_ >= 3 ? textEnd_ - 3 : 0;
        const bool sawZero = textEnd_ < bytes.size();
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
            size_t zero = bytes.find('\0', textEnd_);
            textEnd_ = zero == std::string::npos ? bytes.size() : zero;
        }
        std::string_view text(bytes.data() + searchFrom, textEnd_ - searchFrom);
        if (text.find(kHeaderEnd) != std::string_view::npos) {
            return true;
        }
        if (textEnd_ < bytes.size() && !sawZero && BringsABody(bytes) && receivingBodies &&
            receivingBodies()) {
            return true;
        }
    }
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
    std::string lower = LowerCase(text);
    FindHeaderValue("user-agent:", text, lower, request.userAgent);
    FindHeaderValue("referer:", text, lower, request.referer);
    FindHeaderValue("host:", text, lower, request.host);
    FindHeaderValue("authorization:", text, lower, request.authorization);
    ReadNamedLines(text, request);
    constexpr Request::Method kKnown[] = {Request::Method::Head, Request::Method::Get,
                                          Request::Method::Put, Request::Method::Post};
    for (Request::Method method : kKnown) {
        std::string_view name = MethodName(method);
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == ' ') {
            request.method = method;
            request.target = ExtractTarget(text, name.size() + 1);
            request.decoded = DecodeTarget(request.target);
            break;
        }
    }
    if (!request.HasBody()) {
        request.headFault = Request::HeadFault::None;  // GET and HEAD keep their own rules
    } else {
        if (Request::HeadFault fault = HeadFaultOf(received); fault != Request::HeadFault::None) {
            request.headFault = fault;
        }
        // The body may hold 0 bytes: its start is found in the bytes as received.
        if (size_t end = received.find(kHeaderEnd); end != std::string_view::npos) {
            request.bodyStart.assign(received.substr(end + kHeaderEnd.size()));
        }
    }
    return request;
}

std::string_view MethodName(Request::Method method) {
    switch (method) {
        case Request::Method::Get:
            return "GET";
        case Request::Method::Head:
            return "HEAD";
        case Request::Method::Put:
            return "PUT";
        case Request::Method::Post:
            return "POST";
        case Request::Method::Other:
            break;
    }
    return {};
}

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

DecodedTarget DecodeTarget(std::string_view rawTarget) {
    size_t mark = rawTarget.find('?');
    if (mark == std::string_view::npos) {
        return {PercentDecode(rawTarget), {}};
    }
    return {PercentDecode(rawTarget.substr(0, mark)), PercentDecode(rawTarget.substr(mark))};
}

}  // namespace lf
