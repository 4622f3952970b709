/*
 * Mirrors the connection list as a Qt table model by polling the list's change journal every 60
 * ms, starting from the sequence last seen. A resync replaces every row under a model reset. Other
 * changes gather in a Batch, which Flush turns into grouped dataChanged, removal and append
 * notifications. A reorder flushes the pending batch before it moves the rows. index_ maps
 * connection numbers to row positions: it is rebuilt after removals and reorders and extended in
 * place by appends.
 */
#include "ui/connection_model.h"

#include <algorithm>

#include "ui/texts.h"

namespace lf::ui {

ConnectionModel::ConnectionModel(ConnectionList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    connect(&drainTimer_, &QTimer::timeout, this, &ConnectionModel::Drain);
    drainTimer_.start(kDrainIntervalMs);
}

void ConnectionModel::SetLanguage(UiLanguage language) {
    language_ = language;
    // Covering every column makes views fetch all headers again in the new language.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int ConnectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ConnectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ConnectionModel::data(const QModelIndex& index, int role) const {
    // RowAt does no bounds check, so rows past the end are rejected here.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ConnectionRow& row = RowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(row.cells[static_cast<size_t>(index.column())]);
        case Qt::TextAlignmentRole:
            // Columns from kColumnElapsed on are right-aligned, matching their headers.
            return index.column() >= kColumnElapsed ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case kConnectionNumberRole:
            return QVariant::fromValue(row.connectionNumber);
        default:
            return {};
    }
}

