#pragma once
// The UI thread's mirror of the engine's connection list. It drains the list's change journal on
// a timer and tells the view in batches: one insert per run of new rows, one dataChanged per run
// of adjacent changed rows, removals from the end first.

#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "connlog/connection_list.h"
#include "platform/ui_language.h"

namespace lf::ui {

class ConnectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kConnectionNumberRole = Qt::UserRole + 1;
    static constexpr int kDrainIntervalMs = 60;

    explicit ConnectionModel(ConnectionList& list, QObject* parent = nullptr);

    void SetLanguage(UiLanguage language);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Brings the mirror up to date with the list now (the timer does this every interval).
    void Drain();

    const ConnectionRow& RowAt(int row) const { return rows_[static_cast<size_t>(row)]; }
    int RowOf(uint32_t connectionNumber) const;

signals:
    // Around appending new rows at the end, so the view can follow them.
    void rowsAboutToBeAppended();
    void rowsAppended();

private:
    struct Batch {
        std::vector<ConnectionRow> inserts;
        std::unordered_map<uint32_t, size_t> insertIndex;
        std::vector<bool> insertDropped;
        std::unordered_set<uint32_t> removed;
        std::unordered_map<int, std::pair<int, int>> dirty;  // row -> first, last column
    };

    void Apply(ListChange& change, Batch& batch);
    void Flush(Batch& batch);
    void EmitChangedRuns(const Batch& batch);
    void RemoveRows(const Batch& batch);
    void AppendRows(Batch& batch);
    void Reorder(const std::vector<uint32_t>& order);
    void RebuildIndex();

    ConnectionList& list_;
    uint64_t sequence_ = 0;
    std::vector<ConnectionRow> rows_;
    std::unordered_map<uint32_t, int> index_;
    UiLanguage language_ = UiLanguage::English;
    QTimer drainTimer_;
};

}  // namespace lf::ui
