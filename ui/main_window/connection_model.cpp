/*
 * Keeps a row table on the UI thread in step with a ConnectionList by polling its change journal.
 * Drain fetches everything after the last seen sequence number. A resync replaces all rows in one
 * reset. Otherwise Apply folds the changes into a Batch and Flush hands that batch to the view. A
 * reorder change splits the stream: the batch so far is flushed, then the rows are permuted and
 * persistent indexes move with them.
 */
#include "ui/main_window/connection_model.h"

#include <algorithm>
#include <numeric>

#include "ui/common/texts.h"

namespace lf::ui {

ConnectionModel::ConnectionModel(ConnectionList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    // The model owns the timer and polls from construction on, so Drain needs no other trigger.
    connect(&drainTimer_, &QTimer::timeout, this, &ConnectionModel::Drain);
    drainTimer_.start(kDrainIntervalMs);
}

void ConnectionModel::SetLanguage(UiLanguage language) {
    language_ = language;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int ConnectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.Size());
}

int ConnectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ConnectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const PackedRow& row = RowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            std::string_view cell = row.Cell(index.column());
            return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        }
        case Qt::TextAlignmentRole:
            return index.column() >= kColumnElapsed ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case kConnectionNumberRole:
            return QVariant::fromValue(row.Number());
        default:
            return {};
    }
}

