/*
 * Checks that SortListing orders listing entries exactly as a reference built from plain exchange
 * passes does, equal keys included. LiteralSort feeds the sort tokens one after another to the
 * reference passes on one copy, SortListing sorts another copy, and the names are compared
 * position by position. The expected orders show that the reference does not keep the input order
 * among equal keys, so SortListing has to reach the same final positions, not just some valid
 * sort. A seeded random run covers many folders, key lists and ties.
 */
#include "server/files/listing_order.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>

#include "support/reference_order.h"

namespace lf {
namespace {

using test::CompareFirstCharacters;
using test::CompareNames;
using test::CompareSizes;
using test::CompareTypes;
using test::RunSwapPass;

// A one-byte file by default, so size keys tie unless a test gives sizes.
ListingEntry File(std::string name, uint64_t size = 1) {
    return ListingEntry{std::move(name), size, false, false};
}
ListingEntry Folder(std::string name) {
    // Folders carry size 0, which ties them with empty files under CompareSizes.
    return ListingEntry{std::move(name), 0, true, false};
}

std::vector<std::string> Names(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> names;
    for (const ListingEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// The sorts exactly as written: every key by plain exchange passes.
void LiteralSort(std::vector<ListingEntry>& entries, const std::vector<SortToken>& tokens) {
    // Tokens run in order, each pass starting from the order the previous one left, so later
    // tokens re-sort what earlier ones produced.
    for (const SortToken& token : tokens) {
        switch (token.column) {
            // A name key is two passes, first-character then whole-name. Names equal but for case
            // keep the places the first pass gave them, as the b, B, a case below shows.
            case SortColumn::Name:
                RunSwapPass(entries, CompareFirstCharacters, token.direction);
                RunSwapPass(entries, CompareNames, token.direction);
                break;
            case SortColumn::Size:
                RunSwapPass(entries, CompareSizes, token.direction);
                break;
            case SortColumn::Type:
                RunSwapPass(entries, CompareTypes, token.direction);
                break;
        }
    }
}

TEST(ListingSortTest, Comparisons) {
    // Character comparisons ignore case: Apple and avocado tie on their first letter.
    EXPECT_EQ(CompareFirstCharacters(File("Apple"), File("avocado")), 0);
    EXPECT_EQ(CompareFirstCharacters(File("_x"), File("a")), -1);       // "_" sorts before "a"
    EXPECT_EQ(CompareFirstCharacters(File("\xC3\xA9"), File("z")), 1);  // bytes unsigned
    EXPECT_EQ(CompareNames(File("README"), File("readme")), 0);
    EXPECT_EQ(CompareNames(File("ab"), File("AB.txt")), -1);
    EXPECT_EQ(CompareNames(File("a_b"), File("AB")), -1);
    EXPECT_EQ(CompareNames(File("b"), File("A")), 1);
    // Sizes compare as numbers; a folder and an empty file tie at 0, and by type folders sort
    // before files.
    EXPECT_EQ(CompareSizes(File("x", 10), File("y", 9)), 1);
    EXPECT_EQ(CompareSizes(File("x", 0), Folder("y")), 0);
    EXPECT_EQ(CompareTypes(Folder("x"), File("y")), -1);
}

TEST(ListingSortTest, EqualKeysAreRotatedByTheExchange) {
    struct Case {
        const char* what;
        std::vector<ListingEntry> entries;
        SortToken token;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a folder overtakes a run of files, the first file moving behind the run",
         {File("f1"), File("f2"), File("f3"), Folder("d")},
         {SortColumn::Type, +1},
         {"d", "f2", "f3", "f1"}},
        {"files first when descending",
         {Folder("d1"), Folder("d2"), File("f")},
         {SortColumn::Type, -1},
         {"f", "d2", "d1"}},
        {"two folders after two files keep their order",
         {File("f1"), File("f2"), Folder("d1"), Folder("d2")},
         {SortColumn::Type, +1},
         {"d1", "d2", "f1", "f2"}},
        {"names equal but for case stay as the first-character passes left them",
         {File("b"), File("B"), File("a")},
         {SortColumn::Name, +1},
         {"a", "B", "b"}},
        {"equal sizes",
         {File("x", 5), File("y", 5), File("z", 1)},
         {SortColumn::Size, +1},
         {"z", "y", "x"}},
        {"distinct names",
         {File("b.txt"), Folder(".."), File("A.txt"), Folder(".")},
         {SortColumn::Name, -1},
         {"b.txt", "A.txt", "..", "."}},
    };
    // Each case runs through both the reference and SortListing, so an expected list that the
    // reference itself does not give fails on the first check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ListingEntry> literal = c.entries;
        LiteralSort(literal, {c.token});
        EXPECT_EQ(Names(literal), c.expected);
        std::vector<ListingEntry> fast = c.entries;
        ASSERT_TRUE(SortListing(fast, std::vector<SortToken>{c.token}));
        EXPECT_EQ(Names(fast), c.expected);
    }
}

TEST(ListingSortTest, LaterKeysReorderEarlierOnes) {
    std::vector<ListingEntry> entries = {File("b", 1), Folder("c"), File("a", 2), Folder("d")};
    // Sorting by size first puts folders c and d (size 0) ahead of b (1) and a (2). The name pass
    // then reorders all four, because no two names are equal.
    const std::vector<SortToken> sizeThenName = {{SortColumn::Size, +1}, {SortColumn::Name, +1}};
    ASSERT_TRUE(SortListing(entries, sizeThenName));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Sorting must give exactly what the passes give, equal keys included.
TEST(ListingSortTest, MatchesTheLiteralPassesOnRandomFolders) {
    // A fixed seed makes every round repeatable, and a failure prints its round and position.
    std::mt19937 random(20240611);
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "_", ".", "z", "\xC3\xA9", "1"};
    auto pick = [&](size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 2500; ++round) {
        // One round in four lists up to 299 entries with names of one to six pieces; the other
        // rounds list up to 39 entries with one to three pieces.
        const bool large = round % 4 == 0;
        const size_t n = large ? pick(300) : pick(40);
        const size_t nameLength = large ? 1 + pick(6) : 1 + pick(3);
        // Few pieces and sizes drawn from as little as 0..1 make duplicate names and sizes common,
        // and ties are where the two sorts can part.
        const size_t sizes = std::array<size_t, 4>{2, 5, 50, 1'000'000}[pick(4)];
        const size_t folderShare = pick(4);  // none, or one in two to four
        std::vector<ListingEntry> entries;
        for (size_t i = 0; i < n; ++i) {
            ListingEntry entry;
            for (size_t k = 0; k < nameLength; ++k) {
                entry.name += pieces[pick(pieces.size())];
            }
            // With folderShare 1, 2 or 3, each entry is a folder with a chance of one in 2, 3 or
            // 4.
            entry.isFolder = folderShare != 0 && pick(folderShare + 1) == 0;
            entry.size = entry.isFolder ? 0 : pick(sizes);
            entries.push_back(std::move(entry));
        }
        std::vector<SortToken> tokens;
        // One to three random tokens, repeated columns allowed.
        for (size_t k = 1 + pick(3); k > 0; --k) {
            tokens.push_back({static_cast<SortColumn>(pick(3)), pick(2) == 0 ? +1 : -1});
        }
        std::vector<ListingEntry> literal = entries;
        LiteralSort(literal, tokens);
        ASSERT_TRUE(SortListing(entries, tokens));
        // Names alone could hide a swap between entries with equal names, so name, size and type
        // are all compared at each position.
        ASSERT_EQ(entries.size(), literal.size());
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(std::tie(entries[i].name, entries[i].size, entries[i].isFolder),
                      std::tie(literal[i].name, literal[i].size, literal[i].isFolder))
                << "round " << round << ", position " << i;
        }
    }
}

}  // namespace
}  // namespace lf
