#pragma once
// A finished connection as its log entry and the engine's callers need it; what the worker that
// finished it hands on.

#include <cstdint>
#include <string>

#include "connlog/connection_list.h"
#include "connlog/log_format.h"

namespace lf {

struct FinishedConnection {
    uint32_t connectionNumber = 0;
    uint32_t clientAddress = 0;  // host byte order
    FinishedRow row;             // texts read from the row (empty when it was gone)
    std::string responseCode, elapsed, transferred, status;
    // The log's client name, taken once as the connection finished: empty when reverse
    // resolution is off (or nobody asked for it), "_Unknown_" when the address has no name.
    std::string clientName;
};

// The log line fields of a finished connection.
inline LogFields LogFieldsOf(const FinishedConnection& finished) {
    LogFields fields;
    fields.dateTime = finished.row.dateTime;
    fields.clientAddress = finished.row.address;
    fields.clientName = finished.clientName;
    fields.responseCode = finished.responseCode;
    fields.fileRequested = finished.row.fileRequested;
    fields.userAgent = finished.row.userAgent;
    fields.referrer = finished.row.referrer;
    fields.elapsed = finished.elapsed;
    fields.transferred = finished.transferred;
    return fields;
}

}  // namespace lf
