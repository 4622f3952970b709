/*
 * Checks ExchangePassOrder, which gives, for a list of keys and a direction, the position each
 * element ends in, against an actual run of the test's swap passes. LiteralOrder tags every key
 * with its index, runs the passes with a three-way comparison and reads the indices back in their
 * final order. The worked cases show that equal keys need not keep their first order, and the
 * random test compares both functions on 20000 key lists.
 */
#include "server/files/listing_order.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "support/reference_order.h"

namespace lf {
namespace {

using test::CompareFirstCharacters;
using test::CompareNames;
using test::CompareSizes;
using test::CompareTypes;
using test::RunSwapPass;

// What the passes themselves leave: every element tagged with its first position.
std::vector<uint32_t> LiteralOrder(const std::vector<uint32_t>& keys, int direction) {
    std::vector<std::pair<uint32_t, uint32_t>> items;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        items.emplace_back(keys[i], i);
    }
    // The comparison returns -1, 0 or 1, since the bool a.first > b.first converts to 0 or 1.
    RunSwapPass(
        items,
        [](const auto& a, const auto& b) { return a.first < b.first ? -1 : (a.first > b.first); },
        direction);
    std::vector<uint32_t> order;
    for (const auto& item : items) {
        order.push_back(item.second);
    }
    return order;
}

TEST(ExchangePassOrderTest, WorkedExamples) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        int direction;
        std::vector<uint32_t> expected;
    };
    // With -1 the keys end descending, 3 then 2 then 1, so the positions are 0, 2, 1.
    const Case cases[] = {
        {"empty", {}, +1, {}},
        {"one", {7}, -1, {0}},
        {"distinct keys end plainly sorted", {3, 1, 2}, +1, {1, 2, 0}},
        {"distinct keys descending", {3, 1, 2}, -1, {0, 2, 1}},
        // 5a 5b 3 5c 1: the 3 turns [a b] into [b a], c joins, the 1 turns [b a c] into [a c b].
        {"a group turned by each element that passes it", {5, 5, 3, 5, 1}, +1, {4, 2, 0, 3, 1}},
        {"a smaller element ahead of the group never turns it", {1, 5, 5}, +1, {0, 1, 2}},
        {"equal keys only", {4, 4, 4}, -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LiteralOrder(c.keys, c.direction), c.expected);
        EXPECT_EQ(ExchangePassOrder(c.keys, c.direction), c.expected);
    }
}

TEST(ExchangePassOrderTest, MatchesThePassesOnRandomKeys) {
    // A fixed seed makes a failing round repeat.
    std::mt19937 random(41);
    for (int round = 0; round < 20000; ++round) {
        // Every tenth round takes up to 199 keys, the others up to 15.
        const size_t n = random() % (round % 10 == 0 ? 200 : 16);
        // The number of distinct keys cycles through 1 to 3, 1 to 10 and 1 to 1000, so lists range
        // from nearly all ties to few.
        const uint32_t distinct = 1 + random() % std::array<uint32_t, 3>{3, 10, 1000}[round % 3];
        std::vector<uint32_t> keys(n);
        for (uint32_t& key : keys) {
            key = random() % distinct;
        }
        const int direction = random() % 2 ? +1 : -1;
        ASSERT_EQ(ExchangePassOrder(keys, direction), LiteralOrder(keys, direction))
            << "round " << round;
    }
}

}  // namespace
}  // namespace lf
