/*
 * Shows the connection list as a read-only table over a ConnectionModel that the view owns, with
 * at most one row selected. A header click makes the list sort itself and then drains the model at
 * once; the view never sorts. Across model resets the selection and current cell are carried by
 * connection number. New rows are followed only when the scroll bar already stood at its end. A
 * single focus frame is painted around the whole current row. Context-menu commands hold the
 * connection number, so they still find the right row after the list changes.
 */
#include "ui/main_window/connection_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "ui/common/colours.h"
#include "ui/common/texts.h"

namespace lf::ui {

namespace {

// Copy commands: menu text and column.
struct CopyCommand {
    const Bilingual* text;
    int column;
};
const CopyCommand kCopyCommands[] = {
    {&texts::kCopyAddress, kColumnAddress},
    {&texts::kCopyReverseResolved, kColumnReverseResolved},
    {&texts::kCopyUserAgent, kColumnUserAgent},
    {&texts::kCopyReferrer, kColumnReferrer},
    {&texts::kCopyFileRequested, kColumnFileRequested},
    {&texts::kCopyDateTime, kColumnDateTime},
};

// Copied cell text is cut to this many characters.
constexpr int kClipboardLimit = 1023;

// The list's own keys: moving between rows and scrolling. The context-menu key comes back as a
// context-menu event once the list leaves it alone.
bool IsListKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

// Cells draw no focus frame of their own: the view frames the whole current row.
class NoCellFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing the flag stops the style from drawing a frame in each cell; paintEvent draws
        // one frame for the row instead.
        option->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

ConnectionView::ConnectionView(ConnectionList& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(list, this) {
    setModel(&model_);
    // The delegate is parented to the view, which deletes it.
    setItemDelegate(new NoCellFocusDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Called here and again on every font or style change through changeEvent.
    FitRowHeight();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideRight);
    // Sorting is the list's own: Qt's sorting would sort at once and by its own comparisons.
    setSortingEnabled(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    // Widths start at the English defaults, since language_ is still English at this point.
    ApplyColumnWidths(DefaultWidths(language_));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ConnectionView::SortBy);

    // A reset (scattered clears, a resync) drops the selection with the old rows: keep it by
    // connection number. Connected after setModel, so it runs after the view's own reset.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { keptSelection_ = SelectionToKeep(); });
    connect(&model_, &QAbstractItemModel::modelReset, this,
            [this] { RestoreSelection(keptSelection_); });

    connect(&model_, &ConnectionModel::rowsAboutToBeAppended, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        // True only when the view already shows the last row; a view scrolled up stays where it
        // is.
        followNewRows_ = bar->value() >= bar->maximum();
    });
    connect(&model_, &ConnectionModel::rowsAppended, this, [this] {
        if (followNewRows_ && !window()->isMinimized()) {
            scrollToBottom();
        }
    });
}

void ConnectionView::SetLanguage(UiLanguage language) {
    language_ = language;
    model_.SetLanguage(language);
}

void ConnectionView::SetDarkColours(bool dark) {
    ApplyFieldColours(this, dark);
    ApplyFieldColours(viewport(), dark);
    // The viewport paints its field colour (the theme's window colour without dark) itself;
    // without it the dialog's grey shows through.
    viewport()->setAutoFillBackground(true);
}

void ConnectionView::SetTerminateHandler(std::function<void(uint32_t)> terminate) {
    terminate_ = std::move(terminate);
}

std::array<int, kColumnCount> ConnectionView::DefaultWidths(UiLanguage language) {
    bool german = language == UiLanguage::German;
    // Ten widths by logical column; only the last two differ, and they are wider in German.
    return {100, 100, 94, 120, 130, 130, 130, 160, german ? 80 : 70, german ? 100 : 80};
}

void ConnectionView::ApplyColumnOrder(const std::array<int, kColumnCount>& order) {
    for (int position = 0; position < kColumnCount; ++position) {
        int logical = order[static_cast<size_t>(position)];
        // An out-of-range entry leaves the column at its own position. With an order that names
        // each column once, positions are filled from the left, so each move leaves the columns
        // already placed alone. For example, order {2, 0, 1, ...} first brings logical column 2 to
        // position 0.
        if (logical < 0 || logical >= kColumnCount) {
            logical = position;
        }
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(logical), position);
    }
}

std::array<int, kColumnCount> ConnectionView::ColumnOrder() const {
    std::array<int, kColumnCount> order{};
    for (int position = 0; position < kColumnCount; ++position) {
        order[static_cast<size_t>(position)] = horizontalHeader()->logicalIndex(position);
    }
    return order;
}

void ConnectionView::ApplyColumnWidths(const std::array<int, kColumnCount>& widths) {
    for (int column = 0; column < kColumnCount; ++column) {
        // Only the low 16 bits of each stored width are used.
        horizontalHeader()->resizeSection(column, widths[static_cast<size_t>(column)] & 0xFFFF);
    }
}

std::array<int, kColumnCount> ConnectionView::ColumnWidths() const {
    std::array<int, kColumnCount> widths{};
    for (int column = 0; column < kColumnCount; ++column) {
        widths[static_cast<size_t>(column)] = horizontalHeader()->sectionSize(column);
    }
    return widths;
}

int ConnectionView::HorizontalScrollPosition() const {
    return horizontalScrollBar()->value();
}

void ConnectionView::SetHorizontalScrollPosition(int position) {
    // The range is known only once the view has laid itself out.
    executeDelayedItemsLayout();
    updateGeometries();
    horizontalScrollBar()->setValue(position);
}

void ConnectionView::FitRowHeight() {
    // A row one line of text high, as the item itself asks, not the header's roomier rows.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A one-line sample with a capital and a descender, measured the way an item is sized.
    option.text = QStringLiteral("Xy");
    option.features = QStyleOptionViewItem::HasDisplay;
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, this).height();
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void ConnectionView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitRowHeight();
    }
}

