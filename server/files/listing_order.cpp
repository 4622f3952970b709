#include "server/files/listing_order.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "platform/ascii.h"
#include "platform/enumeration_order.h"

// Why this gives the passes' order. The passes end sorted, so only the order inside a group of
// equal keys is in question. An exchange moves x, the element after a run of equal keys that
// belongs before them, in front of the run, and the run's first element to its end: x passes
// every run element and the run turns left by one; nothing else changes places. So an element
// that belongs before a group passes the group's members only by jumping over the group's run,
// and never comes back. The run of a group re-forms at the front of the group in every pass and
// takes the other members in their first order once nothing that belongs after the group stands
// between. An element that belongs before the group and starts behind exactly j of its members
// jumps while the run holds those j members, before the (j+1)-th joins. The group's final order
// is therefore: append the members in their first order, and after the j-th turn the run left
// once for every such element standing between the j-th and the (j+1)-th member (or behind the
// last).

namespace lf {
namespace {

// Counts of marked positions, by prefix.
class PositionCounter {
public:
    explicit PositionCounter(size_t n) : tree_(n + 1, 0) {}
    void Mark(uint32_t position) {
        for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
            ++tree_[i];
        }
    }
    // Marked positions below the given one.
    uint32_t Below(uint32_t position) const {
        uint32_t count = 0;
        for (size_t i = position; i > 0; i -= i & (~i + 1)) {
            count += tree_[i];
        }
        return count;
    }

private:
    std::vector<uint32_t> tree_;
};

// Slots of a sequence built by insertions, filled from the last insertion back: the k-th free
// slot is where an element inserted at index k ends up.
class FreeSlots {
public:
    explicit FreeSlots(size_t n) : tree_(n + 1, 0) {
        for (size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            if (size_t parent = i + (i & (~i + 1)); parent <= n) {
                tree_[parent] += tree_[i];
            }
        }
        for (step_ = 1; step_ * 2 <= n; step_ *= 2) {
        }
    }
    // Takes the free slot with `index` free slots before it.
    uint32_t Take(uint32_t index) {
        size_t at = 0;
        for (size_t step = step_; step > 0; step /= 2) {
            if (at + step < tree_.size() && tree_[at + step] <= index) {
                at += step;
                index -= tree_[at];
            }
        }
        for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1)) {
            --tree_[i];
        }
        return static_cast<uint32_t>(at);
    }

private:
    std::vector<uint32_t> tree_;
    size_t step_ = 1;
};

// The run of one group: members are appended at the back, turns move the front on. Kept as a
// list of insertion places and laid out at the end, so turns cost nothing.
class Run {
public:
    void Reset() {
        insertedAt_.clear();
        front_ = 0;
    }
    void Append() {
        // The back of a ring is just before its front.
        insertedAt_.push_back(front_);
        if (insertedAt_.size() > 1) {
            ++front_;
        }
    }
    void TurnLeft(uint64_t times) {
        front_ = static_cast<uint32_t>((front_ + times) % insertedAt_.size());
    }
    // Members (numbered by their appending) from the front to the back.
    std::vector<uint32_t> Members() const {
        const auto size = static_cast<uint32_t>(insertedAt_.size());
        std::vector<uint32_t> laidOut(size);
        FreeSlots slots(size);
        for (uint32_t member = size; member-- > 0;) {
            laidOut[slots.Take(insertedAt_[member])] = member;
        }
        std::rotate(laidOut.begin(), laidOut.begin() + front_, laidOut.end());
        return laidOut;
    }

private:
    std::vector<uint32_t> insertedAt_;
    uint32_t front_ = 0;
};

unsigned char FoldedByte(char c) {
    return static_cast<unsigned char>(LowerAscii(c));
}

unsigned char FirstCharacterKey(std::string_view name) {
    return name.empty() ? 0 : FoldedByte(name.front());
}

