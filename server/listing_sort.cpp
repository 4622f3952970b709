#include "server/listing_sort.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

namespace lf {
namespace {

unsigned char FoldedByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An entry's key reduced to a number: two entries compare as their ranks do.
struct Ranked {
    uint32_t rank;
    uint32_t index;  // position of the entry before this sort
};

// Buffers of one sort, taken before the first key so that sorting itself never allocates.
struct SortWorkspace {
    std::vector<uint32_t> byKey;   // entry indices in ascending key order
    std::vector<uint32_t> rankOf;  // rank of each entry index
    std::vector<Ranked> items;     // the array the passes work on

    explicit SortWorkspace(size_t n) {
        byKey.reserve(n);
        rankOf.reserve(n);
        items.reserve(n);
    }
};

// RunSwapPass on ranks. A pass after the first stops at the last exchange of the pass before:
// that exchange left the greatest key of everything before it there, the rest was already in
// order, so nothing behind it is compared unequal in the direction again.
void RankedSwapPasses(std::vector<Ranked>& items, int direction) {
    size_t end = items.size();
    while (end > 1) {
        size_t lastExchange = 0;
        size_t run = 0;
        for (size_t i = 0; i + 1 < end; ++i) {
            int q = Sign(items[i].rank, items[i + 1].rank);
            if (q == 0) {
                ++run;
            } else if (q == direction) {
                std::swap(items[i + 1], items[i - run]);
                lastExchange = i + 1;
            } else {
                run = 0;
            }
        }
        end = lastExchange;
    }
}

// Ranks the entries by a comparison; returns the number of distinct keys.
template <typename Compare>
size_t RankBy(const std::vector<ListingEntry>& entries, Compare compare, SortWorkspace& work) {
    const auto n = static_cast<uint32_t>(entries.size());
    work.byKey.resize(n);
    work.rankOf.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        work.byKey[i] = i;
    }
    std::sort(work.byKey.begin(), work.byKey.end(),
              [&](uint32_t a, uint32_t b) { return compare(entries[a], entries[b]) < 0; });
    uint32_t rank = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (k > 0 && compare(entries[work.byKey[k - 1]], entries[work.byKey[k]]) != 0) {
            ++rank;
        }
        work.rankOf[work.byKey[k]] = rank;
    }
    return n == 0 ? 0 : rank + 1;
}

void LoadItems(SortWorkspace& work, size_t n) {
    work.items.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        work.items[i] = {work.rankOf[i], i};
    }
}

// Distinct keys have one order only, so the passes end where a plain sort does.
void LoadSortedItems(SortWorkspace& work, int direction) {
    work.items.resize(work.byKey.size());
    for (size_t k = 0; k < work.byKey.size(); ++k) {
        work.items[k] = {0, work.byKey[k]};
    }
    if (direction < 0) {
        std::reverse(work.items.begin(), work.items.end());
    }
}

// Moves every entry to its place: position k receives the entry items[k].index names.
void ApplyOrder(std::vector<ListingEntry>& entries, std::vector<Ranked>& items) {
    for (uint32_t start = 0; start < items.size(); ++start) {
        if (items[start].index == start) {
            continue;
        }
        ListingEntry held = std::move(entries[start]);
        uint32_t k = start;
        for (;;) {
            uint32_t from = items[k].index;
            items[k].index = k;
            if (from == start) {
                entries[k] = std::move(held);
                break;
            }
            entries[k] = std::move(entries[from]);
            k = from;
        }
    }
}

void SortByName(std::vector<ListingEntry>& entries, int direction, SortWorkspace& work) {
    const size_t n = entries.size();
    if (RankBy(entries, CompareNames, work) == n) {
        // The whole names decide alone; the first-character passes cannot show.
        LoadSortedItems(work, direction);
        return;
    }
    work.items.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const std::string& name = entries[i].name;
        work.items[i] = {name.empty() ? 0u : FoldedByte(name.front()), i};
    }
    RankedSwapPasses(work.items, direction);
    for (Ranked& item : work.items) {
        item.rank = work.rankOf[item.index];
    }
    RankedSwapPasses(work.items, direction);
}

void SortBySize(std::vector<ListingEntry>& entries, int direction, SortWorkspace& work) {
    if (RankBy(entries, CompareSizes, work) == entries.size()) {
        LoadSortedItems(work, direction);
        return;
    }
    LoadItems(work, entries.size());
    RankedSwapPasses(work.items, direction);
}

// Two keys: the passes settle in two rounds, so they run as written.
void SortByType(std::vector<ListingEntry>& entries, int direction, SortWorkspace& work) {
    work.items.resize(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        work.items[i] = {entries[i].isFolder ? 0u : 1u, i};
    }
    RankedSwapPasses(work.items, direction);
}

void SortEntries(std::vector<ListingEntry>& entries, SortToken token, SortWorkspace& work) {
    if (entries.size() < 2) {
        return;
    }
    switch (token.column) {
        case SortColumn::Name:
            SortByName(entries, token.direction, work);
            break;
        case SortColumn::Size:
            SortBySize(entries, token.direction, work);
            break;
        case SortColumn::Type:
            SortByType(entries, token.direction, work);
            break;
    }
    ApplyOrder(entries, work.items);
}

}  // namespace

int CompareFirstCharacters(const ListingEntry& a, const ListingEntry& b) {
    unsigned char first = a.name.empty() ? 0 : FoldedByte(a.name.front());
    unsigned char second = b.name.empty() ? 0 : FoldedByte(b.name.front());
    return Sign(first, second);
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
    return Sign(a.name.size(), b.name.size());
}

int CompareSizes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(static_cast<int64_t>(a.size), static_cast<int64_t>(b.size));
}

int CompareTypes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(a.isFolder ? 0 : 1, b.isFolder ? 0 : 1);
}

void SortEntries(std::vector<ListingEntry>& entries, SortToken token) {
    SortWorkspace work(entries.size());
    SortEntries(entries, token, work);
}

bool SortListing(std::vector<ListingEntry>& entries, std::span<const SortToken> tokens) {
    if (tokens.empty()) {
        return true;
    }
    std::optional<SortWorkspace> work;
    try {
        work.emplace(entries.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const SortToken& token : tokens) {
        SortEntries(entries, token, *work);
    }
    return true;
}

}  // namespace lf
