#pragma once
// The connection log on the main window: the ten columns, sorting on a header click with the
// list's own comparisons, the context menu, and a view that follows new rows only while it shows
// the end of the list. A table rather than a tree: a tree lays out every row again after each
// insert at its root, a cost that grows with the rows kept and that the serving engine pays for.

#include <QTableView>
#include <array>
#include <functional>
#include <optional>

#include "connlog/connection_list.h"
#include "platform/ui_language.h"
#include "ui/main_window/connection_model.h"

class QMenu;

namespace lf::ui {

class ConnectionView : public QTableView {
    Q_OBJECT
public:
    ConnectionView(ConnectionList& list, QWidget* parent = nullptr);

    ConnectionModel& Model() { return model_; }
    void SetLanguage(UiLanguage language);
    void SetDarkColours(bool dark);
    // "Terminate" hands the row's connection number to this.
    void SetTerminateHandler(std::function<void(uint32_t)> terminate);

    // Column order (logical column at each display position) and widths by logical column.
    void ApplyColumnOrder(const std::array<int, kColumnCount>& order);
    std::array<int, kColumnCount> ColumnOrder() const;
    void ApplyColumnWidths(const std::array<int, kColumnCount>& widths);
    std::array<int, kColumnCount> ColumnWidths() const;
    int HorizontalScrollPosition() const;
    void SetHorizontalScrollPosition(int position);

    // The menu for the selected row, or nothing without a selection. The caller owns it.
    QMenu* BuildContextMenu();
    // Shows the menu at a screen position, when there is a selected row.
    void ShowContextMenu(const QPoint& globalPosition);

    // The default widths of the columns in the interface language.
    static std::array<int, kColumnCount> DefaultWidths(UiLanguage language);

protected:
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The selected and current rows by connection number, kept across a model reset.
    struct KeptSelection {
        std::optional<uint32_t> selected;
        std::optional<uint32_t> current;
        int currentColumn = 0;
    };

    void FitRowHeight();
    int SelectedRow() const;
    KeptSelection SelectionToKeep() const;
    void RestoreSelection(const KeptSelection& kept);
    QRect RowRect(int row) const;
    void UpdateRow(const QModelIndex& index);
    void SortBy(int column);
    void CopyCell(uint32_t connectionNumber, int column);

    ConnectionList& list_;
    ConnectionModel model_;
    UiLanguage language_ = UiLanguage::English;
    std::function<void(uint32_t)> terminate_;
    bool followNewRows_ = false;
    KeptSelection keptSelection_;
};

}  // namespace lf::ui
