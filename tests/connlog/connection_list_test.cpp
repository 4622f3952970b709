#include "connlog/connection_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace lf {
namespace {

std::vector<uint32_t> Order(const ConnectionList& list) {
    std::vector<uint32_t> numbers;
    for (const auto& row : list.Rows()) {
        numbers.push_back(row.connectionNumber);
    }
    return numbers;
}

// Rows 1..n with the given texts in one column.
void Fill(ConnectionList& list, int column, const std::vector<std::string>& texts) {
    uint32_t number = 1;
    for (const auto& text : texts) {
        list.InsertRow("10.0.0.1", number, "date");
        list.SetCell(number, column, text);
        ++number;
    }
}

TEST(ConnectionListTest, InsertSetAndFinish) {
    ConnectionList list;
    EXPECT_EQ(list.InsertRow("1.2.3.4", 7, "2004.03.05"), 0);
    EXPECT_EQ(list.Cell(7, kColumnStatus), "Connected");
    EXPECT_EQ(list.Cell(7, kColumnDateTime), "2004.03.05");
    list.SetCell(7, kColumnUserAgent, "agent");
    list.SetCell(99, kColumnUserAgent, "nobody");  // no such row: nothing happens
    EXPECT_TRUE(list.SetCellWhileRunning(7, kColumnElapsed, ".110"));

    list.FinishRow(7, ".200", "12 Bytes", "200 OK", "Done", false);
    EXPECT_EQ(list.Cell(7, kColumnAddress), "1.2.3.4");
    EXPECT_EQ(list.Cell(7, kColumnUserAgent), "agent");
    EXPECT_EQ(list.Cell(7, kColumnStatus), "Done");
    EXPECT_EQ(list.Cell(7, kColumnTransferred), "12 Bytes");
    // A finished row is no longer updated by the helpers.
    EXPECT_FALSE(list.SetCellWhileRunning(7, kColumnStatus, "50%"));
    EXPECT_EQ(list.Cell(7, kColumnStatus), "Done");

    list.FinishRow(8, "", "", "", "Done", false);  // no such row: nothing happens
    EXPECT_EQ(list.RowCount(), 1u);
}

TEST(ConnectionListTest, AutoClearAndClearFinishedRemoveOnlyFinishedRows) {
    ConnectionList list;
    for (uint32_t n = 1; n <= 4; ++n) {
        list.InsertRow("1.1.1.1", n, "d");
    }
    list.FinishRow(2, "", "", "", "Terminated", false);
    list.FinishRow(3, "", "", "", "Done", true);
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{1, 2, 4}));
    list.SetCell(4, kColumnStatus, "Done");  // only the connection's finish finishes a row
    list.ClearFinished();
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{1, 4}));
}

TEST(ConnectionListTest, OneDirectionToggleForEveryColumnStartingDescending) {
    ConnectionList list;
    Fill(list, kColumnFileRequested, {"/b", "/a", "/c"});
    list.SortByColumn(kColumnFileRequested);
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{3, 1, 2}));
    list.SortByColumn(kColumnDateTime);  // another column sorts ascending now
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{1, 2, 3}));
    list.SortByColumn(kColumnDateTime);
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{3, 2, 1}));
}

