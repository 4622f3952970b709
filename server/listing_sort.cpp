/*
 * Sorts by building a permutation of entry indices rather than moving entries. For each token, the
 * entries become small integer keys: the folded first character, a name rank, a size rank or a
 * folder flag. ExchangePassOrder reorders the current positions by those keys. Only after the last
 * token does ApplyOrder move each entry, once.
 */
#include "server/listing_sort.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>

#include "server/listing_exchange_order.h"

namespace lf {
namespace {

// Only ASCII capitals are folded; every byte from 128 up keeps its value.
unsigned char FoldedByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// An empty name gets key 0, so it sorts before any name that starts with a non-zero byte.
unsigned char FirstCharacterKey(const ListingEntry& entry) {
    return entry.name.empty() ? 0 : FoldedByte(entry.name.front());
}

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Dense numbers that compare as the keys do.
template <typename Key>
std::vector<uint32_t> RanksOf(const std::vector<Key>& keys) {
    // Indices are sorted by key, then walked in that order; the rank rises only where a key is
    // strictly greater than the one before, so equal keys share a rank. Keys {"b","a","b"} give
    // ranks {1,0,1}.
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

// Folded copies compare bytewise (as unsigned) exactly as CompareNames does, only faster.
std::vector<uint32_t> NameRanks(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> folded;
    folded.reserve(entries.size());
    for (const ListingEntry& entry : entries) {
        std::string& name = folded.emplace_back(entry.name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(FoldedByte(c)); });
    }
    return RanksOf(folded);
}

std::vector<uint32_t> SizeRanks(const std::vector<ListingEntry>& entries) {
    std::vector<int64_t> sizes;
    sizes.reserve(entries.size());
    for (const ListingEntry& entry : entries) {
        // The same int64_t cast as CompareSizes, so the ranks order the sizes exactly as that
        // comparison does.
        sizes.push_back(static_cast<int64_t>(entry.size));
    }
    return RanksOf(sizes);
}

// One key's passes over the current order (entry indices by position).
template <typename KeyOf>
void RunPasses(std::vector<uint32_t>& order, KeyOf keyOf, int direction) {
    // keys[k] is the key of the entry now at position k, so the passes start from the current
    // order.
    std::vector<uint32_t> keys(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        keys[k] = keyOf(order[k]);
    }
    // The result lists positions of the current order in their new sequence; mapping each through
    // order turns them back into entry indices.
    std::vector<uint32_t> moved = ExchangePassOrder(keys, direction);
    for (uint32_t& position : moved) {
        position = order[position];
    }
    order.swap(moved);
}

void SortOrder(const std::vector<ListingEntry>& entries, std::vector<uint32_t>& order,
               SortToken token) {
    switch (token.column) {
        case SortColumn::Name: {
            // The whole-name run starts from the order the first-character run left, and with
            // exchange passes that starting order shapes where equal keys end up.
            RunPasses(
                order, [&](uint32_t i) { return FirstCharacterKey(entries[i]); }, token.direction);
            std::vector<uint32_t> rank = NameRanks(entries);
            RunPasses(
                order, [&](uint32_t i) { return rank[i]; }, token.direction);
            break;
        }
        case SortColumn::Size: {
            std::vector<uint32_t> rank = SizeRanks(entries);
            RunPasses(
                order, [&](uint32_t i) { return rank[i]; }, token.direction);
            break;
        }
        case SortColumn::Type:
            RunPasses(
                order, [&](uint32_t i) { return entries[i].isFolder ? 0u : 1u; }, token.direction);
            break;
    }
}

// Moves every entry to its place in one sweep: position k receives entry order[k].
void ApplyOrder(std::vector<ListingEntry>& entries, std::vector<uint32_t>& order) {
    // Each cycle of the permutation is followed from its first unplaced position. Setting order[k]
    // = k marks a position done, so each entry moves once and order ends as the identity. For
    // example, with order {2,0,1}, entries {e0,e1,e2} become {e2,e0,e1}.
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

int CompareFirstCharacters(const ListingEntry& a, const ListingEntry& b) {
    return Sign(FirstCharacterKey(a), FirstCharacterKey(b));
}

int CompareNames(const ListingEntry& a, const ListingEntry& b) {
    const size_t common = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = FoldedByte(a.name[i]);
        unsigned char y = FoldedByte(b.name[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When the shorter name matches the longer one's start, the shorter sorts first: "ab" before
    // "abc".
    return Sign(a.name.size(), b.name.size());
}

int CompareSizes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(static_cast<int64_t>(a.size), static_cast<int64_t>(b.size));
}

int CompareTypes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(a.isFolder ? 0 : 1, b.isFolder ? 0 : 1);
}

bool SortListing(std::vector<ListingEntry>& entries, std::span<const SortToken> tokens) {
    // With no token or fewer than two entries there is nothing to reorder, and that counts as
    // success.
    if (tokens.empty() || entries.size() < 2) {
        return true;
    }
    std::vector<uint32_t> order;
    // Every allocation happens inside this block, while ApplyOrder only moves entries. So on
    // bad_alloc the entries are still in their first order.
    try {
        order.resize(entries.size());
        std::iota(order.begin(), order.end(), 0u);
        for (const SortToken& token : tokens) {
            SortOrder(entries, order, token);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    ApplyOrder(entries, order);
    return true;
}

}  // namespace lf
