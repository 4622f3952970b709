/*
 * Builds one GET request for the version file and sends it to the version host through
 * platform::ExchangeOnce, with a timeout, kStatusEnd and kVersionAnswerLimit. The three-digit
 * status code in the answer then chooses the verdict. A failed exchange is reported as a
 * connection error before any bytes are looked at.
 */
#include "app/version_check.h"

#include <charconv>

#include "app/endpoints.h"
#include "platform/client_socket.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

// Enough to hold the status code of "HTTP/1.1 200 ...".
constexpr size_t kStatusEnd = 12;

// The whole text must be a decimal number from 1 to 65535, or 80 is used: "8080" gives 8080, but
// "", "0", "70000" and "80x" all give 80.
uint16_t PortFrom(const std::string& text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 && value < 65536
               ? static_cast<uint16_t>(value)
               : 80;
}

}  // namespace

std::string VersionCheckRequest(std::string_view hostName) {
    return "GET /" + std::string(kVersionFileName) + " HTTP/1.1\r\n" +
           "User-Agent: " + std::string(kProgramName) + " " + std::string(kVersionText) + "\r\n" +
           "Host: " + std::string(hostName) + "\r\n\r\n";
}

VersionVerdict JudgeVersionAnswer(const VersionAnswer& answer) {
    if (answer.failed) {
        return VersionVerdict::ConnectionError;
    }
    if (answer.bytes.size() < kStatusEnd) {
        return VersionVerdict::Nothing;
    }
    // In "HTTP/1.1 200 OK", bytes 0 to 8 are "HTTP/1.1 ", so bytes 9 to 11 hold "200". The size
    // check above ensures all 12 bytes exist.
    std::string_view status = std::string_view(answer.bytes).substr(9, 3);
    if (status == "200") {
        return VersionVerdict::Latest;
    }
    if (status == "404") {
        return VersionVerdict::NewerExists;
    }
    return VersionVerdict::Nothing;
}

VersionVerdict CheckForNewerVersion(std::chrono::milliseconds timeout) {
    platform::Exchange exchange = platform::ExchangeOnce(
        VersionCheckHost(), PortFrom(VersionCheckPort()), VersionCheckRequest(MakerHost()),
        kStatusEnd, kVersionAnswerLimit, timeout);
    // Any nonzero error marks the answer as failed, whatever bytes arrived.
    return JudgeVersionAnswer({exchange.error != 0, std::move(exchange.answer)});
}

}  // namespace lf