TEST(ConnectionListTest, ColumnComparisons) {
    struct Case {
        const char* name;
        int column;
        std::string less, greater;
    } cases[] = {
        {"addresses by octets", kColumnAddress, "9.0.0.1", "10.0.0.1"},
        {"second octet numerically", kColumnAddress, "1.2.3.4", "1.20.3.4"},
        {"bytes, case-sensitive", kColumnUserAgent, "Zebra", "apple"},
        {"prefix first", kColumnReferrer, "abc", "abcd"},
        {"unsigned bytes", kColumnFileRequested, "z", "\xC3\xA4"},
        {"elapsed by length first", kColumnElapsed, "59.999", "01:00.000"},
        {"empty before a size", kColumnTransferred, "", "0 Bytes"},
        {"bytes before KB", kColumnTransferred, "999 Bytes", "1.00 KB"},
        {"KB by number", kColumnTransferred, "2.00 KB", "10.0 KB"},
        {"KB before MB", kColumnTransferred, "1023 KB", "1.00 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRow a, b;
        a.cells[static_cast<size_t>(c.column)] = c.less;
        b.cells[static_cast<size_t>(c.column)] = c.greater;
        EXPECT_LT(CompareCells(c.column, a, b), 0);
        EXPECT_GT(CompareCells(c.column, b, a), 0);
        EXPECT_EQ(CompareCells(c.column, a, a), 0);
    }
    ConnectionRow early, late;
    early.connectionNumber = 2;
    late.connectionNumber = 10;
    early.cells[kColumnDateTime] = "z";  // arrival order, not the text
    late.cells[kColumnDateTime] = "a";
    EXPECT_LT(CompareCells(kColumnDateTime, early, late), 0);
}

// Every column, both directions, against a stable sort by the pairwise comparison; the pools
// are small so that equal cells keep their order.
TEST(ConnectionListTest, SortMatchesThePairwiseComparisonOnEveryColumn) {
    const std::vector<std::string> pools[kColumnCount] = {
        {"10.0.0.1", "9.0.0.1", "1.20.3.4", "1.2.3.4"},
        {"", "b.example", "a.example"},
        {"Connected", "Done", "50%", "Terminated"},
        {"200 OK", "404 Not Found", ""},
        {"/b", "/a", "/\xC3\xA4"},
        {"wrk", "Zebra", "apple"},
        {"", "http://a.test/", "http://b.test/"},
        {"z", "a"},
        {"59.999", "01:00.000", ".110", ""},
        {"", "0 Bytes", "999 Bytes", "1.00 KB", "10.0 KB", "2.00 KB", "1.00 MB", "3 XB"},
    };
    ConnectionList list;
    std::mt19937 random(3);
    for (uint32_t number = 1; number <= 300; ++number) {
        list.InsertRow(pools[kColumnAddress][random() % 4], number, "d");
        for (int column = 1; column < kColumnCount; ++column) {
            const auto& pool = pools[column];
            list.SetCell(number, column, pool[random() % pool.size()]);
        }
    }
    for (int column = 0; column < kColumnCount; ++column) {
        for (bool ascending : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << column << " ascending " << ascending);
            std::vector<ConnectionRow> expected = list.Rows();
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                int order = CompareCells(column, a, b);
                return ascending ? order < 0 : order > 0;
            });
            list.SortByColumn(column);
            std::vector<uint32_t> numbers;
            for (const auto& row : expected) {
                numbers.push_back(row.connectionNumber);
            }
            EXPECT_EQ(Order(list), numbers);
        }
    }
}

TEST(ConnectionListTest, JournalReplaysIntoTheSameRows) {
    ConnectionList list;
    std::vector<ConnectionRow> mirror;
    uint64_t seen = 0;
    auto drain = [&] {
        ListChanges changes = list.ChangesSince(seen);
        seen = changes.lastSequence;
        if (changes.resync) {
            mirror.clear();
            for (const RowRef& row : changes.rows) {
                mirror.push_back(ConnectionRow::From(*row));
            }
        }
        for (auto& change : changes.changes) {
            auto find = [&](uint32_t number) {
                return std::find_if(mirror.begin(), mirror.end(), [&](const ConnectionRow& row) {
                    return row.connectionNumber == number;
                });
            };
            switch (change.kind) {
                case ListChange::Kind::Inserted:
                    mirror.push_back(ConnectionRow::From(*change.row));
                    break;
                case ListChange::Kind::CellChanged:
                    *find(change.connectionNumber) = ConnectionRow::From(*change.row);
                    break;
                case ListChange::Kind::Removed:
                    mirror.erase(find(change.connectionNumber));
                    break;
                case ListChange::Kind::Reordered: {
                    std::vector<ConnectionRow> reordered;
                    for (uint32_t number : change.order) {
                        reordered.push_back(*find(number));
                    }
                    mirror = reordered;
                    break;
                }
            }
        }
    };
    auto same = [&] {
        auto rows = list.Rows();
        ASSERT_EQ(rows.size(), mirror.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].connectionNumber, mirror[i].connectionNumber);
            EXPECT_EQ(rows[i].cells, mirror[i].cells);
        }
    };
    Fill(list, kColumnUserAgent, {"b", "a", "c"});
    drain();
    same();
    list.SortByColumn(kColumnUserAgent);
    list.FinishRow(2, "1", "2 Bytes", "200 OK", "Done", false);
    list.FinishRow(3, "1", "2 Bytes", "200 OK", "Done", true);
    list.InsertRow("5.5.5.5", 4, "d");
    drain();
    same();
    list.ClearFinished();
    drain();
    same();
    // Far more changes than the journal keeps: the view gets a full copy instead.
    for (uint32_t n = 5; n < 5 + 60000; ++n) {
        list.InsertRow("6.6.6.6", n, "d");
        list.SetCell(n, kColumnUserAgent, "x");
    }
    drain();
    same();
}

