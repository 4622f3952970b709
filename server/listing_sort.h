#pragma once
// The listing's sorts: repeated exchange passes, whose order among equal keys is part of what a
// client sees. Called on the connection's worker thread.

#include <span>
#include <utility>
#include <vector>

#include "server/listing_entry.h"
#include "server/listing_query.h"

namespace lf {

// The comparisons the sorts use, each giving -1, 0 or +1.
int CompareFirstCharacters(const ListingEntry& a, const ListingEntry& b);  // ASCII capitals folded
int CompareNames(const ListingEntry& a, const ListingEntry& b);            // ASCII letters folded
int CompareSizes(const ListingEntry& a, const ListingEntry& b);
int CompareTypes(const ListingEntry& a, const ListingEntry& b);  // folders before files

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

// Sorts by every token in turn, later keys reordering the result of earlier ones, into exactly
// the order RunSwapPass gives with each key's comparisons (a name key runs on the first
// characters, then on the whole names). Returns false, leaving the entries in their order, when
// the memory for sorting cannot be had.
bool SortListing(std::vector<ListingEntry>& entries, std::span<const SortToken> tokens);

}  // namespace lf
