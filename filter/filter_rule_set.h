#pragma once
// The lock-protected rule set that admits or refuses clients by their IPv4 address.
//
// The record has room for a whole packet-filter rule set because profiles are shared with the
// packet and file filter modes; only the two source-address lists decide anything here. The
// other fields are filled and replaced like the rest and kept for whoever reads them.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lf {

// One inclusive address range. Addresses are host order (first dotted number most significant),
// which compares exactly like the network-order bytes read as big-endian numbers.
struct IpRange {
    uint32_t start = 0;
    uint32_t end = 0;
    friend bool operator==(const IpRange&, const IpRange&) = default;
};

// Every field of the rule set, in declared order; a plain copy for readers and tests.
struct FilterRules {
    std::vector<IpRange> sourceMustRanges;          // "Source IP must be in range"
    std::vector<IpRange> sourceMustNotRanges;       // "Source IP must NOT be in range"
    std::vector<IpRange> destinationMustRanges;     // "Destination IP must be in range"
    std::vector<IpRange> destinationMustNotRanges;  // "Destination IP must NOT be in range"
    std::vector<IpRange> eitherMustRanges;          // "Source or Destination IP must be in range"
    std::vector<uint16_t> sourcePortMust;           // "Source port must be:"
    std::vector<uint16_t> sourcePortMustNot;        // "Source port must NOT be:"
    std::vector<uint16_t> destinationPortMust;      // "Destination port must be:"
    std::vector<uint16_t> destinationPortMustNot;   // "Destination port must NOT be:"
    std::vector<uint16_t> eitherPortMust;           // "Source or Dest. port must be:"
    std::vector<std::string> dataMustContain;       // packet data must contain one of these
    std::vector<std::string> dataMustNotContain;    // packet data must contain none of these
    std::vector<std::string> extensionMustBe;       // file extension must be one of these
    std::vector<std::string> extensionMustNotBe;    // file extension must be none of these
    uint32_t minimumPacketSize = 0;                 // 0 = no bound
    uint32_t maximumPacketSize = 0;
    uint32_t minimumFileSize = 0;
    uint32_t maximumFileSize = 0;
    bool allowTcp = true;
    bool allowUdp = true;
    bool allowIcmp = true;
    bool allowOther = true;
    bool allowArp = true;

    friend bool operator==(const FilterRules&, const FilterRules&) = default;
};

// The rules in force. The UI thread (or whoever applies a profile) calls the setters; the
// listener thread calls IsClientAllowed. Each call holds the rule set's own lock for its whole
// length and never calls out, so a check never sees a half-replaced list. A wholesale apply is
// one setter after another, so a check between two setters sees some lists new, some old.
class FilterRuleSet {
public:
    FilterRuleSet() = default;
    FilterRuleSet(const FilterRuleSet&) = delete;
    FilterRuleSet& operator=(const FilterRuleSet&) = delete;

    // Any thread (the listener asks for every accepted client while filtering is on).
    // clientAddress is host byte order. Admits exactly when the must-list is empty or holds the
    // address, and no must-not range holds it.
    bool IsClientAllowed(uint32_t clientAddress) const;

    // Each setter replaces its field wholesale under the lock; an empty list empties the field.
    void SetSourceMustRanges(std::vector<IpRange> ranges);
    void SetSourceMustNotRanges(std::vector<IpRange> ranges);
    void SetDestinationMustRanges(std::vector<IpRange> ranges);
    void SetDestinationMustNotRanges(std::vector<IpRange> ranges);
    void SetEitherMustRanges(std::vector<IpRange> ranges);
    void SetSourcePortMust(std::vector<uint16_t> ports);
    void SetSourcePortMustNot(std::vector<uint16_t> ports);
    void SetDestinationPortMust(std::vector<uint16_t> ports);
    void SetDestinationPortMustNot(std::vector<uint16_t> ports);
    void SetEitherPortMust(std::vector<uint16_t> ports);
    void SetDataMustContain(std::vector<std::string> texts);
    void SetDataMustNotContain(std::vector<std::string> texts);
    void SetExtensionMustBe(std::vector<std::string> extensions);
    void SetExtensionMustNotBe(std::vector<std::string> extensions);
    void SetMinimumPacketSize(uint32_t size);
    void SetMaximumPacketSize(uint32_t size);
    void SetMinimumFileSize(uint32_t size);
    void SetMaximumFileSize(uint32_t size);
    void SetAllowTcp(bool allow);
    void SetAllowUdp(bool allow);
    void SetAllowIcmp(bool allow);
    void SetAllowOther(bool allow);
    void SetAllowArp(bool allow);

    // Any thread: a copy of every field, taken under the lock.
    FilterRules Rules() const;

private:
    template <typename T>
    void Replace(T FilterRules::*field, T value);

    mutable std::mutex lock_;
    FilterRules rules_;
};

}  // namespace lf
