#pragma once
// The lock-protected rule set that admits or refuses clients by their IPv4 address.

#include <cstdint>

namespace lf {

class FilterRuleSet {
public:
    // Any thread (the listener asks for every accepted client while filtering is on).
    bool IsClientAllowed(uint32_t clientAddress) const;
};

}  // namespace lf
