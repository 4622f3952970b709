#pragma once
// The lock-protected rule set that admits or refuses clients by their IPv4 address. Only the
// two source-address lists decide anything; a profile's other sections stay in its data
// (FilterProfileData) and are never put in force.

#include <cstdint>
#include <mutex>
#include <vector>

namespace lf {

// One inclusive address range. Addresses are host order (first dotted number most significant),
// which compares exactly like the network-order bytes read as big-endian numbers.
struct IpRange {
    uint32_t start = 0;
    uint32_t end = 0;
    friend bool operator==(const IpRange&, const IpRange&) = default;
};

// The rules in force. The UI thread (or whoever applies a profile) calls the setters; the
// listener thread calls IsClientAllowed. Each call holds the rule set's own lock for its whole
// length and never calls out, so a check never sees a half-replaced list. A wholesale apply is
// one setter after the other, so a check between the two may see one list new, the other old.
class FilterRuleSet {
public:
    FilterRuleSet() = default;
    FilterRuleSet(const FilterRuleSet&) = delete;
    FilterRuleSet& operator=(const FilterRuleSet&) = delete;

    // Any thread (the listener asks for every accepted client while filtering is on).
    // clientAddress is host byte order. Admits exactly when the must-list is empty or holds the
    // address, and no must-not range holds it.
    bool IsClientAllowed(uint32_t clientAddress) const;

    // Each setter replaces its list wholesale under the lock; an empty list empties it.
    void SetSourceMustRanges(std::vector<IpRange> ranges);
    void SetSourceMustNotRanges(std::vector<IpRange> ranges);

private:
    void Replace(std::vector<IpRange>& list, std::vector<IpRange> ranges);

    mutable std::mutex lock_;
    std::vector<IpRange> sourceMustRanges_;     // "Source IP must be in range"
    std::vector<IpRange> sourceMustNotRanges_;  // "Source IP must NOT be in range"
};

}  // namespace lf
