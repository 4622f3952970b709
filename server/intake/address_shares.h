#pragma once
// How many connections each client address holds, so that one address cannot take what the
// others need: a cap per address, and while descriptors run short, the descriptors kept in
// reserve go to addresses that hold none yet. Not thread-safe: the server keeps it under its
// admission lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace lf {

// Twice what a benchmark's 64 concurrent clients, or a download manager's 16 to 32 parts of a
// few files, keep open from one address; a browser keeps 6 per server.
inline constexpr size_t kConnectionsPerAddress = 128;

class AddressShares {
public:
    explicit AddressShares(size_t perAddress = kConnectionsPerAddress) : perAddress_(perAddress) {}

    // Whether a new connection from the address comes in: under the cap, and while descriptors
    // run short, on the reserve when the address holds none yet, or else when it holds fewer
    // than the largest holder and a connection gives way for it (giveWay finds and ends one,
    // true when it did; asked at most once). Refusing the rest at once keeps the clients
    // waiting behind a flood moving, so that another address's turn comes.
    bool MayTake(uint32_t address, bool descriptorsShort,
                 const std::function<bool()>& giveWay) const;
    void Taken(uint32_t address);
    void Ended(uint32_t address);
    size_t HeldBy(uint32_t address) const;
    // The address that holds the most connections (the lowest of several); nothing when none.
    std::optional<uint32_t> LargestHolder() const;

private:
    const size_t perAddress_;
    std::unordered_map<uint32_t, size_t> held_;  // only addresses that hold any
};

// Whether a newly taken descriptor says that descriptors run short: Linux hands out the lowest
// free number, so every one below it is in use. An eighth of the limit (16 to 256) is kept for
// other addresses, the log, the files of downloads and listings. Any thread.
bool DescriptorsRunShort(int newDescriptor, unsigned long descriptorLimit);

}  // namespace lf
