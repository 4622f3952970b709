#pragma once
// The log line format: a user-typed text with backslash sequences and %-tokens that becomes one
// log entry per finished connection. Any thread; pure.

#include <string>
#include <string_view>

#include "connlog/connection_record.h"

namespace lf {

// The texts one entry is built from, each already formatted as the log list shows it.
struct LogFields {
    std::string dateTime;       // %DAT
    std::string clientAddress;  // %CIP
    std::string clientName;     // %CIPR, see LogClientName
    std::string responseCode;   // %RC
    std::string fileRequested;  // %FR
    std::string userAgent;      // %UA
    std::string referrer;       // %R
    std::string elapsed;        // %E
    std::string transferred;    // %T
};

// The log entry's texts of a finished connection, formatted as the row shows them.
LogFields LogFieldsOf(const FinishedConnection& finished);

// The format's backslash sequences: "\\" is one backslash, "\r" and "\n" are a carriage return
// and a line feed; any other backslash stays as typed.
std::string ExpandLogEscapes(std::string_view format);

// One entry: the escapes expanded, then every token replaced (case-sensitively; %CIPR before
// %CIP and %RC before %R). Only the format's own text is searched for tokens: a field value
// that happens to hold "%E" or "%R" (a percent-encoded path, say) goes in unchanged.
std::string FormatLogEntry(std::string_view format, const LogFields& fields);

}  // namespace lf
