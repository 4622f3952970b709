#include "ui/main_window/connection_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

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

constexpr int kClipboardLimit = 1023;

}  // namespace

ConnectionView::ConnectionView(ConnectionList& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(list, this) {
    setModel(&model_);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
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
    ApplyColumnWidths(DefaultWidths(language_));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ConnectionView::SortBy);

    connect(&model_, &ConnectionModel::rowsAboutToBeAppended, this, [this] {
        QScrollBar* bar = verticalScrollBar();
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
}

void ConnectionView::SetTerminateHandler(std::function<void(uint32_t)> terminate) {
    terminate_ = std::move(terminate);
}

std::array<int, kColumnCount> ConnectionView::DefaultWidths(UiLanguage language) {
    bool german = language == UiLanguage::German;
    return {100, 100, 94, 120, 130, 130, 130, 160, german ? 80 : 70, german ? 100 : 80};
}

void ConnectionView::ApplyColumnOrder(const std::array<int, kColumnCount>& order) {
    for (int position = 0; position < kColumnCount; ++position) {
        int logical = order[static_cast<size_t>(position)];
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
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ConnectionView::SortBy(int column) {
    list_.SortByColumn(column);
    model_.Drain();  // show the new order at once
}

void ConnectionView::CopyCell(uint32_t connectionNumber, int column) {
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
    auto* menu = new QMenu(this);
    QAction* terminate = menu->addAction(Text(texts::kTerminate, language_));
    terminate->setObjectName(QStringLiteral("terminate"));
    terminate->setEnabled(!selected.Finished());
    connect(terminate, &QAction::triggered, this, [this, number] {
        if (terminate_) {
            terminate_(number);
        }
    });
    menu->addSeparator();
    for (const CopyCommand& command : kCopyCommands) {
        QAction* copy = menu->addAction(Text(*command.text, language_));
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void ConnectionView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        int row = SelectedRow();
        if (row < 0) {
            return;
        }
        QRect rect = visualRect(model_.index(row, horizontalHeader()->logicalIndex(0)));
        ShowContextMenu(viewport()->mapToGlobal(rect.bottomLeft()));
        return;
    }
    ShowContextMenu(event->globalPos());
}

void ConnectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    ShowContextMenu(event->globalPosition().toPoint());
}

}  // namespace lf::ui
