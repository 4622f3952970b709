// Putting a filter profile in force: what the dialog's control texts mean as rule values, and
// the current profile next to the executable.
#include <new>

#include "filter/filter_profile.h"
#include "platform/paths.h"
#include "platform/socket.h"

namespace lf {
namespace {

// Stands in for an address text the parser rejects, so junk reads as 255.255.255.255.
constexpr uint32_t kNoAddress = 0xFFFFFFFF;  // what the dotted-address parser gives for junk

uint32_t AddressOf(std::string_view text) {
    return platform::ParseDottedIPv4(text).value_or(kNoAddress);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Builds one list's new value and hands it to its setter; a value that cannot be built leaves
// the list as it was.
template <typename Build, typename Set>
void ApplyField(Build build, Set set) {
    // The build and the set both sit inside the try. Only bad_alloc is caught, so the rules keep
    // their previous list, and any other exception reaches the caller.
    try {
        auto value = build();
        set(std::move(value));
    } catch (const std::bad_alloc&) {
    }
}

// Items convert one by one in list order, and each conversion follows RangeFromItem's rules.
std::vector<IpRange> RangesOf(const std::vector<std::string>& items) {
    std::vector<IpRange> ranges;
    ranges.reserve(items.size());
    for (const std::string& item : items) {
        ranges.push_back(RangeFromItem(item));
    }
    return ranges;
}

}  // namespace

std::string RangeItemText(IpRange range) {
    return platform::FormatDottedIPv4(range.start) + " - " + platform::FormatDottedIPv4(range.end);
}

IpRange RangeFromItem(std::string_view item) {
    size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
        uint32_t address = AddressOf(item);
        return {address, address};
    }
    std::string_view start = item.substr(0, dash == 0 ? 0 : dash - 1);
    // A dash too close to the end gives an empty end text.
    std::string_view end = dash + 2 <= item.size() ? item.substr(dash + 2) : std::string_view();
    return {AddressOf(start), AddressOf(end)};
}

std::vector<uint16_t> PortsFromBox(std::string_view text) {
    std::vector<uint16_t> ports;
    size_t pos = 0;
    // Non-digits are skipped one at a time, so "80, 8080;443" gives 80, 8080 and 443.
    while (pos < text.size()) {
        if (!IsDigit(text[pos])) {
            ++pos;
            continue;
        }
        uint64_t value = 0;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
            // The clamp keeps a long digit run from overflowing the 64-bit sum. The clamped value
            // keeps 65535 as its low 16 bits.
            if (value > 0xFFFFFFFF) {
                value = 0xFFFFFFFF;
            }
        }
        // 70000 becomes 70000 & 0xFFFF, which is 4464.
        ports.push_back(static_cast<uint16_t>(value & 0xFFFF));
    }
    return ports;
}

std::string PortBoxText(const std::vector<uint16_t>& ports) {
    std::string text;
    for (uint16_t port : ports) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(port);
    }
    return text;
}

uint32_t SizeBoxValue(std::string_view text) {
    size_t pos = 0;
    // Only blanks and tabs are skipped, so "  42kb" gives 42.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    // A sign or letter first, as in "-5", gives 0.
    if (pos == text.size() || !IsDigit(text[pos])) {
        return 0;
    }
    uint64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        // "4294967296" exceeds 32 bits and gives 0, not a clamped value.
        if (value > 0xFFFFFFFF) {
            return 0;
        }
    }
    return static_cast<uint32_t>(value);
}

void ApplyFilterProfile(const FilterProfileData& data, FilterRuleSet& rules) {
    using Ranges = std::vector<IpRange>;
    const auto& lists = data.rangeLists;
    // Only the two source lists are set, must before must-not. A list whose build fails keeps its
    // previous rules.
    ApplyField([&] { return RangesOf(lists[kSourceMust]); },
               [&](Ranges v) { rules.SetSourceMustRanges(std::move(v)); });
    ApplyField([&] { return RangesOf(lists[kSourceMustNot]); },
               [&](Ranges v) { rules.SetSourceMustNotRanges(std::move(v)); });
}

std::string_view CurrentFilterProfileName(int filterMode) {
    switch (filterMode) {
        case 0:
            return "CurrentPacketModeFilterProfile.LFFP";
        case 1:
            return "CurrentFileModeFilterProfile.LFFP";
        // Mode 2 and any unknown mode share the address-mode name.
        default:
            return "CurrentFilterProfile.LFFP";
    }
}

std::optional<std::string> CurrentFilterProfilePath(int filterMode) {
    // Without the executable's full path there is no folder to keep the profile in.
    std::string folder = platform::SettingsFolderFor(platform::ExecutablePath());
    // An empty folder from SettingsFolderFor means no path can be made.
    if (folder.empty()) {
        return std::nullopt;
    }
    // The folder and name are joined with "/".
    return folder + "/" + std::string(CurrentFilterProfileName(filterMode));
}

}  // namespace lf
