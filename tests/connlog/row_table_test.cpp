/*
 * Runs a random sequence of appends, removals by position and reorders on a RowTable. A plain
 * vector of row numbers in display order serves as the reference, and after every step At and Find
 * must agree with it. A final RemoveUnless is checked against the same vector. The fixed seed
 * makes every run the same.
 */
#include "connlog/row_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace lf {
namespace {

// Appends (numbers mostly rising, some out of order), scattered removals, reorders: after each
// step every row is found at its position and removed numbers are gone.
TEST(RowTableTest, FindsEveryRowAfterEveryKindOfChange) {
    TextInterner interner;
    RowTable table;
    std::vector<uint32_t> oracle;  // numbers in display order
    std::mt19937 random(7);
    uint32_t next = 1;
    // Checks every position both ways: At gives the expected row number, and Find on that number
    // gives the position back. A number above any made so far must not be found.
    auto check = [&] {
        ASSERT_EQ(table.Size(), oracle.size());
        for (size_t position = 0; position < oracle.size(); ++position) {
            ASSERT_EQ(table.At(position)->Number(), oracle[position]);
            ASSERT_EQ(table.Find(oracle[position]), position);
        }
        EXPECT_FALSE(table.Find(next + 1000));
    };
    for (int round = 0; round < 300; ++round) {
        switch (random() % 4) {
            case 0:
            case 1: {
                // One append in eight jumps 50 to 99 numbers ahead, so numbers are not always
                // rising. A later next++ can reach a number that is already used, so duplicates
                // are skipped.
                uint32_t number = random() % 8 == 0 ? next + 50 + random() % 50 : next++;
                if (std::find(oracle.begin(), oracle.end(), number) == oracle.end()) {
                    table.Append(PackedRow::Make(number, {}, interner));
                    oracle.push_back(number);
                }
                break;
            }
            case 2: {
                std::vector<size_t> positions;
                for (size_t position = 0; position < oracle.size(); ++position) {
                    if (random() % 5 == 0) {
                        positions.push_back(position);
                    }
                }
                // Remove gets the positions in shuffled order, so it must not depend on their
                // order.
                std::shuffle(positions.begin(), positions.end(), random);
                table.Remove(positions);
                // The reference erases from the highest position down, so that earlier erasures do
                // not shift the positions still to come.
                std::sort(positions.rbegin(), positions.rend());
                for (size_t position : positions) {
                    oracle.erase(oracle.begin() + static_cast<long>(position));
                }
                break;
            }
            case 3: {
                std::vector<RowRef> rows = table.Rows();
                std::shuffle(rows.begin(), rows.end(), random);
                oracle.clear();
                for (const RowRef& row : rows) {
                    oracle.push_back(row->Number());
                }
                table.Assign(std::move(rows));
                break;
            }
        }
        check();
    }
    size_t before = oracle.size();
    // RemoveUnless keeps the rows for which the predicate is true (here, odd numbers) and returns
    // how many it removed.
    size_t removed = table.RemoveUnless([](const PackedRow& row) { return row.Number() % 2; });
    std::erase_if(oracle, [](uint32_t number) { return number % 2 == 0; });
    EXPECT_EQ(removed, before - oracle.size());
    check();
}

}  // namespace
}  // namespace lf
