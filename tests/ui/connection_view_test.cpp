// The connection log's view: its mirror of the engine's list, sorting, menu, clipboard,
// scrolling and keys.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "connlog/connection_list.h"
#include "ui/common/colours.h"
#include "ui/main_window/connection_view.h"
#include "ui_test_support.h"

using lf::ConnectionList;
using lf::ui::ConnectionModel;
using lf::ui::ConnectionView;

namespace {

// Collects one column's text for every model row in model order, so a test can compare the order
// the view shows as a plain vector.
std::vector<std::string> Column(const ConnectionModel& model, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        cells.emplace_back(model.RowAt(row).Cell(column));
    }
    return cells;
}

// Shows the widget at the size and waits until it is on the screen.
bool Shown(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    // qWaitForWindowExposed returns false if the window never appears in time; callers wrap this
    // in QVERIFY, so clicks, scrolling and painting are never checked on a hidden widget.
    return QTest::qWaitForWindowExposed(&widget);
}

// The connection number of the one selected row, or 0.
uint32_t SelectedNumber(ConnectionView& view) {
    // Returns 0 both when nothing is selected and when more than one row is, so tests can use 0 as
    // "no single selection" because their numbers start at 1.
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    return selected.size() == 1 ? view.Model().RowAt(selected.first().row()).Number() : 0;
}

// Remembers where the style was asked to draw focus frames.
class FocusFrameRecorder : public QProxyStyle {
public:
    // Filled during painting; callers clear it before a repaint so that only the frames of that
    // paint are checked.
    std::vector<QRect> frames;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            // drawPrimitive is const in QStyle, so the recorder casts const away to append; it
            // still forwards every call to the base style, so the drawing itself is unchanged.
            const_cast<FocusFrameRecorder*>(this)->frames.push_back(option->rect);
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// A right click as the platform gives it: the press, then the context-menu event, then the
// release. Whether a menu opened for it (closed again before the release).
bool RightClickOpensAMenu(ConnectionView& view, QPoint position) {
    QWidget* viewport = view.viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, position);
    // The context-menu event is built and sent by hand with the Mouse reason and matching local
    // and global positions, arriving between press and release as it would from the platform.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &menu);
    // Reads whatever popup the event left open; closing it before the release means the release
    // goes to the viewport rather than to the menu.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr) {
        popup->close();
    }
    QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
    return popup != nullptr;
}

void ClickHeader(ConnectionView& view, int logical) {
    QHeaderView* header = view.horizontalHeader();
    // sectionViewportPosition takes the logical index, so the click hits the right column even
    // after sections are moved; the point is the middle of the section's visible span.
    QPoint inside(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                  header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
}

}  // namespace

// Each private slot is a test case; a slot ending in _data supplies the rows for the test of the
// same name, which runs once per row.
class ConnectionViewTest : public QObject {
    Q_OBJECT
private slots:
    void mirrorFollowsEveryKindOfChange();
    void clearingMoreRowsThanTheJournalHoldsResyncs();
    void firstHeaderClickSortsDescendingThenAscending();
    void menuGreysTerminateOnFinishedRowsOnly();
    void copyPutsTheCellOnTheClipboard();
    void noMenuWithoutSelection();
    void newRowsFollowedOnlyFromTheEnd();
    void columnOrderAndWidthsRoundTrip();
    void rowsAreOneLineHighAndKeysMoveByRow();
    void selectionSurvivesClearsOfAnyShape_data();
    void selectionSurvivesClearsOfAnyShape();
    void keysOtherThanTheListsDoNothing_data();
    void keysOtherThanTheListsDoNothing();
    void rightClickBesideTheRowsDeselectsAndOpensNoMenu();
    void focusFrameMarksTheWholeRow();
    void listTakesTheThemeWindowColourOrDarkGreen_data();
    void listTakesTheThemeWindowColourOrDarkGreen();
};

