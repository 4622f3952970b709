// Feeds arbitrary bytes as a received request to the request reader and the header extraction.
// Checks that every extracted value is a piece of what was received, without line breaks, and
// that the method is one of the two served only when the text begins with it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/request.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckValue(std::string_view value, std::string_view text) {
    Require(value.find_first_of("\r\n") == std::string_view::npos);
    Require(value.empty() || text.find(value) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view received(reinterpret_cast<const char*>(data), size);
    if (received.size() > lf::kMaxRequestBytes) {
        received = received.substr(0, lf::kMaxRequestBytes);
    }
    lf::Request request = lf::ParseRequest(received, 0x7F000001);
    Require(request.text == received.substr(0, received.find('\0')));
    for (const std::string* value : {&request.target, &request.userAgent, &request.referer,
                                     &request.host, &request.authorization}) {
        CheckValue(*value, request.text);
    }
    Require(request.method != lf::Request::Method::Get || request.text.starts_with("GET "));
    Require(request.method != lf::Request::Method::Head || request.text.starts_with("HEAD "));

    // Any key, looked up the way the worker looks up its headers.
    size_t colon = received.find(':');
    if (colon != std::string_view::npos && colon < 64) {
        std::string key(received.substr(0, colon + 1));
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string value = "x";
        if (lf::GetHeaderValue(key, request.text, value)) {
            CheckValue(value, request.text);
        }
    }
    return 0;
}