QModelIndex ConnectionView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as in a list, not along the row.
    if (action == MoveHome || action == MoveEnd) {
        modifiers |= Qt::ControlModifier;
    }
    return QTableView::moveCursor(action, modifiers);
}

int ConnectionView::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    // With single selection there is at most one selected row; -1 means none.
    return selected.isEmpty() ? -1 : selected.first().row();
}

ConnectionView::KeptSelection ConnectionView::SelectionToKeep() const {
    KeptSelection kept;
    if (int row = SelectedRow(); row >= 0) {
        // Connection numbers are kept rather than positions, because positions change in a reset
        // and numbers do not.
        kept.selected = model_.RowAt(row).Number();
    }
    if (QModelIndex current = currentIndex(); current.isValid()) {
        kept.current = model_.RowAt(current.row()).Number();
        kept.currentColumn = current.column();
    }
    return kept;
}

void ConnectionView::RestoreSelection(const KeptSelection& kept) {
    const int current = kept.current ? model_.RowOf(*kept.current) : -1;
    if (current >= 0) {
        // NoUpdate moves the current cell without touching the selection. A connection that is
        // gone after the reset is simply not restored.
        selectionModel()->setCurrentIndex(model_.index(current, kept.currentColumn),
                                          QItemSelectionModel::NoUpdate);
    }
    const int selected = kept.selected ? model_.RowOf(*kept.selected) : -1;
    if (selected >= 0) {
        selectionModel()->select(model_.index(selected, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

QRect ConnectionView::RowRect(int row) const {
    // Spans every column by using the header's full length, shifted by the horizontal scroll, so
    // the frame covers the row even where it is scrolled out of view.
    return {-horizontalOffset(), rowViewportPosition(row), horizontalHeader()->length(),
            rowHeight(row)};
}

void ConnectionView::SortBy(int column) {
    list_.SortByColumn(column);
    model_.Drain();  // show the new order at once
}

void ConnectionView::CopyCell(uint32_t connectionNumber, int column) {
    // The row is looked up again by number when the command runs, since the list may have moved or
    // dropped it after the menu opened. A vanished row puts empty text on the clipboard.
    int row = model_.RowOf(connectionNumber);
    QString text;
    if (row >= 0) {
        std::string_view cell = model_.RowAt(row).Cell(column);
        text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()))
                   .left(kClipboardLimit);
    }
    QApplication::clipboard()->setText(text);
}

QMenu* ConnectionView::BuildContextMenu() {
    int row = SelectedRow();
    if (row < 0) {
        return nullptr;
    }
    const PackedRow& selected = model_.RowAt(row);
    const uint32_t number = selected.Number();
    // Parented to the view. ShowContextMenu makes it delete itself on close; any other caller must
    // free it.
    auto* menu = new QMenu(this);
    QAction* terminate = menu->addAction(Text(texts::kTerminate, language_));
    terminate->setObjectName(QStringLiteral("terminate"));
    // A finished connection keeps the entry in the menu, but it is disabled.
    terminate->setEnabled(!selected.Finished());
    // The lambdas capture the connection number, not the row, which may move while the menu is
    // open. Without a handler, Terminate does nothing.
    connect(terminate, &QAction::triggered, this, [this, number] {
        if (terminate_) {
            terminate_(number);
        }
    });
    menu->addSeparator();
    for (const CopyCommand& command : kCopyCommands) {
        QAction* copy = menu->addAction(Text(*command.text, language_));
        // Object names are "terminate" and "copy" followed by the logical column number.
        copy->setObjectName(QStringLiteral("copy%1").arg(command.column));
        connect(copy, &QAction::triggered, this,
                [this, number, column = command.column] { CopyCell(number, column); });
    }
    return menu;
}

void ConnectionView::ShowContextMenu(const QPoint& globalPosition) {
    QMenu* menu = BuildContextMenu();
    if (menu == nullptr) {
        return;
    }
    // Deleted once closed, so each call builds and frees its own menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once; the chosen action runs later from the event loop.
    menu->popup(globalPosition);
}

void ConnectionView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        int row = SelectedRow();
        if (row < 0) {
            return;
        }
        // Anchored at the cell shown leftmost, logicalIndex(0), whichever column that is after
        // reordering.
        QRect rect = visualRect(model_.index(row, horizontalHeader()->logicalIndex(0)));
        ShowContextMenu(viewport()->mapToGlobal(rect.bottomLeft()));
        return;
    }
    // A mouse-triggered menu opens at the pointer; without a selected row, none opens.
    ShowContextMenu(event->globalPos());
}

