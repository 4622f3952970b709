#pragma once
// Filter profiles: the dialog's working copy of one, its file (the bytes read and written), and
// putting it in force in a FilterRuleSet. Any thread may call these; they touch only their
// arguments and the named file (the dialog thread and the main window's start call them).
//
// Messages are not shown here: each operation returns the notice its caller shows, in the
// interface language where the message has two variants.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter_rule_set.h"
#include "platform/notice.h"
#include "platform/ui_language.h"

namespace lf {

// The five address-range categories and the five port boxes, in the order of the dialog's radio
// buttons and of the profile's sections.
enum FilterCategory : int {
    kSourceMust = 0,          // "Source IP must be in range" / "Source port must be:"
    kSourceMustNot = 1,       // "Source IP must NOT be in range" / "Source port must NOT be:"
    kDestinationMust = 2,     // "Destination IP must be in range" / "Destination port must be:"
    kDestinationMustNot = 3,  // "Destination IP must NOT be in range" / "... port must NOT be:"
    kEitherMust = 4,          // "Source or Destination IP must be in range" / "... port must be:"
};
inline constexpr int kFilterCategoryCount = 5;

// The working copy of a profile that the filter setup dialog's controls hold. Profiles are read
// into it and written from it, and the rules in force are built from it.
struct FilterProfileData {
    // Items of the five address lists, each "%u.%u.%u.%u - %u.%u.%u.%u".
    std::array<std::vector<std::string>, kFilterCategoryCount> rangeLists;
    // Texts of the five port boxes, as typed ("80, 8080;443") or as loaded ("80,8080,443").
    std::array<std::string, kFilterCategoryCount> portBoxes;
    // Items of the four string lists.
    std::vector<std::string> dataMustContain;     // "Packet data must contain at least one ..."
    std::vector<std::string> dataMustNotContain;  // "Packet data must NOT contain any ..."
    std::vector<std::string> extensionMustBe;     // "The file extension must be one of ..."
    std::vector<std::string> extensionMustNotBe;  // "The file extension must not be any ..."
    // Texts of the four size boxes; empty or not a number counts as 0.
    std::string minimumPacketSize;
    std::string maximumPacketSize;
    std::string minimumFileSize;
    std::string maximumFileSize;
    // The protocol check boxes; a cleared dialog has all five checked.
    bool tcp = true;
    bool udp = true;
    bool icmp = true;
    bool other = true;
    bool arp = true;

    friend bool operator==(const FilterProfileData&, const FilterProfileData&) = default;
};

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

// Conversions between the dialog's control texts and rule values. Pure.

// The list item of a range: "%u.%u.%u.%u - %u.%u.%u.%u" (host-order addresses).
std::string RangeItemText(IpRange range);

// The range a list item stands for: the start is the text before the first "-" less the blank
// in front of it, the end the text from two characters after the "-"; each is parsed as a dotted
// address, and a text that does not parse gives 255.255.255.255. An item without "-" stands for
// the one address it names. The start is not swapped with the end.
IpRange RangeFromItem(std::string_view item);

// Every maximal run of the digits 0 to 9 in a port box is one port, whatever separates them; a
// value above 65535 keeps its low 16 bits (values beyond 32 bits count as 4294967295 first).
std::vector<uint16_t> PortsFromBox(std::string_view text);

// The ports as a port box shows them after loading: "80,8080,443".
std::string PortBoxText(const std::vector<uint16_t>& ports);

// A size box read as an unsigned number: leading blanks skipped, digits up to the first other
// character; 0 when there is no digit or the number does not fit 32 bits.
uint32_t SizeBoxValue(std::string_view text);

// Puts data in force: the two source-address lists, must before must-not; the other sections
// decide nothing here and stay in the data.
void ApplyFilterProfile(const FilterProfileData& data, FilterRuleSet& rules);

// The current profile's file name for a filter mode (0 packet, 1 file, 2 address mode; this
// program runs in mode 2), without a folder.
std::string_view CurrentFilterProfileName(int filterMode);
// The current profile in the settings folder (platform::SettingsFolderFor: next to the
// executable unless it is installed); nothing when the executable's folder is unknown.
std::optional<std::string> CurrentFilterProfilePath(int filterMode = 2);

}  // namespace lf
