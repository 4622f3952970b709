#pragma once
// The rows of the connection log: one per admitted connection, found by its number.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connlog/connection_record.h"
#include "connlog/packed_row.h"
#include "connlog/row_columns.h"
#include "connlog/row_table.h"

namespace lf {

// A row's cells as separate texts, for callers that want a copy.
struct ConnectionRow {
    uint32_t connectionNumber = 0;
    std::array<std::string, kColumnCount> cells;

    static ConnectionRow From(const PackedRow& row);
};

struct ListChange {
    enum class Kind { Inserted, CellChanged, Removed, Reordered };
    uint64_t sequence = 0;
    Kind kind = Kind::CellChanged;
    uint32_t connectionNumber = 0;
    int column = -1;              // CellChanged: the cell set, or -1 when the worker finished
    RowRef row;                   // Inserted (appended at the end) and CellChanged: the newest row
    std::vector<uint32_t> order;  // Reordered: every row's number in the new display order
};

struct ListChanges {
    // The journal no longer reaches back to the sequence asked for: replace everything by rows.
    bool resync = false;
    std::vector<RowRef> rows;  // only with resync
    std::vector<ListChange> changes;
    uint64_t lastSequence = 0;  // ask for changes since this next time
};

// The connection log's rows, guarded by ListBusy. Every operation may be called from any thread
// (listener, workers, helpers, UI); none calls out while holding ListBusy, so the UI thread can
// never deadlock against a background holder.
class ConnectionList {
public:
    // keepJournal: record changes for a view to drain; the headless program has no view.
    explicit ConnectionList(bool keepJournal = true);
    ~ConnectionList();
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;

    // Appends a row with the address, "Connected" and the date text; returns its index.
    int InsertRow(std::string_view address, uint32_t connectionNumber, std::string_view dateTime);

    // Finds the row by number and sets the cell; does nothing when the row is gone.
    void SetCell(uint32_t connectionNumber, int column, std::string_view text);

    // As SetCell, but only while the row is not finished. Returns false when the row is gone or
    // finished, which tells a helper to stop updating it.
    bool SetCellWhileRunning(uint32_t connectionNumber, int column, std::string_view text);
    // The same for several cells at once (valid columns only), which copies the row once.
    bool SetCellsWhileRunning(uint32_t connectionNumber,
                              std::initializer_list<std::pair<int, std::string_view>> cells);

    // The connection's one finish: Elapsed, Transferred, Response code and the final status,
    // and the row counts as finished from then on; removes the row when autoClear is on.
    void FinishRow(uint32_t connectionNumber, std::string_view elapsed,
                   std::string_view transferred, std::string_view responseCode,
                   std::string_view finalStatus, bool autoClear);

    // FinishRow with the finished connection's texts. A listing that ran out of memory keeps
    // its row as it is, unfinished.
    void Finish(const FinishedConnection& finished, bool autoClear);

    // Removes every finished row. Many removals at once reach the view as a
    // resync rather than one change each.
    void ClearFinished();

    // Sorts every row by the column with the list's comparisons, in the one direction shared by
    // every column, then flips that direction (the first sort after start is descending).
    void SortByColumn(int column);

    std::optional<std::string> Cell(uint32_t connectionNumber, int column) const;
    std::vector<ConnectionRow> Rows() const;
    size_t RowCount() const;

    // Called by the one view, on its own thread: the changes after `sequence`. Changes up to
    // `sequence` are dropped, since the view has them. Cells set later that keep a row's status
    // arrive in the row's last entry rather than as entries of their own.
    ListChanges ChangesSince(uint64_t sequence);

private:
    void FinishRowWith(uint32_t connectionNumber,
                       std::initializer_list<std::pair<int, std::string_view>> cells,
                       bool autoClear);
    void ReplaceLocked(size_t position, RowRef row, int column);
    bool FoldIntoJournalLocked(const PackedRow& before, const RowRef& after);
    ListChange* NewestEntryLocked(uint32_t connectionNumber);
    void JournalLocked(ListChange change);
    void ForgetJournalLocked();

    mutable std::mutex listBusy_;
    RowTable rows_;
    TextInterner interner_;
    bool sortAscending_ = false;

    bool keepJournal_;
    std::vector<ListChange> journal_;
    uint64_t nextSequence_ = 1;
    uint64_t journalStart_ = 1;  // sequence of the oldest change the journal still holds
};

// The comparison of two cells of a column (negative, zero, positive), ascending.
// Column 7 is compared by connection number instead of text.
int CompareCells(int column, const ConnectionRow& a, const ConnectionRow& b);

}  // namespace lf
