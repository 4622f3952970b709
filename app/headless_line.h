#pragma once
// The line the headless program prints for a finished connection.

#include <string>
#include <string_view>

#include "server/intake/server.h"

namespace lf {

// The connection in the log line format, on one line: the format's line breaks become spaces and
// the line has none at its ends.
std::string FormatHeadlessLine(std::string_view logLineFormat, const FinishedConnection& finished);

}  // namespace lf
