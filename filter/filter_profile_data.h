#pragma once
// What the filter setup dialog's controls hold: the working copy of a filter profile. Profiles
// are read into it and written from it, and the rules in force are built from it.

#include <array>
#include <string>
#include <vector>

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

}  // namespace lf
