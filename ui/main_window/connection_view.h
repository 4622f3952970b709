#pragma once
// The connection log on the main window: the ten columns, sorting on a header click with the
// list's own comparisons, the context menu, and a view that follows new rows only while it shows
// the end of the list. A table rather than a tree: a tree lays out every row again after each
// insert at its root, a cost that grows with the rows kept and that the serving engine pays for.

#include <QTableView>
#include <array>
#include <functional>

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
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FitRowHeight();
    int SelectedRow() const;
    void SortBy(int column);
    void CopyCell(uint32_t connectionNumber, int column);

    ConnectionList& list_;
    ConnectionModel model_;
    UiLanguage language_ = UiLanguage::English;
    std::function<void(uint32_t)> terminate_;
    bool followNewRows_ = false;
};

}  // namespace lf::ui
