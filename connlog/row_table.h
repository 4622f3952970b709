#pragma once
// Rows in display order, found by connection number. Not thread-safe: the list keeps one under
// ListBusy, the view keeps its mirror on the UI thread.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "connlog/packed_row.h"

namespace lf {

class RowTable {
public:
    size_t Size() const { return rows_.size(); }
    const RowRef& At(size_t position) const { return rows_[position]; }
    const std::vector<RowRef>& Rows() const { return rows_; }

    std::optional<size_t> Find(uint32_t connectionNumber) const;
    void Append(RowRef row);
    // The row at the position becomes a newer version of itself.
    void Replace(size_t position, RowRef row) { rows_[position] = std::move(row); }
    // Removes the rows at the positions (any order, each once).
    void Remove(std::vector<size_t> positions);
    // Keeps the rows for which keep(row) holds; returns how many went.
    template <typename Keep>
    size_t RemoveUnless(Keep keep);
    // Every row at once, in a new order or after a resync.
    void Assign(std::vector<RowRef> rows);

private:
    void RebuildIndex();

    std::vector<RowRef> rows_;
    // (connection number, position), sorted by number: a quarter of a hash map's bytes, and
    // numbers arrive in increasing order, so appending keeps it sorted.
    std::vector<std::pair<uint32_t, uint32_t>> index_;
};

template <typename Keep>
size_t RowTable::RemoveUnless(Keep keep) {
    size_t kept = 0;
    for (size_t position = 0; position < rows_.size(); ++position) {
        if (keep(*rows_[position])) {
            rows_[kept++] = std::move(rows_[position]);
        }
    }
    size_t removed = rows_.size() - kept;
    if (removed != 0) {
        rows_.resize(kept);
        rows_.shrink_to_fit();
        RebuildIndex();
        index_.shrink_to_fit();
    }
    return removed;
}

}  // namespace lf