// Dense numbers that compare as the keys do.
template <typename Key>
std::vector<uint32_t> RanksOf(const std::vector<Key>& keys) {
    std::vector<uint32_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<uint32_t> rank(keys.size());
    uint32_t current = 0;
    for (size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && keys[byKey[k - 1]] < keys[byKey[k]]) {
            ++current;
        }
        rank[byKey[k]] = current;
    }
    return rank;
}

// Folded copies compare bytewise (as unsigned) exactly as names compared byte by byte do, only
// faster. They share one buffer, so a big folder does not hold a string per name.
std::vector<uint32_t> NameRanks(const ListingSortSource& entries) {
    const auto count = static_cast<uint32_t>(entries.Count());
    size_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        total += entries.Name(i).size();
    }
    std::string folded;
    folded.reserve(total);
    for (uint32_t i = 0; i < count; ++i) {
        for (char c : entries.Name(i)) {
            folded.push_back(static_cast<char>(FoldedByte(c)));
        }
    }
    std::vector<std::string_view> keys;
    keys.reserve(count);
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t length = entries.Name(i).size();
        keys.push_back(std::string_view(folded).substr(at, length));
        at += length;
    }
    return RanksOf(keys);
}

std::vector<uint32_t> SizeRanks(const ListingSortSource& entries) {
    std::vector<int64_t> sizes;
    sizes.reserve(entries.Count());
    for (uint32_t i = 0; i < entries.Count(); ++i) {
        sizes.push_back(static_cast<int64_t>(entries.Size(i)));
    }
    return RanksOf(sizes);
}

// One key's passes over the current order (entry indices by position).
template <typename KeyOf>
void RunPasses(std::vector<uint32_t>& order, KeyOf keyOf, int direction) {
    std::vector<uint32_t> keys(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        keys[k] = keyOf(order[k]);
    }
    std::vector<uint32_t> moved = ExchangePassOrder(keys, direction);
    for (uint32_t& position : moved) {
        position = order[position];
    }
    order.swap(moved);
}

// The ranks of the entries by name and by size, each worked out once, when a key first needs it.
class EntryRanks {
public:
    explicit EntryRanks(const ListingSortSource& entries) : entries_(entries) {}
    const std::vector<uint32_t>& ByName() {
        if (byName_.empty()) {
            byName_ = NameRanks(entries_);
        }
        return byName_;
    }
    const std::vector<uint32_t>& BySize() {
        if (bySize_.empty()) {
            bySize_ = SizeRanks(entries_);
        }
        return bySize_;
    }

private:
    const ListingSortSource& entries_;
    std::vector<uint32_t> byName_, bySize_;
};

void SortOrder(const ListingSortSource& entries, EntryRanks& ranks, std::vector<uint32_t>& order,
               SortToken token) {
    switch (token.column) {
        case SortColumn::Name: {
            RunPasses(
                order, [&](uint32_t i) { return FirstCharacterKey(entries.Name(i)); },
                token.direction);
            const std::vector<uint32_t>& rank = ranks.ByName();
            RunPasses(
                order, [&](uint32_t i) { return rank[i]; }, token.direction);
            break;
        }
        case SortColumn::Size: {
            const std::vector<uint32_t>& rank = ranks.BySize();
            RunPasses(
                order, [&](uint32_t i) { return rank[i]; }, token.direction);
            break;
        }
        case SortColumn::Type:
            RunPasses(
                order, [&](uint32_t i) { return entries.IsFolder(i) ? 0u : 1u; }, token.direction);
            break;
    }
}

// The entries of a vector, read in place.
class EntryVectorSource final : public ListingSortSource {
public:
    explicit EntryVectorSource(const std::vector<ListingEntry>& entries) : entries_(entries) {}
    size_t Count() const override { return entries_.size(); }
    std::string_view Name(uint32_t index) const override { return entries_[index].name; }
    uint64_t Size(uint32_t index) const override { return entries_[index].size; }
    bool IsFolder(uint32_t index) const override { return entries_[index].isFolder; }

private:
    const std::vector<ListingEntry>& entries_;
};

