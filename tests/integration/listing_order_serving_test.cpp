// A listing over loopback comes in the enumeration order, and its sorts start from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/server_fixture.h"
#include "server/files/listing_order.h"

namespace lf::test {
namespace {

// The names of a listing page's rows in their order, a folder's with its "/".
std::vector<std::string> RowNames(const std::string& page) {
    std::vector<std::string> names;
    constexpr std::string_view kRow = "<TR><TD><A HREF=\"";
    for (size_t at = page.find(kRow); at != std::string::npos; at = page.find(kRow, at + 1)) {
        const size_t text = page.find("\">", at) + 2;
        names.push_back(page.substr(text, page.find("</A>", text) - text));
    }
    return names;
}

class ListingOrderServingTest : public ServerFixture {};

TEST_F(ListingOrderServingTest, RowsFollowTheEnumerationOrderAndSortsStartFromIt) {
    // In the order expected without a sort key; the sizes make ties for the size and type sorts.
    const std::vector<ListingEntry> enumerated = {
        {".", 0, true},  {"..", 0, true},     {"0003", 1},      {"0010", 3},
        {"A.txt", 1},    {"b.txt", 3},        {"sub", 0, true}, {"Zz", 1},
        {"_x.txt", 3},   {"\xC3\xA4.txt", 2},  // U+00E4 -> U+00C4
        {"\xC3\x9F", 2},                       // U+00DF stays
        {"\xCE\xB1", 1},                       // Greek alpha -> U+0391
    };
    for (const ListingEntry& entry : enumerated) {
        if (entry.name == "sub") {
            folder.MakeFolder(entry.name);
        } else if (!entry.isFolder) {
            folder.WriteFile(entry.name, std::string(entry.size, 'x'));
        }
    }
    StartServing(DefaultOptions());

    struct Case {
        const char* query;
        std::vector<SortToken> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"?S=A", {{SortColumn::Size, +1}}},
        {"?S=D", {{SortColumn::Size, -1}}},
        {"?T=A", {{SortColumn::Type, +1}}},
        {"?N=D", {{SortColumn::Name, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<ListingEntry> expectedEntries = enumerated;
        ASSERT_TRUE(SortListing(expectedEntries, c.tokens));
        std::vector<std::string> expected;
        for (const ListingEntry& entry : expectedEntries) {
            expected.push_back(entry.isFolder ? entry.name + "/" : entry.name);
        }
        EXPECT_EQ(RowNames(Get(std::string("/") + c.query)), expected);
    }
}

}  // namespace
}  // namespace lf::test
