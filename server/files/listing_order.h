#pragma once
// The exact order of a listing's rows. The sorts are repeated exchange passes, whose order
// among equal keys is part of what a client sees; the order they leave is worked out here
// without running the passes. Pure; called on the connection's worker thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

// One row of a folder listing: an entry of the folder, or a drive under the virtual root.
struct ListingEntry {
    std::string name;       // as the file system gives it ("." and ".." included), or "C:"
    uint64_t size = 0;      // 0 for folders and drives
    bool isFolder = false;  // folders and drives
    bool isDrive = false;
};

enum class SortColumn { Name, Size, Type };

struct SortToken {
    SortColumn column = SortColumn::Name;
    int direction = +1;  // +1 ascending ("=A"), -1 descending ("=D")

    bool operator==(const SortToken&) const = default;
};

// keys[i] is the sort key of the element at position i (equal keys compare equal); direction
// +1 exchanges when a key is greater than the next one, -1 when it is smaller. Returns the
// positions in the order the exchange passes end with, in O(n log n).
std::vector<uint32_t> ExchangePassOrder(std::span<const uint32_t> keys, int direction);

// Sorts by every token in turn, later keys reordering the result of earlier ones, into exactly
// the order the exchange passes give with each key's comparisons (a name key runs on the first
// characters, ASCII capitals folded, then on the whole names, ASCII letters folded; a size key
// on the sizes; a type key puts folders before files). Returns false, leaving the entries in
// their order, when the memory for sorting cannot be had.
bool SortListing(std::vector<ListingEntry>& entries, std::span<const SortToken> tokens);

// The entries an order is worked out for, read by index.
class ListingSortSource {
public:
    virtual ~ListingSortSource() = default;
    virtual size_t Count() const = 0;
    virtual std::string_view Name(uint32_t index) const = 0;
    virtual uint64_t Size(uint32_t index) const = 0;
    virtual bool IsFolder(uint32_t index) const = 0;
};

// The order SortListing gives, as entry indices by position, without moving the entries;
// nothing when the memory for sorting cannot be had.
std::optional<std::vector<uint32_t>> ListingOrder(const ListingSortSource& entries,
                                                  std::span<const SortToken> tokens);
// The same, the sorts starting from `start` (entry indices by position) rather than from the
// entries' own order.
std::optional<std::vector<uint32_t>> ListingOrder(const ListingSortSource& entries,
                                                  std::span<const SortToken> tokens,
                                                  std::span<const uint32_t> start);

// The entries in the order their folder enumerates them (platform/enumeration_order.h), which
// is where every listing's sorts start; the order they were added in when the memory for that
// cannot be had, and nothing when not even that can.
std::optional<std::vector<uint32_t>> EnumeratedOrder(const ListingSortSource& entries);

}  // namespace lf