void ConnectionView::mousePressEvent(QMouseEvent* event) {
    // A click beside the rows deselects, so a right-click there finds no row for a menu.
    if (!indexAt(event->position().toPoint()).isValid()) {
        selectionModel()->clearSelection();
    }
    QTableView::mousePressEvent(event);
}

void ConnectionView::keyPressEvent(QKeyEvent* event) {
    if (IsListKey(event->key())) {
        QTableView::keyPressEvent(event);
    } else {
        // Ignored keys pass on to the parent widget.
        event->ignore();  // no copy, no type-ahead search, no toggling of the selection
    }
}

void ConnectionView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !hasFocus()) {
        return;
    }
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = RowRect(current.row());
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    // The frame's background follows whether the current row is also selected.
    frame.backgroundColor = palette().color(
        selectionModel()->isRowSelected(current.row()) ? QPalette::Highlight : QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

// The row frame spans cells that Qt would not repaint for a change of the current cell.
void ConnectionView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    UpdateRow(previous);
    UpdateRow(current);
}

void ConnectionView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Both focus changes repaint the current row, because paintEvent draws the frame only while
    // the view has focus.
    UpdateRow(currentIndex());
}

void ConnectionView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    UpdateRow(currentIndex());
}

void ConnectionView::UpdateRow(const QModelIndex& index) {
    if (index.isValid()) {
        // An invalid index, such as when there is no current cell yet, repaints nothing.
        viewport()->update(RowRect(index.row()));
    }
}

void ConnectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Opens the same menu at the pointer; with no selected row it does nothing.
    ShowContextMenu(event->globalPosition().toPoint());
}

}  // namespace lf::ui
