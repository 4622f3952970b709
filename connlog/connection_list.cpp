/*
 * Keeps the connection rows for the log view, all behind listBusy_. Each change builds a new row
 * from the old one with With or Finishing, using the shared interner_, and puts it in place. When
 * keepJournal_ is set, every insert, cell change, removal and reorder also becomes a journal entry
 * with a sequence number. ChangesSince then hands a reader the entries newer than its sequence, or
 * a full copy of the rows once the journal has been forgotten. The journal is capped at
 * kJournalLimit entries, and a cell change that keeps the status merges into the row's newest
 * entry.
 */
#include "connlog/connection_list.h"

#include <algorithm>

#include "connlog/row_order.h"
#include "connlog/value_format.h"

namespace lf {

namespace {

// Beyond this many unread changes the journal is dropped and the view resynchronises.
constexpr size_t kJournalLimit = 100000;
// How far back a change looks for its row's entry to join.
constexpr size_t kFoldReach = 128;

}  // namespace

// Copies each cell into its own string, so the copy no longer depends on the list.
ConnectionRow ConnectionRow::From(const PackedRow& row) {
    ConnectionRow copy;
    copy.connectionNumber = row.Number();
    for (int column = 0; column < kColumnCount; ++column) {
        copy.cells[static_cast<size_t>(column)] = row.Cell(column);
    }
    return copy;
}

int CompareCells(int column, const ConnectionRow& a, const ConnectionRow& b) {
    return CompareCellTexts(column, a.connectionNumber, a.cells[static_cast<size_t>(column)],
                            b.connectionNumber, b.cells[static_cast<size_t>(column)]);
}

// Without the journal, nothing is recorded, and only the row table is kept.
ConnectionList::ConnectionList(bool keepJournal) : keepJournal_(keepJournal) {}

ConnectionList::~ConnectionList() = default;

// The row is built and its entry journaled under the same lock as the append. Journal order thus
// matches row order, and the returned index is the row's position at the time of the append.
int ConnectionList::InsertRow(std::string_view address, uint32_t connectionNumber,
                              std::string_view dateTime) {
    PackedRow::Cells cells{};
    cells[kColumnAddress] = address;
    cells[kColumnStatus] = kStatusConnected;
    cells[kColumnDateTime] = dateTime;

    std::lock_guard lock(listBusy_);
    RowRef row = PackedRow::Make(connectionNumber, cells, interner_);
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::Inserted;
        change.connectionNumber = connectionNumber;
        change.row = row;
        JournalLocked(std::move(change));
    }
    rows_.Append(std::move(row));
    return static_cast<int>(rows_.Size() - 1);
}

void ConnectionList::SetCell(uint32_t connectionNumber, int column, std::string_view text) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    std::lock_guard lock(listBusy_);
    if (auto position = rows_.Find(connectionNumber)) {
        // An unknown number, such as a row already cleared, is ignored.
        ReplaceLocked(*position, rows_.At(*position)->With({{column, text}}, interner_), column);
    }
}

bool ConnectionList::SetCellsWhileRunning(
    uint32_t connectionNumber, std::initializer_list<std::pair<int, std::string_view>> cells) {
    std::lock_guard lock(listBusy_);
    auto position = rows_.Find(connectionNumber);
    // False for unknown or finished rows, so late updates from helpers never overwrite the cells
    // of a finished row.
    if (!position || rows_.At(*position)->Finished()) {
        return false;
    }
    // Only the first pair's column goes into the journal entry, so `cells` must not be empty.
    ReplaceLocked(*position, rows_.At(*position)->With(cells, interner_), cells.begin()->first);
    return true;
}

bool ConnectionList::SetCellWhileRunning(uint32_t connectionNumber, int column,
                                         std::string_view text) {
    if (column < 0 || column >= kColumnCount) {
        return false;
    }
    return SetCellsWhileRunning(connectionNumber, {{column, text}});
}

void ConnectionList::ReplaceLocked(size_t position, RowRef row, int column) {
    // The new row is first offered to the journal's newest entry for this row. A CellChanged entry
    // is added only when that fails. Column -1 stands for several columns at once.
    if (keepJournal_ && !FoldIntoJournalLocked(*rows_.At(position), row)) {
        ListChange change;
        change.kind = ListChange::Kind::CellChanged;
        change.connectionNumber = row->Number();
        change.column = column;
        change.row = row;
        JournalLocked(std::move(change));
    }
    rows_.Replace(position, std::move(row));
}

