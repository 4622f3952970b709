/*
 * Checks the functions that read a listing's query text: the path shown on the page, the filter
 * pattern and its checking, the accepted sort tokens, the column header links, and the reduced
 * query that folder links carry. Each test is a table of query strings and expected results, so
 * the cases also record the parsing rules. Parameters are separated by '?', names are
 * case-sensitive and unknown parts are skipped.
 */
#include "server/files/listing_query.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(ListingQueryTest, DisplayedPath) {
    struct Case {
        const char* relativePath;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"\\", ""},
        {"docs\\sub\\", "docs/sub"},
        {"C:\\", "C:"},
        {"C:\\Windows\\", "C:/Windows"},
        {"v1.\\x\\", "v1x"},
        {".\\docs\\", "docs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relativePath);
        // The served root given here never shows in the result, only the requested part.
        EXPECT_EQ(DisplayedPath(MapServedPath("/srv/www", c.relativePath)), c.expected);
    }
}

TEST(ListingQueryTest, FilterPatternAndSanitising) {
    struct Case {
        const char* query;
        bool noPathHacking;
        const char* expected;
    };
    // The filter is the value up to the next '?'. Without a case-exact Filter= the default *.*
    // applies, and only the first Filter= counts. With checking on, a pattern holding ..\, a drive
    // colon, a quote, <, > or | becomes *.txt; with checking off it passes unchanged.
    const Case cases[] = {
        {"", true, "*.*"},
        {"?N=A", true, "*.*"},
        {"?Filter=*.txt", true, "*.txt"},
        {"?N=A?Filter=a*?S=A", true, "a*"},
        {"?Filter=x?Filter=y", true, "x"},
        {"?filter=*.txt", true, "*.*"},
        {"?Filter=", true, ""},
        {"?Filter=a.b.c", true, "a.b.c"},
        {"?Filter=..\\*", true, "*.txt"},
        {"?Filter=c:*", true, "*.txt"},
        {"?Filter=a\"b", true, "*.txt"},
        {"?Filter=a<b", true, "*.txt"},
        {"?Filter=a>b", true, "*.txt"},
        {"?Filter=a|b", true, "*.txt"},
        {"?Filter=\"><script>", true, "*.txt"},
        {"?Filter=..\\*", false, "..\\*"},
        {"?Filter=c:*", false, "c:*"},
        {"?Filter=\"><script>", false, "\"><script>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.noPathHacking ? " checked" : " unchecked"));
        EXPECT_EQ(FilterPattern(c.query, c.noPathHacking), c.expected);
    }
}

TEST(ListingQueryTest, AcceptsSortTokens) {
    const SortToken nameUp{SortColumn::Name, +1}, nameDown{SortColumn::Name, -1};
    const SortToken sizeUp{SortColumn::Size, +1}, sizeDown{SortColumn::Size, -1};
    const SortToken typeUp{SortColumn::Type, +1}, typeDown{SortColumn::Type, -1};
    struct Case {
        const char* query;
        std::vector<SortToken> expected;
    };
    // In these cases an ascending token is kept every time, while a descending one is kept only at
    // its column's first appearance: ?N=A?N=D keeps one token and ?N=D?N=A keeps two. Tokens must
    // be exact upper case with nothing around them.
    const Case cases[] = {
        {"", {}},
        {"N=A", {}},
        {"?n=a?N=a?N=AA? N=A", {}},
        {"?N=A", {nameUp}},
        {"?N=A?N=D", {nameUp}},
        {"?N=D?N=A", {nameDown, nameUp}},
        {"?N=D?N=D", {nameDown}},
        {"?N=A?N=A", {nameUp, nameUp}},
        {"?S=D?N=D?T=D?S=D?T=A", {sizeDown, nameDown, typeDown, typeUp}},
        {"?Filter=*.txt?S=A?", {sizeUp}},
        {"?T=A?x?S=D", {typeUp, sizeDown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(AcceptedSortTokens(c.query), c.expected);
    }
}

TEST(ListingQueryTest, ColumnLinksReverseTheirColumnAndKeepTheOthers) {
    struct Case {
        const char* query;
        const char* name;
        const char* size;
        const char* type;
    };
    // The clicked column's tokens are removed and the reverse of its last one is appended, while
    // the other tokens keep their order. A column not yet present is appended ascending. The
    // filter follows the keys unless it is the default *.*. For example, ?S=A?N=A gives the size
    // link ?N=A?S=D.
    const Case cases[] = {
        {"", "?N=A", "?S=A", "?T=A"},
        {"?n=a", "?N=A", "?S=A", "?T=A"},
        {"?N=A", "?N=D", "?N=A?S=A", "?N=A?T=A"},
        {"?N=D", "?N=A", "?N=D?S=A", "?N=D?T=A"},
        {"?N=A?N=D", "?N=D", "?N=A?S=A", "?N=A?T=A"},
        {"?N=D?N=A", "?N=D", "?N=D?N=A?S=A", "?N=D?N=A?T=A"},
        {"?S=A?N=A", "?S=A?N=D", "?N=A?S=D", "?S=A?N=A?T=A"},
        {"?Filter=*.txt", "?N=A?Filter=*.txt", "?S=A?Filter=*.txt", "?T=A?Filter=*.txt"},
        {"?Filter=*.*", "?N=A", "?S=A", "?T=A"},
        {"?N=A?Filter=*.txt?S=D", "?S=D?N=D?Filter=*.txt", "?N=A?S=A?Filter=*.txt",
         "?N=A?S=D?T=A?Filter=*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ColumnLinkQueries links =
            BuildColumnLinkQueries(AcceptedSortTokens(c.query), FilterPattern(c.query, true));
        EXPECT_EQ(links.name, c.name);
        EXPECT_EQ(links.size, c.size);
        EXPECT_EQ(links.type, c.type);
    }
}

TEST(ListingQueryTest, AppliesEachKeyOnceInARowAndAtMostSixteen) {
    const SortToken nameUp{SortColumn::Name, +1}, nameDown{SortColumn::Name, -1};
    const SortToken sizeUp{SortColumn::Size, +1};
    std::string alternating;
    std::vector<SortToken> firstSixteen;
    for (int i = 0; i < 20; ++i) {
        alternating += "?N=A?S=A";
        firstSixteen.push_back(nameUp);
        firstSixteen.push_back(sizeUp);
    }
    firstSixteen.resize(kMaxAppliedSortKeys);
    struct Case {
        std::string query;
        std::vector<SortToken> expected;
    };
    // Unlike AcceptedSortTokens, the applied keys collapse a repeat of the same token in a row.
    // The twenty alternating pairs stop after the first kMaxAppliedSortKeys tokens.
    const Case cases[] = {
        {"?N=A?N=A", {nameUp}},
        {"?N=A?x?Filter=*?N=A?N=D?N=A", {nameUp}},
        {"?N=D?N=A?N=A?S=A?N=A", {nameDown, nameUp, sizeUp, nameUp}},
        {alternating, firstSixteen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ReadListingQuery(c.query, true).sortKeys, c.expected);
    }
}

TEST(ListingQueryTest, FolderLinksCarryALongQueryAsWhatThePageUnderstands) {
    // longest is exactly kMaxLinkedQuery characters: 7 for ?N=A?x= plus the x's. One character
    // more, and the link gets the query rebuilt from what the page uses.
    const std::string longest = "?N=A?x=" + std::string(kMaxLinkedQuery - 7, 'x');
    const std::string pad = "?x=" + std::string(kMaxLinkedQuery, 'x');
    struct Case {
        std::string query;
        std::string folderLink;
    };
    // Rebuilt queries hold the applied keys, then the filter. Runs of * are collapsed, the default
    // *.* is left out and a rejected pattern is replaced by *.txt.
    const Case cases[] = {
        {"", ""},
        {"?N=A?N=A?junk", "?N=A?N=A?junk"},
        {longest, longest},
        {longest + "?", "?N=A"},
        {pad + "?S=D?N=A?N=A?N=D", "?S=D?N=A"},
        {pad + "?Filter=*.txt?T=A", "?T=A?Filter=*.txt"},
        {pad + "?Filter=**a***" + std::string(5000, '*'), "?Filter=*a*"},
        {pad + "?Filter=*.*", ""},
        {pad + "?Filter=..\\*", "?Filter=*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 80));
        EXPECT_EQ(ReadListingQuery(c.query, true).folderLinkQuery, c.folderLink);
    }
}

}  // namespace
}  // namespace lf
