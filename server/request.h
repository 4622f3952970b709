#pragma once
// One received request and the values extracted from it.

#include <cstdint>
#include <string>
#include <string_view>

namespace lf {

// The request buffer holds at most this many received bytes; one more byte stays 0.
inline constexpr size_t kRequestBufferSize = 65535;
inline constexpr size_t kMaxRequestBytes = kRequestBufferSize - 1;

struct Request {
    std::string text;  // the received bytes up to the first 0 byte
    enum class Method { Get, Head, Other } method = Method::Other;
    std::string target;  // raw, before any decoding; may be empty
    std::string userAgent, referer, host, authorization;
    uint32_t clientAddress = 0;  // host byte order

    bool IsHead() const { return method == Method::Head; }
};

// Extracts every value of a request from the received text (up to its first 0 byte).
Request ParseRequest(std::string_view received, uint32_t clientAddress);

// Finds a header's value: key in lower case with its colon ("host:"); the first occurrence
// anywhere in the lower-cased text counts, blanks after it skipped, up to CR, LF or 0.
bool GetHeaderValue(std::string_view key, std::string_view requestText, std::string& value);

// True when the text is empty or holds only spaces and tabs.
bool IsBlank(std::string_view text);

}  // namespace lf
