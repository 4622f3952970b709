#pragma once
// The UI thread's mirror of the engine's connection list. It drains the list's change journal on
// a timer and tells the view in batches: one insert per run of new rows, one dataChanged per run
// of adjacent changed rows, removals from the end first. It holds the same row blocks as the
// list, not copies of them.

#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "connlog/connection_list.h"
#include "connlog/row_table.h"
#include "platform/ui_language.h"

namespace lf::ui {

class ConnectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kConnectionNumberRole = Qt::UserRole + 1;
    // Each drain that brings rows repaints the visible ones, the UI thread's largest cost under
    // load: the slowest interval that still looks live.
    static constexpr int kDrainIntervalMs = 100;
    static constexpr size_t kMostRemovalRuns = 32;

    explicit ConnectionModel(ConnectionList& list, QObject* parent = nullptr);

    void SetLanguage(UiLanguage language);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Brings the mirror up to date with the list now (the timer does this every interval).
    void Drain();

    const PackedRow& RowAt(int row) const { return *rows_.At(static_cast<size_t>(row)); }
    int RowOf(uint32_t connectionNumber) const;

signals:
    // A drain found changes.
    void changed();
    // Around appending new rows at the end, so the view can follow them.
    void rowsAboutToBeAppended();
    void rowsAppended();

private:
    struct Batch {
        std::vector<RowRef> inserts;
        std::unordered_map<uint32_t, size_t> insertIndex;
        std::vector<bool> insertDropped;
        std::unordered_set<uint32_t> removed;
        std::vector<int> dirty;  // rows changed, in any order, maybe more than once
    };

    void Apply(ListChange& change, Batch& batch);
    void Flush(Batch& batch);
    void EmitChangedRuns(Batch& batch);
    void RemoveRows(const Batch& batch);
    void AppendRows(Batch& batch);
    void Reorder(const std::vector<uint32_t>& order);

    ConnectionList& list_;
    uint64_t sequence_ = 0;
    RowTable rows_;
    UiLanguage language_ = UiLanguage::English;
    QTimer drainTimer_;
};

}  // namespace lf::ui
