#include "filter/filter_rule_set.h"

#include <utility>

namespace lf {
namespace {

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
    if (!rules_.sourceMustRanges.empty() &&
        !AnyRangeHolds(rules_.sourceMustRanges, clientAddress)) {
        return false;
    }
    return !AnyRangeHolds(rules_.sourceMustNotRanges, clientAddress);
}

template <typename T>
void FilterRuleSet::Replace(T FilterRules::*field, T value) {
    // The old value is released after the lock, so a long list never lengthens a check.
    {
        std::lock_guard hold(lock_);
        std::swap(rules_.*field, value);
    }
}

void FilterRuleSet::SetSourceMustRanges(std::vector<IpRange> ranges) {
    Replace(&FilterRules::sourceMustRanges, std::move(ranges));
}
void FilterRuleSet::SetSourceMustNotRanges(std::vector<IpRange> ranges) {
    Replace(&FilterRules::sourceMustNotRanges, std::move(ranges));
}
void FilterRuleSet::SetDestinationMustRanges(std::vector<IpRange> ranges) {
    Replace(&FilterRules::destinationMustRanges, std::move(ranges));
}
void FilterRuleSet::SetDestinationMustNotRanges(std::vector<IpRange> ranges) {
    Replace(&FilterRules::destinationMustNotRanges, std::move(ranges));
}
void FilterRuleSet::SetEitherMustRanges(std::vector<IpRange> ranges) {
    Replace(&FilterRules::eitherMustRanges, std::move(ranges));
}
void FilterRuleSet::SetSourcePortMust(std::vector<uint16_t> ports) {
    Replace(&FilterRules::sourcePortMust, std::move(ports));
}
void FilterRuleSet::SetSourcePortMustNot(std::vector<uint16_t> ports) {
    Replace(&FilterRules::sourcePortMustNot, std::move(ports));
}
void FilterRuleSet::SetDestinationPortMust(std::vector<uint16_t> ports) {
    Replace(&FilterRules::destinationPortMust, std::move(ports));
}
void FilterRuleSet::SetDestinationPortMustNot(std::vector<uint16_t> ports) {
    Replace(&FilterRules::destinationPortMustNot, std::move(ports));
}
void FilterRuleSet::SetEitherPortMust(std::vector<uint16_t> ports) {
    Replace(&FilterRules::eitherPortMust, std::move(ports));
}
void FilterRuleSet::SetDataMustContain(std::vector<std::string> texts) {
    Replace(&FilterRules::dataMustContain, std::move(texts));
}
void FilterRuleSet::SetDataMustNotContain(std::vector<std::string> texts) {
    Replace(&FilterRules::dataMustNotContain, std::move(texts));
}
void FilterRuleSet::SetExtensionMustBe(std::vector<std::string> extensions) {
    Replace(&FilterRules::extensionMustBe, std::move(extensions));
}
void FilterRuleSet::SetExtensionMustNotBe(std::vector<std::string> extensions) {
    Replace(&FilterRules::extensionMustNotBe, std::move(extensions));
}
void FilterRuleSet::SetMinimumPacketSize(uint32_t size) {
    Replace(&FilterRules::minimumPacketSize, size);
}
void FilterRuleSet::SetMaximumPacketSize(uint32_t size) {
    Replace(&FilterRules::maximumPacketSize, size);
}
void FilterRuleSet::SetMinimumFileSize(uint32_t size) {
    Replace(&FilterRules::minimumFileSize, size);
}
void FilterRuleSet::SetMaximumFileSize(uint32_t size) {
    Replace(&FilterRules::maximumFileSize, size);
}
void FilterRuleSet::SetAllowTcp(bool allow) {
    Replace(&FilterRules::allowTcp, allow);
}
void FilterRuleSet::SetAllowUdp(bool allow) {
    Replace(&FilterRules::allowUdp, allow);
}
void FilterRuleSet::SetAllowIcmp(bool allow) {
    Replace(&FilterRules::allowIcmp, allow);
}
void FilterRuleSet::SetAllowOther(bool allow) {
    Replace(&FilterRules::allowOther, allow);
}
void FilterRuleSet::SetAllowArp(bool allow) {
    Replace(&FilterRules::allowArp, allow);
}

FilterRules FilterRuleSet::Rules() const {
    std::lock_guard hold(lock_);
    return rules_;
}

}  // namespace lf