// Between two drains, cells that keep a row's status join its newest entry; each new status is
// an entry of its own; a reorder is never crossed.
TEST(ConnectionListTest, JournalFoldsCellsButKeepsEveryStatus) {
    using Kind = ListChange::Kind;
    struct Entry {
        Kind kind;
        uint32_t number;
        std::string status, userAgent, reverse;
    };
    auto drain = [](ConnectionList& list, uint64_t& seen) {
        ListChanges changes = list.ChangesSince(seen);
        EXPECT_FALSE(changes.resync);
        seen = changes.lastSequence;
        std::vector<Entry> entries;
        for (const ListChange& change : changes.changes) {
            Entry entry{change.kind, change.connectionNumber, "", "", ""};
            if (change.row) {
                entry.status = change.row->Cell(kColumnStatus);
                entry.userAgent = change.row->Cell(kColumnUserAgent);
                entry.reverse = change.row->Cell(kColumnReverseResolved);
            }
            entries.push_back(entry);
        }
        return entries;
    };
    auto same = [](const std::vector<Entry>& got, const std::vector<Entry>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_EQ(got[i].kind, expected[i].kind);
            EXPECT_EQ(got[i].number, expected[i].number);
            EXPECT_EQ(got[i].status, expected[i].status);
            EXPECT_EQ(got[i].userAgent, expected[i].userAgent);
            EXPECT_EQ(got[i].reverse, expected[i].reverse);
        }
    };
    ConnectionList list;
    uint64_t seen = 0;
    list.InsertRow("1.1.1.1", 1, "d");
    list.InsertRow("2.2.2.2", 2, "d");
    list.SetCell(1, kColumnUserAgent, "curl");
    list.SetCellWhileRunning(1, kColumnStatus, "40%");
    list.SetCell(1, kColumnReverseResolved, "one.test");
    list.FinishRow(1, "1", "2 Bytes", "200 OK", "Done", false);
    list.SetCell(2, kColumnUserAgent, "wget");
    list.FinishRow(2, "1", "2 Bytes", "200 OK", "Done", true);
    same(drain(list, seen), {{Kind::Inserted, 1, "Connected", "curl", ""},
                             {Kind::Inserted, 2, "Connected", "wget", ""},
                             {Kind::CellChanged, 1, "40%", "curl", "one.test"},
                             {Kind::CellChanged, 1, "Done", "curl", "one.test"},
                             {Kind::Removed, 2, "", "", ""}});

    // A row changed after the drain gets a new entry, not the drained one.
    list.SetCell(1, kColumnReverseResolved, "late.test");
    list.InsertRow("3.3.3.3", 3, "d");
    list.SortByColumn(kColumnAddress);
    list.SetCell(3, kColumnUserAgent, "after");
    same(drain(list, seen), {{Kind::CellChanged, 1, "Done", "curl", "late.test"},
                             {Kind::Inserted, 3, "Connected", "", ""},
                             {Kind::Reordered, 0, "", "", ""},
                             {Kind::CellChanged, 3, "Connected", "after", ""}});
    same(drain(list, seen), {});
}

TEST(ConnectionListTest, ConcurrentWritersKeepEveryRowIntact) {
    ConnectionList list;
    constexpr uint32_t kThreads = 4, kEach = 500;
    std::vector<std::thread> writers;
    for (uint32_t t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (uint32_t i = 0; i < kEach; ++i) {
                uint32_t number = t * kEach + i + 1;
                list.InsertRow("1.1.1.1", number, "d");
                list.SetCell(number, kColumnFileRequested, std::to_string(number));
                list.FinishRow(number, "", "", "", "Done", number % 2 == 0);
            }
        });
    }
    std::thread sorter([&] {
        for (int i = 0; i < 50; ++i) {
            list.SortByColumn(kColumnFileRequested);
            list.ChangesSince(0);
        }
    });
    for (auto& writer : writers) {
        writer.join();
    }
    sorter.join();
    auto rows = list.Rows();
    EXPECT_EQ(rows.size(), kThreads * kEach / 2);
    for (const auto& row : rows) {
        EXPECT_EQ(row.cells[kColumnFileRequested], std::to_string(row.connectionNumber));
    }
}

}  // namespace
}  // namespace lf