// Moves every entry to its place in one sweep: position k receives entry order[k].
void ApplyOrder(std::vector<ListingEntry>& entries, std::vector<uint32_t>& order) {
    for (uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) {
            continue;
        }
        ListingEntry held = std::move(entries[start]);
        uint32_t k = start;
        for (;;) {
            uint32_t from = order[k];
            order[k] = k;
            if (from == start) {
                entries[k] = std::move(held);
                break;
            }
            entries[k] = std::move(entries[from]);
            k = from;
        }
    }
}

}  // namespace

std::vector<uint32_t> ExchangePassOrder(std::span<const uint32_t> keys, int direction) {
    const auto n = static_cast<uint32_t>(keys.size());
    if (n == 0) {
        return {};
    }
    // Descending is ascending on mirrored keys.
    const uint32_t top = *std::max_element(keys.begin(), keys.end());
    auto keyAt = [&](uint32_t position) {
        return direction > 0 ? keys[position] : top - keys[position];
    };

    // Positions grouped by key, each group in position order.
    std::vector<uint32_t> groupStart(static_cast<size_t>(top) + 2, 0);
    for (uint32_t position = 0; position < n; ++position) {
        ++groupStart[keyAt(position) + 1];
    }
    for (size_t key = 1; key < groupStart.size(); ++key) {
        groupStart[key] += groupStart[key - 1];
    }
    std::vector<uint32_t> order(n);
    {
        std::vector<uint32_t> fill(groupStart.begin(), groupStart.end() - 1);
        for (uint32_t position = 0; position < n; ++position) {
            order[fill[keyAt(position)]++] = position;
        }
    }

    // Groups from the smallest key up; the counter holds every element that belongs before.
    PositionCounter before(n);
    Run run;
    std::vector<uint32_t> group;
    uint32_t counted = 0;
    for (size_t key = 0; key + 1 < groupStart.size(); ++key) {
        const uint32_t first = groupStart[key];
        const uint32_t end = groupStart[key + 1];
        if (end - first >= 2) {
            group.assign(order.begin() + first, order.begin() + end);
            run.Reset();
            for (uint32_t j = 0; j < group.size(); ++j) {
                run.Append();
                const uint32_t upTo = j + 1 < group.size() ? before.Below(group[j + 1]) : counted;
                run.TurnLeft(upTo - before.Below(group[j] + 1));
            }
            uint32_t slot = first;
            for (uint32_t member : run.Members()) {
                order[slot++] = group[member];
            }
        }
        for (uint32_t k = first; k < end; ++k) {
            before.Mark(order[k]);
        }
        counted += end - first;
    }
    return order;
}

std::optional<std::vector<uint32_t>> ListingOrder(const ListingSortSource& entries,
                                                  std::span<const SortToken> tokens) {
    try {
        std::vector<uint32_t> order(entries.Count());
        std::iota(order.begin(), order.end(), 0u);
        return ListingOrder(entries, tokens, order);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint32_t>> ListingOrder(const ListingSortSource& entries,
                                                  std::span<const SortToken> tokens,
                                                  std::span<const uint32_t> start) {
    try {
        std::vector<uint32_t> order(start.begin(), start.end());
        if (tokens.empty() || order.size() < 2) {
            return order;
        }
        EntryRanks ranks(entries);
        for (const SortToken& token : tokens) {
            SortOrder(entries, ranks, order, token);
        }
        return order;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint32_t>> EnumeratedOrder(const ListingSortSource& entries) {
    try {
        return platform::EnumerationOrder(entries.Count(),
                                          [&](uint32_t i) { return entries.Name(i); });
    } catch (const std::bad_alloc&) {
    }
    try {
        std::vector<uint32_t> order(entries.Count());
        std::iota(order.begin(), order.end(), 0u);
        return order;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool SortListing(std::vector<ListingEntry>& entries, std::span<const SortToken> tokens) {
    if (tokens.empty() || entries.size() < 2) {
        return true;
    }
    std::optional<std::vector<uint32_t>> order = ListingOrder(EntryVectorSource(entries), tokens);
    if (!order) {
        return false;
    }
    ApplyOrder(entries, *order);
    return true;
}

}  // namespace lf
