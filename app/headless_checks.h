#pragma once
// The headless program's checks before it serves: each finds one mistake in the settings and
// flags it is about to use, and says what to do about it. Main thread, before serving starts.

#include <string>

#include "app/settings_record.h"

namespace lf {

// What is wrong with the folder, interface, port and log file of `record`, or empty. An empty
// folder is no folder: the whole machine must be named ("/").
std::string ServingSettingsProblem(const SettingsRecord& record);

// Reads the password from the first line of `path` (a CR before the line end dropped); returns
// what is wrong, or empty.
std::string ReadPasswordFile(const std::string& path, std::string& password);

}  // namespace lf
