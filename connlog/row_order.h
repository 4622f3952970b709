#pragma once
// The list's comparisons of the cells of one column, and the sort that uses them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "connlog/packed_row.h"

namespace lf {

// Negative, zero or positive, ascending. The date column compares connection numbers, the
// address its four octets, Elapsed by length first, Transferred by unit, then number.
int CompareCellTexts(int column, uint32_t numberA, std::string_view a, uint32_t numberB,
                     std::string_view b);

// Sorts stably by the column, ascending or descending, with CompareCellTexts's order. Each
// row's key is worked out once, so 500,000 rows sort in well under a second.
void SortRows(std::vector<RowRef>& rows, int column, bool ascending);

}  // namespace lf
