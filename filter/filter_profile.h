#pragma once
// Filter profile files: reading them into the dialog's data, writing them from it, and putting
// that data in force in a FilterRuleSet. Any thread may call these; they touch only their
// arguments and the named file (the dialog thread and the main window's start call them).
//
// Messages are not shown here: each operation returns the message its caller shows, in the
// interface language where the message has two variants.

#include <optional>
#include <string>
#include <string_view>

#include "filter/filter_profile_data.h"
#include "filter/filter_rule_set.h"
#include "platform/notice.h"
#include "platform/ui_language.h"

namespace lf {

enum class ProfileReadResult {
    Loaded,              // the file's sections are in the data (a short section ends quietly)
    CannotOpen,          // the data is untouched
    NotValid,            // nothing could be read; from here on the data has been cleared
    NotSavedFile,        // wrong signature
    Misformatted,        // format name length unreadable or absurd, or the name cut short
    AllocationFailed,    // no room for the format name
    NotAProfile,         // another format name
    CorruptProfile,      // version or reserved bytes cut short
    UnsupportedVersion,  // not version 1.0
};

struct ProfileReadOutcome {
    ProfileReadResult result = ProfileReadResult::Loaded;
    Notice message;  // empty text when loaded or quiet
};

// Reads a profile into data. Except when the file cannot be opened, data is cleared first (the
// dialog's "Clear all fields"), so a rejected file leaves it cleared.
ProfileReadOutcome ReadFilterProfile(FilterProfileData& data, const std::string& path, bool quiet,
                                     UiLanguage language);
// The same, from bytes in memory (a profile that "opens" always).
ProfileReadOutcome ReadFilterProfileBytes(FilterProfileData& data, std::string_view bytes,
                                          bool quiet, UiLanguage language);

enum class ProfileWriteResult { Written, AlreadyExists, CannotCreate };

struct ProfileWriteOutcome {
    ProfileWriteResult result = ProfileWriteResult::Written;
    Notice message;  // empty text when written
};

// Writes data as a profile file; an existing file is refused unless overwrite is set.
ProfileWriteOutcome EmitFilterProfile(const FilterProfileData& data, const std::string& path,
                                      bool overwrite);
// The bytes EmitFilterProfile writes.
std::string FilterProfileBytes(const FilterProfileData& data);

// Puts data in force: all 23 setters, one after another, in the profile's section order.
void ApplyFilterProfile(const FilterProfileData& data, FilterRuleSet& rules);

// Loads the current profile next to the executable into the rule set without a word, as the
// main window does when it opens; a missing or unreadable profile leaves the rules as they are.
// Returns whether a profile was applied.
bool LoadCurrentFilterProfile(FilterRuleSet& rules);

// The current profile's file name for a filter mode (0 packet, 1 file, 2 address mode; this
// program runs in mode 2), without a folder.
std::string_view CurrentFilterProfileName(int filterMode);
// The current profile next to the executable; nothing when the executable's folder is unknown.
std::optional<std::string> CurrentFilterProfilePath(int filterMode = 2);

}  // namespace lf
