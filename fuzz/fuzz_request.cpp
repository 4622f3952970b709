// Feeds arbitrary bytes as a received request to the request reader and its header extraction.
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
    return 0;
}
