#pragma once
// What the filter setup dialog does to its working copy of a profile, without any widget: adding
// and removing range items, clearing, and putting the rules in force. The dialog (UI thread) and
// the main window's silent start call these; they touch only their arguments and the named file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter_profile.h"
#include "filter/filter_rule_set.h"

namespace lf {

// The only filter mode this program runs in: the address lists, nothing of packets or files.
inline constexpr int kAddressFilterMode = 2;

enum class AddRangeResult {
    Added,
    Duplicate,    // the list already holds the very same item; nothing to say
    NoCategory,   // no category radio is checked
    NullAddress,  // From or To is 0.0.0.0
};

// The first checked category radio in the order 1 to 5, or nothing when none is checked.
std::optional<int> FirstCheckedCategory(const std::array<bool, kFilterCategoryCount>& radios);

// Adds the range From-To (host-order addresses, swapped when From is above To) to the list of
// the category, unless the same item is there already.
AddRangeResult AddRange(FilterProfileData& data, std::optional<int> category, uint32_t from,
                        uint32_t to);

// "Clear all fields" as far as the profile goes: every list and box empty, every protocol on.
void ClearProfileFields(FilterProfileData& data);

// The current profile as the dialog opens with it: read quietly; when the file cannot be read,
// an empty profile with every protocol on.
FilterProfileData ReadCurrentProfile(const std::optional<std::string>& currentProfilePath);

// The dialog's Apply and the main window's silent start both put rules in force only here. The
// rules are built from what the current profile's bytes give back when read, so the rules of a
// restart are exactly the ones in force now.
void PutFilterProfileInForce(const FilterProfileData& data, FilterRuleSet& rules);

// Apply: saves the data as the current profile (when there is a place for it), then puts it in
// force. Returns what writing the profile has to report.
ProfileWriteOutcome ApplyFilterSetup(const FilterProfileData& data,
                                     const std::optional<std::string>& currentProfilePath,
                                     FilterRuleSet& rules);

// The silent start of both programs: what the current profile holds goes in force, as if Apply
// were pressed in a dialog that opened with it. Returns whether the profile could be read.
bool ApplyCurrentProfileSilently(const std::optional<std::string>& currentProfilePath,
                                 FilterRuleSet& rules);

}  // namespace lf
