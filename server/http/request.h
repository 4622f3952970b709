#pragma once
// One request from its first byte to its values: receiving it from the client, reading the
// request line and headers, and decoding the target.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace lf {

// The request buffer holds at most this many received bytes; one more byte stays 0.
inline constexpr size_t kRequestBufferSize = 65535;
inline constexpr size_t kMaxRequestBytes = kRequestBufferSize - 1;

struct ReceivedRequest {
    std::string bytes;
    bool clientClosed = false;  // the last receive returned 0: the request never completed
};

// Collects one request from a socket that does not block, across as many readiness reports as
// it takes. Used by one thread at a time.
class RequestReader {
public:
    // Receives what the socket has. True when reading is over: the text (up to its first 0
    // byte) holds "\r\n\r\n", the buffer is full, the client closed, or the connection failed
    // (also the effect of a termination request); also a 0 byte in the head of a PUT or POST
    // while receivingBodies() says bodies are received: that head can only be refused, at once.
    // scratch: the calling thread's buffer of kRequestBufferSize bytes.
    bool ReceiveAvailable(platform::SocketHandle socket, char* scratch,
                          const std::function<bool()>& receivingBodies = {});

    ReceivedRequest Take() { return std::move(request_); }

private:
    ReceivedRequest request_;
    size_t textEnd_ = 0;  // first 0 byte, or the size received
};

// Decoding of a target: the query is split off at the first "?" as sent, then path and query
// are each decoded once. Decoding once, after the split, is what lets a listing link reach any
// name: "%3F" is a question mark in a name, and "%25" a percent sign.
struct DecodedTarget {
    std::string path;   // decoded, before the first "?"
    std::string query;  // decoded, from the first "?" on ("?" included), or empty
};

struct Request {
    std::string text;  // the received bytes up to the first 0 byte
    // Put and Post are told apart for receiving files; with receiving off they count as Other.
    enum class Method { Get, Head, Put, Post, Other } method = Method::Other;
    std::string target;     // raw, before any decoding; may be empty
    DecodedTarget decoded;  // the target of a known method, decoded once
    std::string userAgent, referer, host, authorization;
    // Range and If-Range, when a header line bears exactly that name; empty otherwise.
    std::optional<std::string> range, ifRange;
    uint32_t clientAddress = 0;  // host byte order
    bool encrypted = false;      // it came over HTTPS, which the server's own redirects keep

    // What a request with a body says of it, by whole header lines like Range. A Content-Length
    // that is not a plain decimal number leaves contentLength empty and sets badLength.
    std::optional<uint64_t> contentLength;
    bool badLength = false;
    bool chunked = false;         // Transfer-Encoding: chunked
    bool otherEncoding = false;   // a Transfer-Encoding we do not read
    bool expectContinue = false;  // Expect: 100-continue
    std::string contentType;
    // The body's bytes that came with the head (after its blank line), as received.
    std::string bodyStart;
    // What is wrong with the head of a request with a body, which then cannot be trusted to say
    // where its body begins or ends: a 0 byte before its end, no end within the buffer, no end
    // before the connection failed, or a header line that is no "name: value" (a blank before
    // the colon, no colon).
    enum class HeadFault { None, ZeroByte, TooLong, Unfinished, BadLine };
    HeadFault headFault = HeadFault::None;

    bool IsHead() const { return method == Method::Head; }
    bool HasBody() const { return method == Method::Put || method == Method::Post; }
};

// "GET", "HEAD", "PUT", "POST": what the Digest A2 hashes; empty for Other.
std::string_view MethodName(Request::Method method);

// Extracts every value of a request from the received text (up to its first 0 byte); the one
// place that reads header lines. A header's value follows the first occurrence of its key, in
// any case, anywhere in the header lines after the request line ("X-Referer:" counts for
// "Referer:"), blanks after it skipped, up to CR or LF. Range and If-Range are stricter: the
// first line before the blank one whose name is exactly that (in any case; "If-Range:" never
// counts for "Range:"), its value trimmed of blanks. Any thread.
Request ParseRequest(std::string_view received, uint32_t clientAddress);

// True when the text is empty or holds only spaces and tabs.
bool IsBlank(std::string_view text);

// "%XY" with two hex digits (either case) becomes that byte, or nothing for byte 0; any other
// "%" stays as it is. Plus signs stay. Any thread.
std::string PercentDecode(std::string_view text);

// Splits the raw target at its first "?" and decodes both parts. Any thread.
DecodedTarget DecodeTarget(std::string_view rawTarget);

}  // namespace lf
