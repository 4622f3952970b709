/*
 * RowTable keeps rows_ in display order beside index_, which holds (connection number, position)
 * pairs sorted by number, so Find is a binary search. Append, Remove and Assign each keep index_
 * consistent with rows_. Replace in the header leaves index_ untouched.
 */
#include "connlog/row_table.h"

#include <algorithm>

namespace lf {

namespace {

// Compares the number only, so lower_bound can search with a bare connection number.
bool NumberBefore(const std::pair<uint32_t, uint32_t>& entry, uint32_t number) {
    return entry.first < number;
}

}  // namespace

std::optional<size_t> RowTable::Find(uint32_t connectionNumber) const {
    auto found = std::lower_bound(index_.begin(), index_.end(), connectionNumber, NumberBefore);
    // Reaching the end or landing on a larger number both mean the number is absent.
    if (found == index_.end() || found->first != connectionNumber) {
        return std::nullopt;
    }
    return found->second;
}

void RowTable::Append(RowRef row) {
    const uint32_t number = row->Number();
    // The position is rows_.size() before the push, which is the index the new row will take.
    const auto entry = std::make_pair(number, static_cast<uint32_t>(rows_.size()));
    if (index_.empty() || index_.back().first < number) {
        index_.push_back(entry);
    } else {
        // An out-of-order number is inserted before any equal numbers, keeping index_ sorted.
        index_.insert(std::lower_bound(index_.begin(), index_.end(), number, NumberBefore), entry);
    }
    rows_.push_back(std::move(row));
}

void RowTable::Remove(std::vector<size_t> positions) {
    if (positions.empty()) {
        return;
    }
    std::sort(positions.begin(), positions.end());
    size_t kept = 0, next = 0;
    for (size_t position = 0; position < rows_.size(); ++position) {
        if (next < positions.size() && positions[next] == position) {
            ++next;
        } else {
            rows_[kept++] = std::move(rows_[position]);
        }
    }
    rows_.resize(kept);
    // The index keeps its order by number; each position moves down by the removals before it.
    size_t keptEntries = 0;
    for (const auto& [number, position] : index_) {
        // The count of removed positions below an entry is its shift. For example, removing {1,3}
        // from five rows moves the row at 4 to 2 and the row at 2 to 1.
        auto before = std::lower_bound(positions.begin(), positions.end(), position);
        if (before == positions.end() || *before != position) {
            index_[keptEntries++] = {number,
                                     position - static_cast<uint32_t>(before - positions.begin())};
        }
    }
    index_.resize(keptEntries);
}

void RowTable::Assign(std::vector<RowRef> rows) {
    rows_ = std::move(rows);
    RebuildIndex();
}

void RowTable::RebuildIndex() {
    index_.clear();
    index_.reserve(rows_.size());
    for (size_t position = 0; position < rows_.size(); ++position) {
        index_.emplace_back(rows_[position]->Number(), static_cast<uint32_t>(position));
    }
    // Pairs sort by number, then by position.
    std::sort(index_.begin(), index_.end());
}

}  // namespace lf
