/*
 * Formats a finished connection with the log line format and flattens the result to one trimmed
 * line for standard output.
 */
#include "app/headless_line.h"

#include <algorithm>

#include "connlog/log_format.h"

namespace lf {

std::string FormatHeadlessLine(std::string_view logLineFormat, const FinishedConnection& finished) {
    std::string line = FormatLogEntry(logLineFormat, LogFieldsOf(finished));
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    size_t first = line.find_first_not_of(' ');
    size_t last = line.find_last_not_of(' ');
    // For example, "\r\n a b \n" becomes "a b". A line that is empty or all spaces gives "".
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

}  // namespace lf
