/*
 * Counts the connections of each client address in a map that keeps only addresses holding at
 * least one, and decides admission from those counts. MayTake is asked first; Taken and Ended then
 * keep the counts as connections start and end.
 */
#include "server/intake/address_shares.h"

#include <algorithm>
#include <utility>

namespace lf {

bool AddressShares::MayTake(uint32_t address, bool descriptorsShort,
                            const std::function<bool()>& giveWay) const {
    const size_t held = HeldBy(address);
    if (held >= perAddress_) {
        return false;
    }
    if (!descriptorsShort) {
        return true;
    }
    std::optional<uint32_t> largest = LargestHolder();
    // Example while short: an address holding 5, when the largest holder also holds 5, is refused.
    // An address holding 2 asks giveWay. An address holding none also calls giveWay, but is
    // admitted whatever it returns.
    if (largest && held >= HeldBy(*largest) && held > 0) {
        return false;  // a connection of its own would give way: no gain for anyone
    }
    const bool gaveWay = giveWay();
    return gaveWay || held == 0;
}

void AddressShares::Taken(uint32_t address) {
    ++held_[address];
}

void AddressShares::Ended(uint32_t address) {
    auto found = held_.find(address);
    if (found != held_.end() && --found->second == 0) {
        held_.erase(found);
    }
}

size_t AddressShares::HeldBy(uint32_t address) const {
    auto found = held_.find(address);
    return found == held_.end() ? 0 : found->second;
}

std::optional<uint32_t> AddressShares::LargestHolder() const {
    std::optional<std::pair<size_t, uint32_t>> largest;
    for (const auto& [address, held] : held_) {
        // The most held first, then the lowest address, whatever the map's order.
        if (!largest || held > largest->first ||
            (held == largest->first && address < largest->second)) {
            largest = {held, address};
        }
    }
    return largest ? std::optional(largest->second) : std::nullopt;
}

bool DescriptorsRunShort(int newDescriptor, unsigned long descriptorLimit) {
    // A limit of 1024 keeps 128 in reserve, so descriptor 896 or above counts as short. At a limit
    // of 16 or less the first test is false and nothing counts as short; that test also keeps
    // limit - reserve from wrapping.
    const unsigned long reserve = std::clamp(descriptorLimit / 8, 16ul, 256ul);
    return descriptorLimit > reserve &&
           static_cast<unsigned long>(newDescriptor) >= descriptorLimit - reserve;
}

}  // namespace lf