QVariant ConnectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Text(texts::kColumnHeaders[section], language_);
    }
    if (role == Qt::TextAlignmentRole) {
        return section >= kColumnElapsed ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

int ConnectionModel::RowOf(uint32_t connectionNumber) const {
    auto found = index_.find(connectionNumber);
    return found == index_.end() ? -1 : found->second;
}

void ConnectionModel::Drain() {
    // Storing lastSequence before applying means the next drain asks only for later changes.
    ListChanges changes = list_.ChangesSince(sequence_);
    sequence_ = changes.lastSequence;
    // A resync delivers the rows whole, so the reset discards every mirrored row and index entry.
    if (changes.resync) {
        beginResetModel();
        rows_ = std::move(changes.rows);
        RebuildIndex();
        endResetModel();
        return;
    }
    if (changes.changes.empty()) {
        return;
    }
    Batch batch;
    for (ListChange& change : changes.changes) {
        if (change.kind == ListChange::Kind::Reordered) {
            // The new order names the rows as they stand: everything before it goes out first.
            Flush(batch);
            // Flush has moved the queued rows out, so the batch starts afresh for the changes
            // after the reorder.
            batch = Batch{};
            Reorder(change.order);
        } else {
            Apply(change, batch);
        }
    }
    Flush(batch);
}

// Records one change without telling the view. Inserts queue in order, and edits to a queued
// insert go into the queued row. Edits to an existing row are written at once, and that row's
// column span is recorded. Removing a queued insert cancels it, and removing an existing row is
// collected.
void ConnectionModel::Apply(ListChange& change, Batch& batch) {
    const uint32_t number = change.connectionNumber;
    auto pending = batch.insertIndex.find(number);
    switch (change.kind) {
        case ListChange::Kind::Inserted:
            batch.insertIndex[number] = batch.inserts.size();
            batch.inserts.push_back(std::move(change.row));
            batch.insertDropped.push_back(false);
            break;
        case ListChange::Kind::CellChanged: {
            // Columns outside the table are ignored, since cells is indexed by them.
            if (change.column < 0 || change.column >= kColumnCount) {
                break;
            }
            if (pending != batch.insertIndex.end()) {
                batch.inserts[pending->second].cells[static_cast<size_t>(change.column)] =
                    std::move(change.text);
                break;
            }
            int row = RowOf(number);
            // Edits to a row already marked for removal in this batch are dropped.
            if (row < 0 || batch.removed.count(number) != 0) {
                break;
            }
            rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(change.column)] =
                std::move(change.text);
            // Edits to columns 3, then 1, then 5 of one row leave a span of 1 to 5.
            auto [entry, added] = batch.dirty.try_emplace(row, change.column, change.column);
            if (!added) {
                entry->second.first = std::min(entry->second.first, change.column);
                entry->second.second = std::max(entry->second.second, change.column);
            }
            break;
        }
        case ListChange::Kind::Removed:
            // An insert removed in the same batch never reaches the view; flagging it keeps the
            // other queued positions valid.
            if (pending != batch.insertIndex.end()) {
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
    // Changed runs go out while the dirty row numbers still match rows_, before removals shift
    // them; appends come last, after the surviving rows.
    EmitChangedRuns(batch);
    RemoveRows(batch);
    AppendRows(batch);
}

void ConnectionModel::EmitChangedRuns(const Batch& batch) {
    if (batch.dirty.empty()) {
        return;
    }
    // Copied into a vector so the rows can be sorted for grouping.
    std::vector<std::pair<int, std::pair<int, int>>> dirty(batch.dirty.begin(), batch.dirty.end());
    std::sort(dirty.begin(), dirty.end());
    size_t start = 0;
    while (start < dirty.size()) {
        size_t end = start;
        int firstColumn = dirty[start].second.first, lastColumn = dirty[start].second.second;
        // Dirty rows 2, 3, 4 and 7 give two signals: rows 2 to 4 over the union of their spans,
        // then row 7 alone.
        while (end + 1 < dirty.size() && dirty[end + 1].first == dirty[end].first + 1) {
            ++end;
            firstColumn = std::min(firstColumn, dirty[end].second.first);
            lastColumn = std::max(lastColumn, dirty[end].second.second);
        }
        emit dataChanged(index(dirty[start].first, firstColumn),
                         index(dirty[end].first, lastColumn), {Qt::DisplayRole, Qt::ToolTipRole});
        start = end + 1;
    }
}

void ConnectionModel::RemoveRows(const Batch& batch) {
    if (batch.removed.empty()) {
        return;
    }
    std::vector<int> doomed;
    doomed.reserve(batch.removed.size());
    for (uint32_t number : batch.removed) {
        doomed.push_back(RowOf(number));
    }
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    // From the end first, so the rows still to be removed keep their indexes.
    size_t start = 0;
    while (start < doomed.size()) {
        size_t end = start;
        while (end + 1 < doomed.size() && doomed[end + 1] == doomed[end] - 1) {
            ++end;
        }
        // doomed is descending, so start holds the run's last row and end its first; rows 9, 8, 7,
        // 3 remove 7 to 9 and then 3.
        int first = doomed[end], last = doomed[start];
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        start = end + 1;
    }
    // Removals shift the later rows, so every position in index_ is recomputed.
    RebuildIndex();
}

void ConnectionModel::AppendRows(Batch& batch) {
    int count =
        static_cast<int>(std::count(batch.insertDropped.begin(), batch.insertDropped.end(), false));
    if (count == 0) {
        return;
    }
    emit rowsAboutToBeAppended();
    int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + count - 1);
    for (size_t i = 0; i < batch.inserts.size(); ++i) {
        if (!batch.insertDropped[i]) {
            // Appended rows take the next positions, so their index entries are added without
            // disturbing the others.
            index_[batch.inserts[i].connectionNumber] = static_cast<int>(rows_.size());
            rows_.push_back(std::move(batch.inserts[i]));
        }
    }
    endInsertRows();
    emit rowsAppended();
}

// Moves rows into the list's order and tracks each old row's new position, so persistent indexes
// such as selections follow their rows.
void ConnectionModel::Reorder(const std::vector<uint32_t>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<ConnectionRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newIndexOf(rows_.size(), -1);
    for (uint32_t number : order) {
        int old = RowOf(number);
        // Numbers with no row are skipped, and a number named twice keeps only its first position.
        if (old >= 0 && newIndexOf[static_cast<size_t>(old)] < 0) {
            newIndexOf[static_cast<size_t>(old)] = static_cast<int>(sorted.size());
            sorted.push_back(std::move(rows_[static_cast<size_t>(old)]));
        }
    }
    // Rows the order does not name (there should be none) keep their relative order at the end.
    for (size_t old = 0; old < rows_.size(); ++old) {
        if (newIndexOf[old] < 0) {
            newIndexOf[old] = static_cast<int>(sorted.size());
            sorted.push_back(std::move(rows_[old]));
        }
    }
    // Persistent indexes are read before rows_ is replaced; the row count is unchanged, so the new
    // indexes are valid.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(newIndexOf[static_cast<size_t>(index.row())], index.column()));
    }
    rows_ = std::move(sorted);
    RebuildIndex();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ConnectionModel::RebuildIndex() {
    index_.clear();
    index_.reserve(rows_.size());
    for (size_t row = 0; row < rows_.size(); ++row) {
        index_[rows_[row].connectionNumber] = static_cast<int>(row);
    }
}

}  // namespace lf::ui