// A change that keeps the row's status replaces the row in the journal's newest entry for it: the
// view takes one row for several cells, and the versions in between go on the writer's thread.
// A new status is an entry of its own, so the journal still shows every status a row went through.
bool ConnectionList::FoldIntoJournalLocked(const PackedRow& before, const RowRef& after) {
    // Example: a "Connected" row that gets its user agent keeps its status and merges. FinishRow
    // sets a new status and gets an entry of its own.
    if (before.Cell(kColumnStatus) != after->Cell(kColumnStatus)) {
        return false;
    }
    ListChange* newest = NewestEntryLocked(after->Number());
    if (newest == nullptr) {
        return false;
    }
    newest->row = after;
    // A fresh sequence, so a reader that has already drained past the old one still gets the new
    // row.
    newest->sequence = nextSequence_++;
    return true;
}

// Looked for among the last entries only, since a connection's changes follow each other closely,
// and never across a reorder, since what comes after one must stay after it.
ListChange* ConnectionList::NewestEntryLocked(uint32_t connectionNumber) {
    // Example: with 300 entries, only entries 299 down to 172 are searched.
    const size_t oldest = journal_.size() > kFoldReach ? journal_.size() - kFoldReach : 0;
    for (size_t entry = journal_.size(); entry-- > oldest;) {
        ListChange& change = journal_[entry];
        if (change.kind == ListChange::Kind::Reordered) {
            return nullptr;
        }
        if (change.connectionNumber == connectionNumber) {
            // After a Removed entry, the number's row is gone, and a merge would bring it back.
            return change.kind == ListChange::Kind::Removed ? nullptr : &change;
        }
    }
    return nullptr;
}

void ConnectionList::FinishRow(uint32_t connectionNumber, std::string_view elapsed,
                               std::string_view transferred, std::string_view responseCode,
                               std::string_view finalStatus, bool autoClear) {
    FinishRowWith(connectionNumber,
                  {{kColumnElapsed, elapsed},
                   {kColumnTransferred, transferred},
                   {kColumnResponseCode, responseCode},
                   {kColumnStatus, finalStatus}},
                  autoClear);
}

void ConnectionList::Finish(const FinishedConnection& finished, bool autoClear) {
    // This end leaves the row as it is.
    if (finished.end == ConnectionEnd::ListingAllocationFailed) {
        return;
    }
    // The request's texts too: the helpers may not have shown them yet.
    FinishRowWith(finished.connectionNumber,
                  {{kColumnFileRequested, finished.fileRequested},
                   {kColumnUserAgent, finished.userAgent},
                   {kColumnReferrer, finished.referrer},
                   {kColumnElapsed, FormatDuration(finished.elapsedMillis)},
                   {kColumnTransferred, FormatByteSize(finished.transferred)},
                   {kColumnResponseCode, finished.responseCode},
                   {kColumnStatus, StatusText(finished.end)}},
                  autoClear);
}

void ConnectionList::FinishRowWith(uint32_t connectionNumber,
                                   std::initializer_list<std::pair<int, std::string_view>> cells,
                                   bool autoClear) {
    std::lock_guard lock(listBusy_);
    auto position = rows_.Find(connectionNumber);
    if (!position) {
        return;
    }
    RowRef row = rows_.At(*position)->Finishing(cells, interner_);
    if (!autoClear) {
        // -1 marks a change to several cells, including the status.
        ReplaceLocked(*position, std::move(row), -1);
        return;
    }
    // The journal records only the removal, so a view never sees the finished cells.
    rows_.Remove({*position});
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::Removed;
        change.connectionNumber = connectionNumber;
        JournalLocked(std::move(change));
    }
}

