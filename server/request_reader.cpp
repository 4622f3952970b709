/*
 * Reads one request from a socket that does not block, stopping at the header end, the size limit,
 * a close or an error. textEnd_ remembers the first 0 byte, so each pass searches only text that
 * is new.
 */
#include "server/request_reader.h"

#include <string_view>

#include "server/request.h"

namespace lf {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

}  // namespace

bool RequestReader::ReceiveAvailable(platform::SocketHandle socket, char* scratch) {
    std::string& bytes = request_.bytes;
    // Each receive asks only for what is left below the limit, so the bytes never exceed
    // kMaxRequestBytes.
    while (bytes.size() < kMaxRequestBytes) {
        long count = platform::ReceiveSome(socket, scratch, kMaxRequestBytes - bytes.size());
        if (count == platform::kWouldWait) {
            return false;
        }
        if (count < 1) {
            request_.clientClosed = count == 0;
            return true;
        }
        // Backing up 3 bytes finds a "\r\n\r\n" split across receives.
        const size_t searchFrom = textEnd_ >= 3 ? textEnd_ - 3 : 0;
        const bool sawZero = textEnd_ < bytes.size();
        bytes.append(scratch, static_cast<size_t>(count));
        if (!sawZero) {
            size_t zero = bytes.find('\0', textEnd_);
            textEnd_ = zero == std::string::npos ? bytes.size() : zero;
        }
        std::string_view text(bytes.data() + searchFrom, textEnd_ - searchFrom);
        if (text.find(kHeaderEnd) != std::string_view::npos) {
            return true;
        }
    }
    return true;
}

}  // namespace lf
