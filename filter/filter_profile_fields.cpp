/*
 * Converts the filter dialog's control texts to rule values and back: range list items to and from
 * IpRange, port boxes to port lists, and size boxes to numbers. Each function reads only its
 * argument, and the platform socket helpers parse and format dotted addresses.
 */
#include "filter/filter_profile_fields.h"

#include "platform/socket.h"

namespace lf {
namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;  // what the dotted-address parser gives for junk

// An unparsable address text becomes 255.255.255.255.
uint32_t AddressOf(std::string_view text) {
    return platform::ParseDottedIPv4(text).value_or(kNoAddress);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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
    // Dropping dash - 1 removes the blank before the dash. A leading dash gives an empty start.
    std::string_view start = item.substr(0, dash == 0 ? 0 : dash - 1);
    std::string_view end = dash + 2 <= item.size() ? item.substr(dash + 2) : std::string_view();
    return {AddressOf(start), AddressOf(end)};
}

std::vector<uint16_t> PortsFromBox(std::string_view text) {
    std::vector<uint16_t> ports;
    size_t pos = 0;
    while (pos < text.size()) {
        if (!IsDigit(text[pos])) {
            ++pos;
            continue;
        }
        uint64_t value = 0;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
            // For example, "99999999999" clamps to 4294967295 and yields port 65535.
            if (value > 0xFFFFFFFF) {
                value = 0xFFFFFFFF;
            }
        }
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
        // Loaded ports are joined with bare commas, as in "80,8080,443".
        text += std::to_string(port);
    }
    return text;
}

uint32_t SizeBoxValue(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    // Empty or all-blank text gives 0.
    if (pos == text.size() || !IsDigit(text[pos])) {
        return 0;
    }
    uint64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        // Overflow returns 0 instead of the digits read so far.
        if (value > 0xFFFFFFFF) {
            return 0;
        }
    }
    return static_cast<uint32_t>(value);
}

}  // namespace lf