// Random inserts, cell changes, finishes, clears and sorts, drained in batches of every size:
// the mirror must always equal the list.
void ConnectionViewTest::mirrorFollowsEveryKindOfChange() {
    ConnectionList list;
    ConnectionModel model(list);
    // A fixed seed makes every run replay the same sequence of operations, so a failure can be
    // reproduced.
    QRandomGenerator random(1234);
    uint32_t next = 1;
    for (int round = 0; round < 200; ++round) {
        // bounded(1, 60) yields 1 to 59 operations per round, so each Drain below meets batches of
        // many different sizes.
        int operations = static_cast<int>(random.bounded(1, 60));
        for (int i = 0; i < operations; ++i) {
            // Cases 0 and 1 both insert, so inserts are about a third of all operations and the
            // list keeps growing between the rarer clears.
            switch (random.bounded(6)) {
                case 0:
                case 1:
                    // Addresses are made from the number, e.g. next = 300 gives 10.0.1.44.
                    list.InsertRow(
                        QString("10.0.%1.%2").arg(next / 256).arg(next % 256).toStdString(), next,
                        "date " + std::to_string(next));
                    ++next;
                    break;
                case 2:
                    // 1 + bounded(next) picks from 1 to next, which includes a number not inserted
                    // yet and numbers whose rows are already cleared, so changes to absent rows
                    // are mixed in as well.
                    list.SetCell(1 + random.bounded(next), static_cast<int>(random.bounded(10)),
                                 "cell " + std::to_string(random.generate()));
                    break;
                case 3:
                    // The last argument is true in about a quarter of calls; it is the same flag
                    // the selection test below passes as autoClear.
                    list.FinishRow(1 + random.bounded(next), ".001", "10 Bytes", "200 OK", "Done",
                                   random.bounded(4) == 0);
                    break;
                case 4:
                    // Only one in eight of these picks clears, so finished rows build up between
                    // clears.
                    if (random.bounded(8) == 0) {
                        list.ClearFinished();
                    }
                    break;
                case 5:
                    if (random.bounded(6) == 0) {
                        list.SortByColumn(static_cast<int>(random.bounded(10)));
                    }
                    break;
            }
        }
        // One Drain per round brings the model up to date with every list change made since the
        // previous drain.
        model.Drain();
        const auto rows = list.Rows();
        QCOMPARE(model.rowCount(), static_cast<int>(rows.size()));
        // Each row is checked three ways: its number, all its cells, and RowOf mapping the number
        // back to the same row.
        for (size_t row = 0; row < rows.size(); ++row) {
            QCOMPARE(model.RowAt(static_cast<int>(row)).Number(), rows[row].connectionNumber);
            QVERIFY(lf::ConnectionRow::From(model.RowAt(static_cast<int>(row))).cells ==
                    rows[row].cells);
            QCOMPARE(model.RowOf(rows[row].connectionNumber), static_cast<int>(row));
        }
    }
}

void ConnectionViewTest::clearingMoreRowsThanTheJournalHoldsResyncs() {
    ConnectionList list;
    ConnectionView view(list);
    // 100005 rows, with every third left running, gives 66670 finished rows to remove in a single
    // clear.
    constexpr uint32_t kRows = 100005;
    for (uint32_t number = 1; number <= kRows; ++number) {
        list.InsertRow("10.0.0.1", number, "d");
        // Numbers divisible by 3 (3, 6, 9, ...) stay running and survive ClearFinished.
        if (number % 3 != 0) {
            list.FinishRow(number, ".001", "1 Bytes", "200 OK", "Done", false);
        }
        // Draining every 20000 numbers keeps the insert and finish changes in smaller batches of
        // their own, separate from the one large clear that follows.
        if (number % 20000 == 0) {
            view.Model().Drain();
        }
    }
    view.Model().Drain();
    QCOMPARE(view.Model().rowCount(), static_cast<int>(kRows));
    // Row 5 holds number 6, which is running, so the selected row is one that the clear keeps.
    view.setCurrentIndex(view.Model().index(5, 0));
    QCOMPARE(SelectedNumber(view), 6u);
    list.ClearFinished();
    view.Model().Drain();
    // 100005 / 3 = 33335 running rows remain.
    QCOMPARE(view.Model().rowCount(), static_cast<int>(kRows / 3));
    QCOMPARE(SelectedNumber(view), 6u);
    for (int row : {0, 1, static_cast<int>(kRows / 3) - 1}) {
        // Row r must hold number 3(r + 1): row 0 holds 3, row 1 holds 6, and the last row, 33334,
        // holds 100005.
        QCOMPARE(view.Model().RowAt(row).Number(), static_cast<uint32_t>(3 * (row + 1)));
    }
}

