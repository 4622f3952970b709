#pragma once
// The order that RunSwapPass leaves, worked out without running the passes. Pure; any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace lf {

// keys[i] is the sort key of the element at position i (equal keys compare equal); direction
// +1 exchanges when a key is greater than the next one, -1 when it is smaller. Returns the
// positions in the order the exchange passes end with, in O(n log n).
std::vector<uint32_t> ExchangePassOrder(std::span<const uint32_t> keys, int direction);

}  // namespace lf
