/*
 * Checks PackedRow, a numbered row of kColumnCount text cells. Make builds a row from string views
 * with a TextInterner, and Cell reads a cell back. With returns a new row with the chosen cells
 * replaced and leaves its source as it was, since the loop below reuses the source row for every
 * change. Only Finishing marks a row finished, and later copies keep the mark. The interner stores
 * repeated user agents and referrers once, and a stored text lives as long as some row still uses
 * it.
 */
#include "connlog/packed_row.h"

#include <gtest/gtest.h>

#include <string>

#include "connlog/connection_list.h"

namespace lf {
namespace {

// Cells holds views into texts, so texts must outlive the result; Make is called while c.cells is
// still alive.
PackedRow::Cells ViewsOf(const std::array<std::string, kColumnCount>& texts) {
    PackedRow::Cells cells;
    for (size_t column = 0; column < texts.size(); ++column) {
        cells[column] = texts[column];
    }
    return cells;
}

TEST(PackedRowTest, CellsComeBackAndOneCellChangesAlone) {
    // The length constructor keeps the embedded zero bytes, which checks that cells are not cut
    // off at '\0'.
    const std::string zeros("a\0b\0", 4);
    struct Case {
        const char* name;
        std::array<std::string, kColumnCount> cells;
    } cases[] = {
        {"all empty", {}},
        {"a short request",
         {"127.0.0.1", "localhost", "Done", "200 OK", "/file4k.bin", "wrk", "", "13.12.2026",
          "0.000", "4.00 KB"}},
        {"zero bytes and UTF-8", {zeros, "", "Connected", "", "/\xC3\xA4", zeros, zeros}},
        {"cells longer than 64 KiB",
         {"1.2.3.4", std::string(70000, 'r'), "", "", std::string(70000, 'f'),
          std::string(70000, 'u')}},
    };
    // One interner is shared across all the cases, as it would be across the rows of a list.
    TextInterner interner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that list fewer than kColumnCount cells leave the rest empty. Cells of 70000
        // characters, longer than 65535 bytes, must come back whole.
        RowRef row = PackedRow::Make(42, ViewsOf(c.cells), interner);
        EXPECT_EQ(row->Number(), 42u);
        for (int column = 0; column < kColumnCount; ++column) {
            EXPECT_EQ(row->Cell(column), c.cells[static_cast<size_t>(column)]) << column;
        }
        for (int changed = 0; changed < kColumnCount; ++changed) {
            // Each column in turn is changed alone, and every other column of the new row must
            // still match the source.
            RowRef newer = row->With({{changed, "new text"}}, interner);
            EXPECT_EQ(newer->Number(), 42u);
            for (int column = 0; column < kColumnCount; ++column) {
                EXPECT_EQ(newer->Cell(column), column == changed
                                                   ? std::string_view("new text")
                                                   : std::string_view(c.cells[column]))
                    << changed << " " << column;
            }
        }
    }
}

// Only the connection's finish finishes a row, whatever its Status says; later copies keep it.
TEST(PackedRowTest, FinishedOnlyByTheFinish) {
    TextInterner interner;
    RowRef row = PackedRow::Make(1, {}, interner);
    for (const char* status : {"Done", "Terminated", "Timed out", "50%", ""}) {
        SCOPED_TRACE(status);
        // Setting a status text with With never finishes a row, even for texts such as "Done".
        EXPECT_FALSE(row->With({{kColumnStatus, status}}, interner)->Finished());
        RowRef finished = row->Finishing({{kColumnStatus, status}}, interner);
        EXPECT_TRUE(finished->Finished());
        EXPECT_EQ(finished->Cell(kColumnStatus), status);
        // A finished row stays finished when a later With changes another cell, such as a
        // reverse-resolved name that arrives late.
        EXPECT_TRUE(finished->With({{kColumnReverseResolved, "late.test"}}, interner)->Finished());
    }
}

TEST(PackedRowTest, RepeatedAgentsAndReferrersShareOneCopy) {
    TextInterner interner;
    PackedRow::Cells cells{};
    cells[kColumnUserAgent] = "Mozilla/5.0 (X11; Linux x86_64)";
    cells[kColumnReferrer] = "http://example.test/";
    RowRef first = PackedRow::Make(1, cells, interner);
    RowRef second = PackedRow::Make(2, cells, interner);
    RowRef later = PackedRow::Make(3, {}, interner)
                       ->With({{kColumnUserAgent, std::string(cells[kColumnUserAgent])}}, interner);
    // Equal data pointers prove that only one copy is stored. This holds even for the text added
    // later through With from a separate std::string.
    EXPECT_EQ(first->Cell(kColumnUserAgent).data(), second->Cell(kColumnUserAgent).data());
    EXPECT_EQ(first->Cell(kColumnReferrer).data(), second->Cell(kColumnReferrer).data());
    EXPECT_EQ(first->Cell(kColumnUserAgent).data(), later->Cell(kColumnUserAgent).data());
    // The shared text outlives the rows that made it.
    first = {};
    // Both rows that first stored the text are dropped, yet the third row still reads it.
    second = {};
    EXPECT_EQ(later->Cell(kColumnUserAgent), cells[kColumnUserAgent]);
}

}  // namespace
}  // namespace lf
