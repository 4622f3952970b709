#pragma once
// Conversions between the filter setup dialog's control texts and rule values. Any thread; pure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter_rule_set.h"

namespace lf {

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

}  // namespace lf
