// Feeds an arbitrary log line format and field values to the entry formatter. The input is
// split at zero bytes: the format first, then the nine field values in token order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "connlog/log_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t zero = input.find('\0', start);
        parts.emplace_back(input.substr(start, zero - start));
        if (zero == std::string_view::npos) {
            break;
        }
        start = zero + 1;
    }
    parts.resize(10);

    lf::LogFields fields;
    fields.dateTime = parts[1];
    fields.clientName = parts[2];
    fields.clientAddress = parts[3];
    fields.responseCode = parts[4];
    fields.fileRequested = parts[5];
    fields.userAgent = parts[6];
    fields.referrer = parts[7];
    fields.elapsed = parts[8];
    fields.transferred = parts[9];

    std::string entry = lf::FormatLogEntry(parts[0], fields);
    std::string bare = lf::FormatLogEntry(parts[0], lf::LogFields{});
    // Tokens only ever shrink to nothing when the values are empty.
    if (bare.size() > lf::ExpandLogEscapes(parts[0]).size()) {
        std::abort();
    }
    size_t valueBytes = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        valueBytes += parts[i].size();
    }
    // Each value can appear at most once per token occurrence, and a token is at least 2 bytes.
    if (entry.size() > bare.size() + (parts[0].size() / 2 + 1) * valueBytes) {
        std::abort();
    }
    return 0;
}