void ConnectionViewTest::firstHeaderClickSortsDescendingThenAscending() {
    ConnectionList list;
    ConnectionView view(list);
    // The view is shown so that header sections have real geometry for the clicks to land on.
    QVERIFY(Shown(view, {900, 300}));
    list.InsertRow("10.0.0.1", 1, "b");
    list.InsertRow("9.0.0.1", 2, "c");
    list.InsertRow("1.20.3.4", 3, "a");
    list.InsertRow("1.2.3.4", 4, "d");
    view.Model().Drain();

    ClickHeader(view, lf::kColumnAddress);
    QCOMPARE(Column(view.Model(), 0),
             (std::vector<std::string>{"10.0.0.1", "9.0.0.1", "1.20.3.4", "1.2.3.4"}));
    // The direction is one toggle for all columns: the next click, on another column, ascends.
    ClickHeader(view, lf::kColumnDateTime);
    QCOMPARE(Column(view.Model(), 0),
             (std::vector<std::string>{"10.0.0.1", "9.0.0.1", "1.20.3.4", "1.2.3.4"}));
    // The third click flips the shared direction back to descending.
    ClickHeader(view, lf::kColumnAddress);
    QCOMPARE(Column(view.Model(), 0),
             (std::vector<std::string>{"10.0.0.1", "9.0.0.1", "1.20.3.4", "1.2.3.4"}));
    ClickHeader(view, lf::kColumnAddress);
    QCOMPARE(Column(view.Model(), 0),
             (std::vector<std::string>{"1.2.3.4", "1.20.3.4", "9.0.0.1", "10.0.0.1"}));
}

void ConnectionViewTest::menuGreysTerminateOnFinishedRowsOnly() {
    ConnectionList list;
    ConnectionView view(list);
    std::vector<uint32_t> terminated;
    // The handler only records numbers, so triggering Terminate can be checked without a running
    // engine.
    view.SetTerminateHandler([&](uint32_t number) { terminated.push_back(number); });
    list.InsertRow("127.0.0.1", 7, "now");
    list.InsertRow("127.0.0.2", 8, "now");
    // Only number 8 finishes; number 7 stays running, so rows 0 and 1 give one case each.
    list.FinishRow(8, ".001", "1 Bytes", "200 OK", "Done", false);
    view.Model().Drain();

    view.setCurrentIndex(view.Model().index(0, 0));
    std::unique_ptr<QMenu> running(view.BuildContextMenu());
    QVERIFY(running);
    QVERIFY(lf::test::Action(*running, "terminate")->isEnabled());
    lf::test::Action(*running, "terminate")->trigger();
    // Triggering the action hands the selected row's connection number, 7, to the handler.
    QCOMPARE(terminated, std::vector<uint32_t>{7});

    view.setCurrentIndex(view.Model().index(1, 0));
    std::unique_ptr<QMenu> finished(view.BuildContextMenu());
    // Row 1 is number 8, which has finished, so its Terminate action is present but disabled.
    QVERIFY(!lf::test::Action(*finished, "terminate")->isEnabled());
    QCOMPARE(finished->actions().size(), 8);  // Terminate, separator, six copies
}

