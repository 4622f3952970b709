// Feeds arbitrary bytes as a received request to the request reader and its header extraction.
// Checks that every extracted value is a piece of what was received, without line breaks, that
// the method is one of the two served only when the text begins with it, and that what a row
// keeps of a value holds no control (C0, DEL, C1) and is kept as it is when cleaned again. The
// head of a request with a body is found sound only when it ends before any 0 byte and each of
// its lines is "name: value" with nothing blank before the colon; other heads are never judged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "connlog/client_text.h"
#include "server/http/request.h"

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

void CheckCellText(std::string_view value) {
    const std::string cell = lf::ClientCellText(value);
    Require(cell.size() <= lf::kMaxClientCellBytes);
    for (size_t i = 0; i < cell.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cell[i]);
        Require(byte >= 0x20 && byte != 0x7F);
        const bool c1AsUtf8 = byte == 0xC2 && i + 1 < cell.size() &&
                              static_cast<unsigned char>(cell[i + 1]) >= 0x80 &&
                              static_cast<unsigned char>(cell[i + 1]) <= 0x9F;
        Require(!c1AsUtf8);
    }
    Require(lf::ClientCellText(cell) == cell);
}

// An independent reading of what makes the head of a request with a body sound.
void CheckHeadFault(const lf::Request& request, std::string_view received) {
    using Fault = lf::Request::HeadFault;
    if (!request.HasBody()) {
        Require(request.headFault == Fault::None);
        return;
    }
    const size_t end = received.find("\r\n\r\n");
    const size_t zero = received.find('\0');
    if (zero < end) {
        Require(request.headFault == Fault::ZeroByte);
        return;
    }
    if (end == std::string_view::npos) {
        Require(request.headFault == Fault::TooLong || request.headFault == Fault::Unfinished);
        return;
    }
    if (request.headFault != Fault::None) {
        return;
    }
    // Sound: no line of the head holds a blank or control byte before its first colon.
    size_t lineStart = received.find('\n');
    while (lineStart < end) {
        ++lineStart;
        const size_t lineEnd = received.find_first_of("\r\n", lineStart);
        const std::string_view line = received.substr(lineStart, lineEnd - lineStart);
        if (line.empty()) {
            break;
        }
        const size_t colon = line.find(':');
        Require(colon != 0 && colon != std::string_view::npos);
        for (size_t i = 0; i < colon; ++i) {
            Require(static_cast<unsigned char>(line[i]) > ' ' && line[i] != 0x7F);
        }
        lineStart = received.find('\n', lineStart);
    }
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
        CheckCellText(*value);
    }
    for (const auto* value : {&request.range, &request.ifRange}) {
        if (*value) {
            CheckValue(**value, request.text);
        }
    }
    CheckHeadFault(request, received);
    Require(request.method != lf::Request::Method::Get || request.text.starts_with("GET "));
    Require(request.method != lf::Request::Method::Head || request.text.starts_with("HEAD "));
    return 0;
}
