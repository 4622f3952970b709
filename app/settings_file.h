#pragma once
// The settings file: a small binary file next to the executable that holds the SettingsRecord.
// Start-up loads it once and saves it once; the main window saves it when it closes. These run
// on the user-interface thread (or the headless program's main thread), which owns the record.

#include <string>

#include "app/settings_prompts.h"
#include "app/settings_record.h"

namespace lf {

enum class SettingsLoadOutcome {
    Loaded,     // every field came from the file
    Truncated,  // the file ended early (or held an absurd length); the fields before it loaded
    Defaults,   // no usable file: every field has its default
};

// The settings file of the running executable: beside it, or, for an installed copy (see
// platform::SettingsFolderFor), $XDG_CONFIG_HOME/Lanternfield/lanternfield.LFS, which both
// programs read. Empty when the executable's path cannot be read.
std::string DefaultSettingsPath();

// Makes the folder of the settings file when it is missing. Only the desktop program, which
// writes the settings, calls it: the headless one leaves no folder behind.
void MakeSettingsFolder(const std::string& path);

// Writes the whole file. The old file is replaced only once the new one is complete. A file
// that cannot be written is skipped without a word; the result only tells tests and callers
// that care.
bool SaveSettings(const SettingsRecord& record, const std::string& path);

// Fills the record from the file at `path`, or with the defaults. Never fails; may ask the
// language and a "load anyway?" question and show one message through `prompts`.
SettingsLoadOutcome LoadSettings(SettingsRecord& record, const std::string& path,
                                 SettingsPrompts& prompts);
SettingsLoadOutcome LoadSettings(SettingsRecord& record, const std::string& path,
                                 SettingsPrompts& prompts, const SettingsEnvironment& environment);

}  // namespace lf
