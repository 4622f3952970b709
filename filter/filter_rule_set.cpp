/*
 * Guards the two source-address range lists with one mutex. IsClientAllowed reads both lists under
 * it, and each setter swaps its list in under it.
 */
#include "filter/filter_rule_set.h"

#include <utility>

namespace lf {
namespace {

// A linear scan over inclusive bounds, so the range 10 to 10 holds exactly address 10.
bool AnyRangeHolds(const std::vector<IpRange>& ranges, uint32_t address) {
    for (const IpRange& range : ranges) {
        if (range.start <= address && address <= range.end) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool FilterRuleSet::IsClientAllowed(uint32_t clientAddress) const {
    std::lock_guard hold(lock_);
    // An empty must-list admits every address. The must-not list is checked after, so an address
    // held by both lists is refused.
    if (!sourceMustRanges_.empty() && !AnyRangeHolds(sourceMustRanges_, clientAddress)) {
        return false;
    }
    return !AnyRangeHolds(sourceMustNotRanges_, clientAddress);
}

void FilterRuleSet::Replace(std::vector<IpRange>& list, std::vector<IpRange> ranges) {
    // The old list is released after the lock, so a long list never lengthens a check.
    std::lock_guard hold(lock_);
    std::swap(list, ranges);
}

void FilterRuleSet::SetSourceMustRanges(std::vector<IpRange> ranges) {
    Replace(sourceMustRanges_, std::move(ranges));
}

void FilterRuleSet::SetSourceMustNotRanges(std::vector<IpRange> ranges) {
    Replace(sourceMustNotRanges_, std::move(ranges));
}

}  // namespace lf