void ConnectionViewTest::copyPutsTheCellOnTheClipboard() {
    struct Case {
        const char* action;
        int column;
    };
    // Each action name is paired with the column whose text it should copy.
    const Case cases[] = {{"copy0", 0}, {"copy1", 1}, {"copy5", 5},
                          {"copy6", 6}, {"copy4", 4}, {"copy7", 7}};
    ConnectionList list;
    ConnectionView view(list);
    list.InsertRow("192.168.1.20", 1, "2024.01.02 - 03:04:05.006");
    list.SetCell(1, lf::kColumnReverseResolved, "host.example");
    list.SetCell(1, lf::kColumnUserAgent, "curl/7.88.1");
    list.SetCell(1, lf::kColumnFileRequested, "/docs/a b.html");
    view.Model().Drain();
    view.setCurrentIndex(view.Model().index(0, 0));
    for (const Case& c : cases) {
        // Resetting the clipboard to "stale" before each copy makes an action that copied nothing
        // fail the comparison.
        QApplication::clipboard()->setText("stale");
        std::unique_ptr<QMenu> menu(view.BuildContextMenu());
        lf::test::Action(*menu, c.action)->trigger();
        // The expected text comes from the list's own cell, so columns never set are compared as
        // whatever the list holds for them.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(*list.Cell(1, c.column)));
    }
    // The empty referrer puts an empty text there.
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty(), false);
    // Each BuildContextMenu call returns a new menu owned by the caller, so a fresh one is built
    // for the last copy.
    std::unique_ptr<QMenu> menu(view.BuildContextMenu());
    lf::test::Action(*menu, "copy6")->trigger();
    // The clipboard held non-empty text just before, so an empty result shows that copy6 overwrote
    // it rather than leaving it.
    QVERIFY(QApplication::clipboard()->text().isEmpty());
}

void ConnectionViewTest::noMenuWithoutSelection() {
    ConnectionList list;
    ConnectionView view(list);
    list.InsertRow("127.0.0.1", 1, "now");
    view.Model().Drain();
    // A row exists but none is current or selected, so no menu is built at all.
    QVERIFY(view.BuildContextMenu() == nullptr);
}

void ConnectionViewTest::newRowsFollowedOnlyFromTheEnd() {
    ConnectionList list;
    ConnectionView view(list);
    QVERIFY(Shown(view, {700, 200}));
    uint32_t number = 1;
    // Each batch inserts, drains and then processes events, so the layout and scroll bar settle
    // before they are read.
    auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i, ++number) {
            list.InsertRow("127.0.0.1", number, "now");
        }
        view.Model().Drain();
        QCoreApplication::processEvents();
    };
    addRows(50);
    QScrollBar* bar = view.verticalScrollBar();
    // 50 rows overflow the 200-pixel view, so there is a range to scroll.
    QVERIFY(bar->maximum() > 0);
    // The empty list showed its end, so the view followed the new rows.
    QCOMPARE(bar->value(), bar->maximum());
    addRows(5);
    QCOMPARE(bar->value(), bar->maximum());

    // Once the user has moved away from the end, new rows must leave the scroll position where it
    // is.
    bar->setValue(3);
    addRows(5);
    QCOMPARE(bar->value(), 3);
}

