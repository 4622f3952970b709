#pragma once
// The listing's sorts as the plain exchange passes they are, with their comparisons: the
// reference that the listing's own order is held against.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "server/files/listing_order.h"

namespace lf::test {

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

inline unsigned char FoldedByte(char c) {
    return static_cast<unsigned char>(LowerAscii(c));
}

// ASCII capitals folded.
inline int CompareFirstCharacters(const ListingEntry& a, const ListingEntry& b) {
    auto first = [](const ListingEntry& e) { return e.name.empty() ? 0 : FoldedByte(e.name[0]); };
    return Sign(first(a), first(b));
}

// ASCII letters folded, bytes compared as unsigned.
inline int CompareNames(const ListingEntry& a, const ListingEntry& b) {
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

inline int CompareSizes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(static_cast<int64_t>(a.size), static_cast<int64_t>(b.size));
}

// Folders before files.
inline int CompareTypes(const ListingEntry& a, const ListingEntry& b) {
    return Sign(a.isFolder ? 0 : 1, b.isFolder ? 0 : 1);
}

// Exchange passes until one makes no exchange. Within a pass, r counts the run of equal keys
// that ends at i; an element that belongs before its neighbour (compare(a[i], a[i+1]) equals
// direction) is exchanged with the first of that run, which leaves the run rotated by one.
template <typename T, typename Compare>
void RunSwapPass(std::vector<T>& items, Compare compare, int direction) {
    if (items.size() < 2) {
        return;
    }
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        size_t run = 0;
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            int q = compare(items[i], items[i + 1]);
            if (q == 0) {
                ++run;
            } else if (q == direction) {
                std::swap(items[i + 1], items[i - run]);
                exchanged = true;
            } else {
                run = 0;
            }
        }
    }
}

}  // namespace lf::test
