/*
 * Carries out the filter dialog's edits on a FilterProfileData working copy, plus the two paths
 * that put rules in force. Both paths end in PutFilterProfileInForce, which turns the data into
 * profile bytes and reads them back before applying.
 */
#include "filter/filter_setup.h"

#include <algorithm>
#include <utility>

namespace lf {

std::optional<int> FirstCheckedCategory(const std::array<bool, kFilterCategoryCount>& radios) {
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        if (radios[category]) {
            return category;
        }
    }
    return std::nullopt;
}

AddRangeResult AddRange(FilterProfileData& data, std::optional<int> category, uint32_t from,
                        uint32_t to) {
    // A category outside 0 to kFilterCategoryCount - 1 is treated like no checked radio.
    if (!category || *category < 0 || *category >= kFilterCategoryCount) {
        return AddRangeResult::NoCategory;
    }
    if (from == 0 || to == 0) {
        return AddRangeResult::NullAddress;
    }
    if (from > to) {
        std::swap(from, to);
    }
    std::vector<std::string>& list = data.rangeLists[*category];
    std::string item = RangeItemText({from, to});
    // Items are compared as text, so only an identical item counts as a duplicate.
    if (std::find(list.begin(), list.end(), item) != list.end()) {
        return AddRangeResult::Duplicate;
    }
    list.push_back(std::move(item));
    return AddRangeResult::Added;
}

void ClearProfileFields(FilterProfileData& data) {
    data = FilterProfileData{};
}

FilterProfileData ReadCurrentProfile(const std::optional<std::string>& currentProfilePath) {
    FilterProfileData data;
    if (currentProfilePath) {
        // The read's outcome is dropped, so opening the dialog never shows a message.
        ReadFilterProfile(data, *currentProfilePath, true, UiLanguage::English);
    }
    return data;
}

void PutFilterProfileInForce(const FilterProfileData& data, FilterRuleSet& rules) {
    FilterProfileData stored;
    // The round trip makes the rules match the file, for example a text item cut at its first zero
    // or at 65534 characters.
    ReadFilterProfileBytes(stored, FilterProfileBytes(data), true, UiLanguage::English);
    ApplyFilterProfile(stored, rules);
}

ProfileWriteOutcome ApplyFilterSetup(const FilterProfileData& data,
                                     const std::optional<std::string>& currentProfilePath,
                                     FilterRuleSet& rules) {
    ProfileWriteOutcome written;
    if (currentProfilePath) {
        // Overwrite is on, since Apply replaces the current profile. The rules below go in force
        // even when the write fails; that failure is only returned.
        written = EmitFilterProfile(data, *currentProfilePath, true);
    }
    PutFilterProfileInForce(data, rules);
    return written;
}

bool ApplyCurrentProfileSilently(const std::optional<std::string>& currentProfilePath,
                                 FilterRuleSet& rules) {
    FilterProfileData data;
    const bool loaded =
        currentProfilePath &&
        ReadFilterProfile(data, *currentProfilePath, true, UiLanguage::English).result ==
            ProfileReadResult::Loaded;
    // This runs whether or not the read succeeded, including when there is no path.
    PutFilterProfileInForce(data, rules);
    return loaded;
}

}  // namespace lf