void ConnectionViewTest::columnOrderAndWidthsRoundTrip() {
    ConnectionList list;
    ConnectionView view(list);
    // The starting widths must equal the English defaults.
    QCOMPARE(view.ColumnWidths(), ConnectionView::DefaultWidths(lf::UiLanguage::English));
    view.ApplyColumnOrder({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    QCOMPARE(view.ColumnOrder(), (std::array<int, 10>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Out-of-range indexes take their own position; no column shows twice.
    view.ApplyColumnOrder({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // 42 and -1 are out of range, so positions 2 and 3 keep columns 2 and 3.
    view.ApplyColumnOrder({1, 0, 42, -1, 4, 5, 6, 7, 8, 9});
    QCOMPARE(view.ColumnOrder(), (std::array<int, 10>{1, 0, 2, 3, 4, 5, 6, 7, 8, 9}));
    // With a duplicate 2 and an out-of-range 42, only the result being a permutation is asserted,
    // hence the sort before comparing.
    view.ApplyColumnOrder({1, 42, 2, 2, 4, 5, 6, 7, 8, 9});
    auto order = view.ColumnOrder();
    std::sort(order.begin(), order.end());
    QCOMPARE(order, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The last width, 0x10000 + 100 = 65636, reads back as 100: its value less 65536.
    view.ApplyColumnWidths({10, 20, 30, 40, 50, 60, 70, 80, 90, 0x10000 + 100});
    QCOMPARE(view.ColumnWidths(), (std::array<int, 10>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

void ConnectionViewTest::rowsAreOneLineHighAndKeysMoveByRow() {
    ConnectionList list;
    ConnectionView view(list);
    QVERIFY(Shown(view, {700, 200}));
    for (uint32_t number = 1; number <= 40; ++number) {
        list.InsertRow("127.0.0.1", number, "now");
    }
    view.Model().Drain();
    // As tall as a list's rows, not the roomier default of a table's.
    QTreeView tree;
    // A tree view on the same model gives the reference row height; root decoration is switched
    // off so it draws as a flat list.
    tree.setModel(&view.Model());
    tree.setRootIsDecorated(false);
    QVERIFY(Shown(tree, view.size()));
    QCOMPARE(view.rowHeight(0), tree.visualRect(view.Model().index(0, 0)).height());

    struct Case {
        Qt::Key key;
        int startRow, expectedRow;
    };
    // End from row 2 reaches row 39, the last of the 40 rows; Right and Left leave the row as it
    // is.
    const Case cases[] = {{Qt::Key_Down, 2, 3}, {Qt::Key_Up, 2, 1},    {Qt::Key_End, 2, 39},
                          {Qt::Key_Home, 7, 0}, {Qt::Key_Right, 5, 5}, {Qt::Key_Left, 5, 5}};
    for (const Case& c : cases) {
        // Starting in column 3 gives the horizontal keys a neighbouring cell to move to; only the
        // selected row is checked.
        view.setCurrentIndex(view.Model().index(c.startRow, 3));
        QTest::keyClick(&view, c.key);
        QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view.selectionModel()->selectedRows().first().row(), c.expectedRow);
    }
}

void ConnectionViewTest::selectionSurvivesClearsOfAnyShape_data() {
    QTest::addColumn<int>("blocks");      // runs of finished rows, each followed by a running row
    QTest::addColumn<int>("blockSize");   // finished rows per run
    QTest::addColumn<bool>("autoClear");  // the rows go as they finish, not by "Clear the finished"
    QTest::addColumn<bool>("selectFinished");
    // Each block is blockSize finished rows followed by one running row, e.g. "one block" is 40
    // finished rows and 1 running row.
    QTest::newRow("one block") << 1 << 40 << false << false;
    // 32 and 33 blocks give 32 and 33 separate runs of removed rows.
    QTest::newRow("32 blocks") << 32 << 2 << false << false;
    QTest::newRow("33 blocks") << 33 << 2 << false << false;
    QTest::newRow("100 scattered blocks") << 100 << 1 << false << false;
    QTest::newRow("100 blocks of 3") << 100 << 3 << false << false;
    QTest::newRow("100 scattered blocks, auto-clear") << 100 << 1 << true << false;
    // The chosen row is itself finished, so the clear removes it.
    QTest::newRow("the selected row itself goes") << 100 << 1 << false << true;
}

// Finished rows in blocks between running ones; the selected running row stays selected (and
// current) whichever way the blocks go: a few runs of removals or a rebuilt model.
void ConnectionViewTest::selectionSurvivesClearsOfAnyShape() {
    QFETCH(int, blocks);
    QFETCH(int, blockSize);
    QFETCH(bool, autoClear);
    QFETCH(bool, selectFinished);
    ConnectionList list;
    ConnectionView view(list);
    QVERIFY(Shown(view, {700, 300}));
    std::vector<uint32_t> finished;
    std::vector<uint32_t> running;
    uint32_t number = 1;
    for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < blockSize; ++i, ++number) {
            list.InsertRow("10.0.0.1", number, "d");
            finished.push_back(number);
        }
        list.InsertRow("10.0.0.2", number, "d");
        running.push_back(number++);
    }
    view.Model().Drain();
    const uint32_t chosen =
        selectFinished ? finished[finished.size() * 2 / 3] : running[running.size() * 2 / 3];
    // Column 4 is current, so the test can check that the current column survives the removals.
    view.setCurrentIndex(view.Model().index(view.Model().RowOf(chosen), 4));
    QCOMPARE(SelectedNumber(view), chosen);
    for (uint32_t done : finished) {
        // Every finished number finishes; with autoClear the rows go as they finish, without
        // ClearFinished.
        list.FinishRow(done, ".001", "1 Bytes", "200 OK", "Done", autoClear);
    }
    if (!autoClear) {
        view.Model().Drain();  // the finishes first, the clear in a drain of its own
        list.ClearFinished();
    }
    view.Model().Drain();
    // Only the running rows remain: one per block.
    QCOMPARE(view.Model().rowCount(), static_cast<int>(running.size()));
    if (selectFinished) {
        // When the selected row is removed, nothing stays selected.
        QCOMPARE(SelectedNumber(view), 0u);
        return;
    }
    QCOMPARE(SelectedNumber(view), chosen);
    QVERIFY(view.currentIndex().isValid());
    QCOMPARE(view.Model().RowAt(view.currentIndex().row()).Number(), chosen);
    // The current index keeps column 4, not just the row.
    QCOMPARE(view.currentIndex().column(), 4);
}

void ConnectionViewTest::keysOtherThanTheListsDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("a digit") << int(Qt::Key_1) << Qt::KeyboardModifiers();
    QTest::newRow("a letter") << int(Qt::Key_H) << Qt::KeyboardModifiers();
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
    QTest::newRow("F2") << int(Qt::Key_F2) << Qt::KeyboardModifiers();
}

// Only moving keys act in the list: no copy, no search by typing, no toggling of the selection.
void ConnectionViewTest::keysOtherThanTheListsDoNothing() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ConnectionList list;
    ConnectionView view(list);
    QVERIFY(Shown(view, {700, 300}));
    // The view has focus, as it would when the user types into it.
    view.setFocus();
    list.InsertRow("10.0.0.1", 1, "d");
    list.InsertRow("127.0.0.1", 2, "d");
    // Row 2 gets a cell starting with "h", and every address starts with "1", so a search by
    // typing would have rows to jump to.
    list.SetCell(2, lf::kColumnReverseResolved, "host");
    list.InsertRow("192.168.0.1", 3, "d");
    view.Model().Drain();
    view.setCurrentIndex(view.Model().index(0, 0));
    // "stale" shows whether any key copied something.
    QApplication::clipboard()->setText("stale");
    QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(QApplication::clipboard()->text(), QString("stale"));
    // Both the selection and the current row must still be row 0, number 1.
    QCOMPARE(SelectedNumber(view), 1u);
    QCOMPARE(view.currentIndex().row(), 0);
}

void ConnectionViewTest::rightClickBesideTheRowsDeselectsAndOpensNoMenu() {
    ConnectionList list;
    ConnectionView view(list);
    QVERIFY(Shown(view, {700, 300}));
    list.InsertRow("127.0.0.1", 1, "now");
    list.InsertRow("127.0.0.2", 2, "now");
    view.Model().Drain();
    // The centre of row 1, column 1, which holds number 2.
    const QPoint onRow = view.visualRect(view.Model().index(1, 1)).center();
    QVERIFY(RightClickOpensAMenu(view, onRow));
    QCOMPARE(SelectedNumber(view), 2u);

    // 5 pixels above the bottom of the 300-pixel viewport lies below both rows.
    const QPoint beside(onRow.x(), view.viewport()->height() - 5);
    QVERIFY(!view.indexAt(beside).isValid());
    QVERIFY(!RightClickOpensAMenu(view, beside));
    // The right click on empty space clears the selection.
    QCOMPARE(SelectedNumber(view), 0u);
}

// One frame around all columns of the current row, none around its cells.
void ConnectionViewTest::focusFrameMarksTheWholeRow() {
    ConnectionList list;
    ConnectionView view(list);
    FocusFrameRecorder style;
    view.setStyle(&style);
    for (uint32_t number = 1; number <= 5; ++number) {
        list.InsertRow("127.0.0.1", number, "now");
    }
    view.Model().Drain();
    // Ten columns of 60 pixels make a 600-pixel row, the frame width expected below.
    view.ApplyColumnWidths({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    QVERIFY(Shown(view, {900, 300}));
    // A focus frame is drawn only while the view has focus; the window manager may take a while to
    // grant it, hence the 10-second wait.
    view.activateWindow();
    view.setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view.hasFocus(), 10000);
    // The current cell is in column 3, yet the frame must start at column 0's left edge.
    view.setCurrentIndex(view.Model().index(2, 3));

    // Frames from earlier paints are dropped so that only this repaint counts.
    style.frames.clear();
    // repaint paints at once rather than scheduling a paint, so the frames are recorded before the
    // checks.
    view.viewport()->repaint();
    QVERIFY(!style.frames.empty());
    const QRect cell = view.visualRect(view.Model().index(2, 0));
    for (const QRect& frame : style.frames) {
        QCOMPARE(frame.top(), cell.top());
        QCOMPARE(frame.height(), cell.height());
        QCOMPARE(frame.left(), cell.left());
        QCOMPARE(frame.width(), 600);
    }
}

void ConnectionViewTest::listTakesTheThemeWindowColourOrDarkGreen_data() {
    QTest::addColumn<QList<bool>>("darkSettings");  // applied in this order
    QTest::addColumn<bool>("dark");
    QTest::newRow("own colours") << QList<bool>{true} << true;
    QTest::newRow("theme colours") << QList<bool>{false} << false;
    QTest::newRow("switched to the theme's") << QList<bool>{true, false} << false;
    QTest::newRow("switched back") << QList<bool>{true, false, true} << true;
}

// "Use Windows colors" shows the theme's window colour behind the rows, not the dialogs' grey.
void ConnectionViewTest::listTakesTheThemeWindowColourOrDarkGreen() {
    QFETCH(QList<bool>, darkSettings);
    QFETCH(bool, dark);
    const QPalette themePalette = QApplication::palette();
    // Dark means the fixed dark green; otherwise the theme palette's Base colour.
    const QColor expected = dark ? lf::ui::kDarkGreen : themePalette.color(QPalette::Base);
    // If the theme's Base were the dialog grey, the test could not tell the two apart.
    QVERIFY(themePalette.color(QPalette::Base) != lf::ui::kDialogGrey);
    // Dialog colours change the application palette; it is restored from themePalette before the
    // comparison.
    lf::ui::ApplyDialogColours(*qApp, false);
    {
        QWidget window;
        ConnectionList list;
        // Parented to the window, so the window deletes it at the end of the scope.
        auto* view = new ConnectionView(list, &window);
        view->setGeometry(0, 0, 400, 200);
        list.InsertRow("127.0.0.1", 1, "now");
        view->Model().Drain();
        // Settings apply in order, and only the last one decides the colour.
        for (bool setting : darkSettings) {
            view->SetDarkColours(setting);
        }
        QVERIFY(Shown(window, {400, 200}));
        const QImage image = view->viewport()->grab().toImage();
        // The palette is restored before QCOMPARE, so a failing comparison, which returns at once,
        // does not leave it changed for later tests.
        QApplication::setPalette(themePalette);
        // Sampled near the bottom middle, below the single row, where only the background shows.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 4), expected);
    }
}

// QTEST_MAIN creates the application object and runs the private slots.
QTEST_MAIN(ConnectionViewTest)
#include "connection_view_test.moc"
