#pragma once
// The line the headless program prints for a finished connection.

#include <optional>
#include <string>

#include "app/settings_record.h"
#include "server/server.h"

namespace lf {

// The connection in the log line format of the settings, on one line (line breaks of the
// format become spaces, and the line has none at its ends). reverseResolved: the client's
// name, or nothing when it has none; ignored when reverse resolution is off.
std::string FormatHeadlessLine(const FinishedConnection& finished, const SettingsRecord& record,
                               const std::optional<std::string>& reverseResolved);

}  // namespace lf