void ConnectionList::ClearFinished() {
    std::lock_guard lock(listBusy_);
    std::vector<uint32_t> removed;
    // RemoveUnless keeps rows for which the predicate returns true, so it removes the finished
    // ones and returns their count. At most kJournalLimit + 1 numbers are collected, enough to
    // know the limit is passed.
    size_t count = rows_.RemoveUnless([&](const PackedRow& row) {
        if (row.Finished() && keepJournal_ && removed.size() <= kJournalLimit) {
            removed.push_back(row.Number());
        }
        return !row.Finished();
    });
    if (!keepJournal_ || count == 0) {
        return;
    }
    // Example: 99,990 entries plus 20 removals pass 100,000. The journal is forgotten, and the
    // reader gets a full copy.
    if (journal_.size() + count > kJournalLimit) {
        ForgetJournalLocked();
        return;
    }
    for (uint32_t number : removed) {
        ListChange change;
        change.kind = ListChange::Kind::Removed;
        change.connectionNumber = number;
        JournalLocked(std::move(change));
    }
}

void ConnectionList::SortByColumn(int column) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    std::lock_guard lock(listBusy_);
    std::vector<RowRef> rows = rows_.Rows();
    SortRows(rows, column, sortAscending_);
    rows_.Assign(std::move(rows));
    // The direction flips after every sort, whichever column is sorted.
    sortAscending_ = !sortAscending_;
    if (keepJournal_) {
        ListChange change;
        // The entry carries the complete new order, by connection number.
        change.kind = ListChange::Kind::Reordered;
        change.order.reserve(rows_.Size());
        for (const RowRef& row : rows_.Rows()) {
            change.order.push_back(row->Number());
        }
        JournalLocked(std::move(change));
    }
}

// Nullopt for an unknown number or an out-of-range column. The text is copied while the lock is
// held.
std::optional<std::string> ConnectionList::Cell(uint32_t connectionNumber, int column) const {
    std::lock_guard lock(listBusy_);
    auto position = rows_.Find(connectionNumber);
    if (!position || column < 0 || column >= kColumnCount) {
        return std::nullopt;
    }
    return std::string(rows_.At(*position)->Cell(column));
}

// Only the row references are taken under the lock. They are expanded into strings after the lock
// is released, so writers wait less.
std::vector<ConnectionRow> ConnectionList::Rows() const {
    std::vector<RowRef> rows;
    {
        std::lock_guard lock(listBusy_);
        rows = rows_.Rows();
    }
    std::vector<ConnectionRow> copies;
    copies.reserve(rows.size());
    for (const RowRef& row : rows) {
        copies.push_back(ConnectionRow::From(*row));
    }
    return copies;
}

size_t ConnectionList::RowCount() const {
    std::lock_guard lock(listBusy_);
    return rows_.Size();
}

ListChanges ConnectionList::ChangesSince(uint64_t sequence) {
    ListChanges result;
    std::lock_guard lock(listBusy_);
    result.lastSequence = nextSequence_ - 1;
    // The reader's next sequence is older than the oldest kept entry, so changes were forgotten.
    // It gets all rows instead, for example reader 400 against journalStart_ 500.
    if (sequence + 1 < journalStart_) {
        result.resync = true;
        result.rows = rows_.Rows();
    } else if (sequence + 1 == journalStart_) {
        result.changes.swap(journal_);  // the usual case: the view wants all of it
    } else {
        // Not in order of sequence: an entry takes a new one when a change folds into it.
        for (ListChange& change : journal_) {
            if (change.sequence > sequence) {
                result.changes.push_back(std::move(change));
            }
        }
    }
    // Every call empties the journal, so exactly one reader can follow it.
    journal_.clear();
    journalStart_ = nextSequence_;
    return result;
}

void ConnectionList::JournalLocked(ListChange change) {
    // The sequence is used up even if the change is then dropped, leaving a gap that forces a
    // resync.
    change.sequence = nextSequence_++;
    if (journal_.size() >= kJournalLimit) {
        // Nobody is draining: forget the changes, the next drain gets a full copy instead.
        ForgetJournalLocked();
        return;
    }
    journal_.push_back(std::move(change));
}

void ConnectionList::ForgetJournalLocked() {
    journal_.clear();
    journal_.shrink_to_fit();
    // Skips one number so that a reader who had drained everything still resyncs. Example: the
    // reader holds 41 and nextSequence_ is 42. ClearFinished forgets, and journalStart_ becomes
    // 43. 41 + 1 < 43, so the reader gets a full copy instead of an empty journal that would leave
    // out the removals.
    journalStart_ = ++nextSequence_;
}

}  // namespace lf