QVariant ConnectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    // The whole title as a tip too, as for the cells: the stored widths may cut it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return Text(texts::kColumnHeaders[section], language_);
    }
    if (role == Qt::TextAlignmentRole) {
        return section >= kColumnElapsed ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

int ConnectionModel::RowOf(uint32_t connectionNumber) const {
    auto position = rows_.Find(connectionNumber);
    return position ? static_cast<int>(*position) : -1;
}

void ConnectionModel::Drain() {
    ListChanges changes = list_.ChangesSince(sequence_);
    // Advanced before anything is applied, so the same changes are not asked for again.
    sequence_ = changes.lastSequence;
    if (changes.resync) {
        beginResetModel();
        rows_.Assign(std::move(changes.rows));
        endResetModel();
        emit changed();
        return;
    }
    if (changes.changes.empty()) {
        return;
    }
    // Emitted once per drain that brings changes, before the view is told of any of them.
    emit changed();
    Batch batch;
    for (ListChange& change : changes.changes) {
        if (change.kind == ListChange::Kind::Reordered) {
            // The new order names the rows as they stand: everything before it goes out first.
            Flush(batch);
            batch = Batch{};
            Reorder(change.order);
        } else {
            Apply(change, batch);
        }
    }
    Flush(batch);
}

void ConnectionModel::Apply(ListChange& change, Batch& batch) {
    const uint32_t number = change.connectionNumber;
    // Looked up once before the switch. It tells whether this connection was inserted earlier in
    // the same batch and so is not yet in rows_.
    auto pending = batch.insertIndex.find(number);
    switch (change.kind) {
        case ListChange::Kind::Inserted:
            batch.insertIndex[number] = batch.inserts.size();
            batch.inserts.push_back(std::move(change.row));
            batch.insertDropped.push_back(false);
            break;
        case ListChange::Kind::CellChanged: {
            if (pending != batch.insertIndex.end()) {
                // A row still waiting to be appended just takes the newer cells and needs no
                // dataChanged.
                batch.inserts[pending->second] = std::move(change.row);
                break;
            }
            int row = RowOf(number);
            // Unknown numbers, and rows already marked for removal in this batch, are skipped.
            if (row < 0 || batch.removed.count(number) != 0) {
                break;
            }
            rows_.Replace(static_cast<size_t>(row), std::move(change.row));
            batch.dirty.push_back(row);
            break;
        }
        case ListChange::Kind::Removed:
            if (pending != batch.insertIndex.end()) {
                // Inserted and removed within one batch: the slot stays so the positions stored in
                // insertIndex remain valid, but AppendRows leaves it out.
                batch.insertDropped[pending->second] = true;
                batch.insertIndex.erase(pending);
            } else if (RowOf(number) >= 0) {
                batch.removed.insert(number);
            }
            break;
        case ListChange::Kind::Reordered:
            break;
    }
}

void ConnectionModel::Flush(Batch& batch) {
    // Changed rows are announced first because the positions in dirty date from before the
    // removals, and removing first would shift them. New rows go last, at the end of the table.
    EmitChangedRuns(batch);
    RemoveRows(batch);
    AppendRows(batch);
}

void ConnectionModel::EmitChangedRuns(Batch& batch) {
    std::vector<int>& dirty = batch.dirty;
    // Example: dirty [5, 3, 4, 4, 9] becomes [3, 4, 5, 9], which gives one dataChanged for rows 3
    // to 5 and one for row 9.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    size_t start = 0;
    while (start < dirty.size()) {
        size_t end = start;
        while (end + 1 < dirty.size() && dirty[end + 1] == dirty[end] + 1) {
            ++end;
        }
        emit dataChanged(index(dirty[start], 0), index(dirty[end], kColumnCount - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
        start = end + 1;
    }
}

void ConnectionModel::RemoveRows(const Batch& batch) {
    if (batch.removed.empty()) {
        return;
    }
    std::vector<size_t> doomed;
    doomed.reserve(batch.removed.size());
    // All positions are looked up before anything is removed, while RowOf still sees the old
    // table.
    for (uint32_t number : batch.removed) {
        doomed.push_back(static_cast<size_t>(RowOf(number)));
    }
    // Example: rows 7, 6, 5 and 2 sort to [7, 6, 5, 2] and give the runs (5, 7) then (2, 2).
    // Removing from the end first keeps the smaller positions valid.
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    std::vector<std::pair<size_t, size_t>> runs;  // first, last; from the end first
    for (size_t start = 0; start < doomed.size();) {
        size_t end = start;
        while (end + 1 < doomed.size() && doomed[end + 1] == doomed[end] - 1) {
            ++end;
        }
        runs.emplace_back(doomed[end], doomed[start]);
        start = end + 1;
    }
    if (runs.size() > kMostRemovalRuns) {
        // Scattered removals cost the view a pass over every row each: start it afresh instead.
        beginResetModel();
        rows_.Remove(std::move(doomed));
        endResetModel();
        return;
    }
    for (const auto& [first, last] : runs) {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        std::vector<size_t> run(last - first + 1);
        std::iota(run.begin(), run.end(), first);
        rows_.Remove(std::move(run));
        endRemoveRows();
    }
}

void ConnectionModel::AppendRows(Batch& batch) {
    // Counts the new rows that survived the batch. With 3 inserts of which one was dropped, count
    // is 2 and rows first and first + 1 are announced.
    int count =
        static_cast<int>(std::count(batch.insertDropped.begin(), batch.insertDropped.end(), false));
    if (count == 0) {
        return;
    }
    // Sent before the row count grows, so a listener can read the scroll position as it was.
    emit rowsAboutToBeAppended();
    int first = static_cast<int>(rows_.Size());
    beginInsertRows({}, first, first + count - 1);
    for (size_t i = 0; i < batch.inserts.size(); ++i) {
        if (!batch.insertDropped[i]) {
            rows_.Append(std::move(batch.inserts[i]));
        }
    }
    endInsertRows();
    emit rowsAppended();
}

void ConnectionModel::Reorder(const std::vector<uint32_t>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const size_t count = rows_.Size();
    std::vector<RowRef> sorted;
    sorted.reserve(count);
    // Maps each old position to its new one. -1 marks a row not yet placed, which also makes a
    // number named twice in the order count only once.
    std::vector<int> newIndexOf(count, -1);
    for (uint32_t number : order) {
        int old = RowOf(number);
        if (old >= 0 && newIndexOf[static_cast<size_t>(old)] < 0) {
            newIndexOf[static_cast<size_t>(old)] = static_cast<int>(sorted.size());
            sorted.push_back(rows_.At(static_cast<size_t>(old)));
        }
    }
    // Rows the order does not name (there should be none) keep their relative order at the end.
    for (size_t old = 0; old < count; ++old) {
        if (newIndexOf[old] < 0) {
            newIndexOf[old] = static_cast<int>(sorted.size());
            sorted.push_back(rows_.At(old));
        }
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // Each persistent index keeps its column and moves with its row to that row's new
        // position.
        after.append(this->index(newIndexOf[static_cast<size_t>(index.row())], index.column()));
    }
    rows_.Assign(std::move(sorted));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace lf::ui
