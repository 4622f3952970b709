/*
 * Checks BuildListing, which turns a listing request, the serving options and a machine of
 * injected clock, drive and memory callbacks into a response holding the HTTP head and the HTML
 * folder page. The fixture serves a temporary sandbox folder, maps a target path into it and
 * normalises the Date header so whole pages compare against fixed text. Row names are read back
 * from the page. Where equal keys leave the order open, the reference passes and the platform
 * enumeration order supply the expected order. The cases cover sorting, filtering, long queries,
 * HEAD requests, drive lists, memory and client failures, and HTML and URL escaping.
 */
#include "server/files/listing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/directory.h"
#include "platform/enumeration_order.h"
#include "server/files/listing_order.h"
#include "server/files/listing_query.h"
#include "support/reference_order.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

// The head that every 200 response here begins with, compared after the date is normalised.
const std::string kHead = test::GoldenHead("200 OK");

// The names of the rows in page order, as the page shows them.
std::vector<std::string> RowNames(const std::string& page) {
    // Only entry rows open with a link cell; the header row and the count row open with a coloured
    // cell and are skipped.
    static constexpr std::string_view rowStart = "<TR><TD><A HREF=\"";
    std::vector<std::string> names;
    for (size_t at = page.find(rowStart); at != std::string::npos;
         at = page.find(rowStart, at + 1)) {
        // The name is the link's text, so folders keep their trailing slash and escaped characters
        // stay escaped.
        size_t nameStart = page.find("\">", at + rowStart.size()) + 2;
        names.push_back(page.substr(nameStart, page.find("</A>", nameStart) - nameStart));
    }
    return names;
}

class ListingTest : public ::testing::Test {
protected:
    ListingTest() {
        // A constant clock makes the elapsed time 0, which the page prints as <10 milliseconds.
        machine_.millis = [] { return 5000u; };  // the list is built within one tick
    }

    // The sandbox served, `target` a folder's path in it ("/docs/").
    ListingRequest RequestFor(std::string_view target, std::string query = "") const {
        ListingRequest request;
        // The target is mapped under the sandbox the way a served path is mapped.
        request.path = MapServedPath(sandbox_.path(), target);
        request.queryText = std::move(query);
        return request;
    }

    Response List(const ListingRequest& request) const {
        return BuildListing(request, options_, machine_);
    }
    std::string Page(std::string_view target, const std::string& query) const {
        // The Date header differs from run to run, so it is normalised before pages are compared.
        return test::WithDateNormalised(List(RequestFor(target, query)).text);
    }

    // The names of a sandbox folder in the enumeration order.
    std::vector<ListingEntry> Enumerated(const std::string& relative) const {
        std::vector<ListingEntry> found;
        // The same pattern the listing applies when no filter is given.
        platform::EnumerateFolder(sandbox_.path() + "/" + relative, "*.*",
                                  [&](const platform::DirectoryEntry& entry) {
                                      found.push_back({entry.name, entry.size, entry.isFolder});
                                      return true;
                                  });
        std::vector<ListingEntry> entries;
        // EnumerationOrder gives indices into found, ordered by name. Rows follow this order
        // before any sort key applies, so it is where the reference passes start when equal keys
        // are expected.
        for (uint32_t i : platform::EnumerationOrder(
                 found.size(), [&](uint32_t i) -> std::string_view { return found[i].name; })) {
            entries.push_back(found[i]);
        }
        return entries;
    }

    test::TempFolder sandbox_;
    ServingOptions options_;
    ListingMachine machine_ = ListingMachine::Real();
};

std::vector<std::string> Names(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> names;
    for (const ListingEntry& entry : entries) {
        // Folders get a slash as the page shows them, so these lists compare directly with
        // RowNames.
        names.push_back(entry.name + (entry.isFolder ? "/" : ""));
    }
    return names;
}

TEST_F(ListingTest, PageOfASmallFolder) {
    sandbox_.WriteFile("a.txt", "hello");
    sandbox_.WriteFile("B.html", std::string(2048, 'b'));
    sandbox_.WriteFile("docs/inner.txt", "x");
    options_.serverName = "My Server";
    // With ?N=A, rows ascend ignoring case (a.txt before B.html) and folder links carry the query
    // while file links do not. The name header link reverses to ?N=D; the others append their
    // column.
    Response response = List(RequestFor("/", "?N=A"));
    EXPECT_EQ(response.responseCode, "200 OK");
    EXPECT_FALSE(response.allocationFailed);
    // headLength is the offset of the first HTML byte, that is, the length of the head.
    EXPECT_EQ(response.headLength, static_cast<int64_t>(response.text.find("<HTML>")));
    // The 2048-byte file and 5-byte file total 2053 bytes, shown like 2048 as 2.00 KB. The five
    // items count ./, ../ and docs/ but not what docs holds.
    EXPECT_EQ(
        test::WithDateNormalised(response.text),
        kHead +
            R"(<HTML><HEAD><TITLE>Listing of /</TITLE><META GENERATOR="Lanternfield-Web-Server/1.0"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>My Server<BR></CENTER></FONT><CENTER><FONT SIZE=4>Welcome to the directory listing of<BR>/</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD"><A HREF="?N=D"><FONT COLOR="#0033FF" SIZE=3>File/Directory name:</FONT></A></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><A HREF="?N=A?S=A"><FONT COLOR="#0033FF" SIZE=3>Size:</FONT></A></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><A HREF="?N=A?T=A"><FONT COLOR="#0033FF" SIZE=3>Type:</FONT></A></TD></TR>)"
            R"(<TR><TD><A HREF="./?N=A">./</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD><A HREF="../?N=A">../</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD><A HREF="a.txt">a.txt</A></TD><TD ALIGN="Right">5 Bytes</TD><TD>FILE</TD></TR>)"
            R"(<TR><TD><A HREF="B.html">B.html</A></TD><TD ALIGN="Right">2.00 KB</TD><TD>FILE</TD></TR>)"
            R"(<TR><TD><A HREF="docs/?N=A">docs/</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD BGCOLOR="#DDDDDD">5 items</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">2.00 KB</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in &lt;10 milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF="http://www.lanternfield.example/webserver/"><FONT SIZE=3 COLOR="#000000"><I>Lanternfield-Web-Server/1.0</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)");
}

TEST_F(ListingTest, GermanPageOfASubfolderWithOneEntry) {
    sandbox_.WriteFile("docs/sub/only.txt", "12345");
    options_.language = UiLanguage::German;
    // Counted milliseconds: start, the check, the print.
    uint32_t ticks[] = {100, 117, 123};
    // The printed time is 123 - 100 = 23. A fourth read would run past ticks.
    int reading = 0;
    machine_.millis = [&] { return ticks[reading++]; };
    // The filter only* leaves one file, so ./ and ../ are gone, the count is singular and each
    // column link is its ascending token plus the filter.
    EXPECT_EQ(
        Page("/docs/sub/", "?Filter=only*"),
        kHead +
            R"(<HTML><HEAD><TITLE>Verzeichnisauflistung von /docs/sub</TITLE><META GENERATOR="Lanternfield-Web-Server/1.0"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER><BR></CENTER></FONT><CENTER><FONT SIZE=4>Willkommen zur Verzeichnisauflistung von<BR>/docs/sub</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD"><A HREF="?N=A?Filter=only*"><FONT COLOR="#0033FF" SIZE=3>Akte/Verzeichnisname:</FONT></A></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><A HREF="?S=A?Filter=only*"><FONT COLOR="#0033FF" SIZE=3>Größe:</FONT></A></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><A HREF="?T=A?Filter=only*"><FONT COLOR="#0033FF" SIZE=3>Art:</FONT></A></TD></TR>)"
            R"(<TR><TD><A HREF="only.txt">only.txt</A></TD><TD ALIGN="Right">5 Bytes</TD><TD>FILE</TD></TR>)"
            R"(<TR><TD BGCOLOR="#DDDDDD">1 Einzelteil</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">5 Bytes</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in 23 Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF="http://www.lanternfield.example/webserver/"><FONT SIZE=3 COLOR="#000000"><I>Lanternfield-Web-Server/1.0</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)");
    // Exactly three reads; the middle one does not change the printed time.
    EXPECT_EQ(reading, 3);
}

TEST_F(ListingTest, CountsAndEndings) {
    sandbox_.WriteFile("one.txt", "1");
    sandbox_.WriteFile("two.txt", "22");
    struct Case {
        UiLanguage language;
        const char* filter;
        const char* expected;
    };
    // The singular is used only for 1. With no filter ./ and ../ are counted, giving 4 for two
    // files.
    const Case cases[] = {
        {UiLanguage::English, "?Filter=one*", ">1 item</TD>"},
        {UiLanguage::English, "?Filter=*.txt", ">2 items</TD>"},
        {UiLanguage::German, "?Filter=one*", ">1 Einzelteil</TD>"},
        {UiLanguage::German, "?Filter=*.txt", ">2 Einzelteile</TD>"},
        {UiLanguage::English, "", ">4 items</TD>"},  // with ./ and ../
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        options_.language = c.language;
        EXPECT_NE(Page("/", c.filter).find(c.expected), std::string::npos);
    }
}

TEST_F(ListingTest, EmptyOrMissingFolder) {
    sandbox_.WriteFile("a.txt", "a");
    struct Case {
        UiLanguage language;
        const char* target;
        const char* query;
        const char* text;
    };
    const Case cases[] = {
        {UiLanguage::English, "/", "?Filter=*.none",
         "The specified path is either empty or does not exist."},
        {UiLanguage::English, "/missing/", "",
         "The specified path is either empty or does not exist."},
        {UiLanguage::German, "/", "?Filter=*.none",
         "Der spezifizierte Weg ist entweder sich leeren oder bestehen nicht."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        options_.language = c.language;
        Response response = List(RequestFor(c.target, c.query));
        // An empty result and a missing folder both give 200 OK, not an error code.
        EXPECT_EQ(response.responseCode, "200 OK");
        // The part compared starts after the header row. With no rows the page ends in the notice,
        // with neither a count row nor the time taken.
        const std::string page = response.text.substr(response.text.find("</TD></TR>"));
        EXPECT_TRUE(page.ends_with(
            std::string(R"(</TR><TR><TD COLSPAN=3><FONT SIZE=3>)") + c.text +
            R"(</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF="http://www.lanternfield.example/webserver/"><FONT SIZE=3 COLOR="#000000"><I>Lanternfield-Web-Server/1.0</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)"))
            << page;
    }
}

TEST_F(ListingTest, HeadStopsAfterTheHeaders) {
    sandbox_.WriteFile("a.txt", "a");
    bool clockRead = false;
    // A HEAD request must stop before enumeration, which an untouched clock shows.
    machine_.millis = [&] {
        clockRead = true;
        return 0u;
    };
    std::string composed;
    ListingRequest request = RequestFor("/", "?N=A");
    request.isHead = true;
    // headComposed reports the response code once the head is built, for HEAD as for full
    // listings.
    request.headComposed = [&](std::string_view code) { composed = code; };
    Response response = List(request);
    EXPECT_EQ(test::WithDateNormalised(response.text), kHead);
    EXPECT_EQ(response.headLength, static_cast<int64_t>(response.text.size()));
    EXPECT_EQ(response.responseCode, "200 OK");
    EXPECT_EQ(composed, "200 OK");
    EXPECT_FALSE(clockRead);  // nothing was enumerated or timed
}

TEST_F(ListingTest, AuthenticationInfoFollowsTheDate) {
    ListingRequest request = RequestFor("/");
    request.isHead = true;
    // The header line is placed right after the Date line in the head.
    request.authenticationInfo = "Authentication-Info: qop=auth, rspauth=\"abc\"";
    EXPECT_EQ(test::WithDateNormalised(List(request).text),
              test::GoldenHead("200 OK",
                               {.afterDate = "Authentication-Info: qop=auth, rspauth=\"abc\""}));
}

TEST_F(ListingTest, SortsByEachColumnBothWays) {
    sandbox_.WriteFile("b.txt", std::string(30, 'b'));
    sandbox_.WriteFile("A.txt", std::string(10, 'a'));
    sandbox_.WriteFile("c.bin", std::string(20, 'c'));
    sandbox_.MakeFolder("docs");
    sandbox_.MakeFolder("Extra");
    // The sandbox's enumeration order is the starting point for the size and type cases, where
    // equal keys leave the order to the passes.
    std::vector<ListingEntry> enumerated = Enumerated(".");
    struct Case {
        const char* query;
        std::vector<std::string> expected;  // empty: as the exchange passes leave equal keys
        SortToken token;
    };
    const Case cases[] = {
        {"?N=A", {"./", "../", "A.txt", "b.txt", "c.bin", "docs/", "Extra/"}, {}},
        {"?N=D", {"Extra/", "docs/", "c.bin", "b.txt", "A.txt", "../", "./"}, {}},
        {"?S=A", {}, {SortColumn::Size, +1}},
        {"?S=D", {}, {SortColumn::Size, -1}},
        {"?T=A", {}, {SortColumn::Type, +1}},
        {"?T=D", {}, {SortColumn::Type, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> expected = c.expected;
        // Size and type leave ties: the folders all have size 0, and files and folders share a
        // type within each group. So the expected order comes from one reference pass over the
        // enumeration order.
        if (expected.empty()) {
            std::vector<ListingEntry> entries = enumerated;
            test::RunSwapPass(
                entries,
                c.token.column == SortColumn::Size ? test::CompareSizes : test::CompareTypes,
                c.token.direction);
            expected = Names(entries);
        }
        EXPECT_EQ(RowNames(Page("/", c.query)), expected);
    }
    // Distinct sizes show in order whatever the equal ones do.
    std::vector<std::string> bySize = RowNames(Page("/", "?S=D"));
    // Sizes 30, 20 and 10 differ, so descending puts b.txt, c.bin and A.txt first, whatever the
    // tied folders do.
    EXPECT_EQ(std::vector<std::string>(bySize.begin(), bySize.begin() + 3),
              (std::vector<std::string>{"b.txt", "c.bin", "A.txt"}));
    std::vector<std::string> byType = RowNames(Page("/", "?T=A"));
    // Ascending type puts all four folders, ./ and ../ included, before any file.
    EXPECT_TRUE(std::all_of(byType.begin(), byType.begin() + 4,
                            [](const std::string& name) { return name.ends_with("/"); }));
}

TEST_F(ListingTest, SortKeyAcceptanceAndOrder) {
    for (const char* name : {"b", "a", "d", "c"}) {
        sandbox_.WriteFile(std::string(name) + ".txt", name);
    }
    sandbox_.WriteFile("e.txt", "longer");
    sandbox_.MakeFolder("f");
    const std::vector<std::string> enumerated = Names(Enumerated("."));
    // No two names are equal ignoring case, so a name key fully decides the order.
    const std::vector<std::string> ascending = {"./",    "../",   "a.txt", "b.txt",
                                                "c.txt", "d.txt", "e.txt", "f/"};
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    // No valid key, a lowercase key or the default filter leave the enumeration order. ?N=A?N=D
    // applies only N=A, since a descending repeat of a column is dropped, and in ?S=A?N=A the last
    // key decides. In ?N=A?T=A the type pass moves the folders ahead, and a.txt ends behind the
    // other files.
    const Case cases[] = {
        {"", enumerated},
        {"?n=a", enumerated},
        {"?Filter=*.*", enumerated},
        {"?N=A", ascending},
        {"?N=A?N=D", ascending},
        {"?N=D", descending},
        {"?N=D?N=A", ascending},
        {"?S=A?N=A", ascending},
        // Equal sizes end as the exchanges leave them: a.txt went behind its run in the second
        // pass.
        {"?N=A?S=D", {"e.txt", "b.txt", "c.txt", "d.txt", "a.txt", "../", "./", "f/"}},
        {"?N=A?T=A", {"./", "../", "f/", "b.txt", "c.txt", "d.txt", "e.txt", "a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(RowNames(Page("/", c.query)), c.expected);
    }
}

// A query too long to travel whole gives the page of the query it amounts to.
TEST_F(ListingTest, LongQueryGivesThePageOfWhatItMeans) {
    for (const char* name : {"b.txt", "a.txt", "c.bin"}) {
        sandbox_.WriteFile(name, name);
    }
    sandbox_.MakeFolder("sub.txt");
    sandbox_.MakeFolder("z.txt");
    // 3000 ?S=A tokens and a 2000-character pad make the query far too long to carry whole in
    // links.
    std::string repeated;
    for (int i = 0; i < 3000; ++i) {
        repeated += "?S=A";
    }
    // The long query amounts to this: the repeated N=D is dropped, the run of S=A collapses to one
    // key and the filter follows the keys.
    const std::string meant = "?N=D?S=A?Filter=*.txt";
    const std::string longQuery =
        "?pad=" + std::string(2000, 'p') + "?N=D?N=D" + repeated + "?Filter=*.txt";
    const std::string page = Page("/", longQuery);
    EXPECT_EQ(page, Page("/", meant));
    // Folder links carry the rebuilt query, not the long one.
    EXPECT_NE(page.find(R"(<A HREF="sub.txt/?N=D?S=A?Filter=*.txt">)"), std::string::npos);
}

TEST_F(ListingTest, NoClientSortingShowsLabelsAndIgnoresKeys) {
    sandbox_.WriteFile("b.txt", "b");
    sandbox_.WriteFile("a.txt", "a");
    options_.noClientSorting = true;
    // ?N=D is ignored and the header shows plain labels, while the filter still applies.
    const std::string page = Page("/", "?N=D?Filter=*.txt");
    EXPECT_NE(
        page.find(
            R"(<TR><TD BGCOLOR="#DDDDDD"><FONT COLOR="#0033FF" SIZE=3>File/Directory name:</FONT></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><FONT COLOR="#0033FF" SIZE=3>Size:</FONT></TD><TD BGCOLOR="#DDDDDD" ALIGN="Center"><FONT COLOR="#0033FF" SIZE=3>Type:</FONT></TD></TR>)"),
        std::string::npos);
    // With sorting off, no link on the page starts with a query.
    EXPECT_EQ(page.find("<A HREF=\"?"), std::string::npos);
    std::vector<std::string> files;
    for (const std::string& name : Names(Enumerated("."))) {
        if (name.ends_with(".txt")) {
            files.push_back(name);
        }
    }
    EXPECT_EQ(RowNames(page), files);  // filtered, in the enumeration order
}

TEST_F(ListingTest, FilterNarrowsAndTravelsWithTheLinks) {
    sandbox_.WriteFile("keep.txt", "k");
    sandbox_.WriteFile("skip.bin", "s");
    sandbox_.MakeFolder("sub.txt");
    const std::string page = Page("/", "?Filter=*.txt");
    // *.txt keeps the file and the folder sub.txt; ./ and ../ do not match.
    EXPECT_EQ(RowNames(page).size(), 2u);
    EXPECT_NE(page.find(R"(<A HREF="?N=A?Filter=*.txt">)"), std::string::npos);
    EXPECT_NE(page.find(R"(<A HREF="?S=A?Filter=*.txt">)"), std::string::npos);
    EXPECT_NE(page.find(R"(<A HREF="?T=A?Filter=*.txt">)"), std::string::npos);
    // Folder links keep the filter even with no sort key given; file links carry no query.
    EXPECT_NE(page.find(R"(<A HREF="sub.txt/?Filter=*.txt">sub.txt/</A>)"), std::string::npos);
    EXPECT_NE(page.find(R"(<A HREF="keep.txt">keep.txt</A>)"), std::string::npos);
}

TEST_F(ListingTest, FilterSanitisingFollowsThePathCheck) {
    sandbox_.WriteFile("inner/note.txt", "n");
    sandbox_.WriteFile("inner/data.bin", "d");
    sandbox_.WriteFile("outside.bin", "o");
    // Checked: the pattern becomes *.txt and stays inside the folder.
    options_.noPathHacking = true;
    // With checking on, both patterns become *.txt and match only in the requested folder.
    EXPECT_EQ(RowNames(Page("/inner/", "?Filter=..\\*")), std::vector<std::string>{"note.txt"});
    EXPECT_EQ(RowNames(Page("/inner/", "?Filter=c:*")), std::vector<std::string>{"note.txt"});
    // Unchecked: the pattern is searched as given, its folder part included.
    options_.noPathHacking = false;
    std::vector<std::string> climbed = RowNames(Page("/inner/", "?Filter=..\\*.bin"));
    EXPECT_EQ(climbed, std::vector<std::string>{"outside.bin"});
}

TEST_F(ListingTest, DriveListUnderTheVirtualRoot) {
    // Drive names come with different separators; each shows as the letter, the colon and one
    // slash.
    machine_.drives = [] { return std::vector<std::string>{"C:\\", "D:/", "E:/\\"}; };
    ListingRequest request;
    // A request with no path gets the virtual root, which lists drives.
    request.queryText = "?N=D";
    const std::string page = test::WithDateNormalised(List(request).text);
    // ?N=D lists the drives from E: down, with absolute links carrying the query and no ./ or ../
    // rows, so the count is 3.
    EXPECT_NE(page.find("<TITLE>Listing of /</TITLE>"), std::string::npos);
    EXPECT_NE(
        page.find(
            R"(<TR><TD><A HREF="/E:/?N=D">E:/</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD><A HREF="/D:/?N=D">D:/</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD><A HREF="/C:/?N=D">C:/</A></TD><TD ALIGN="Right">0 Bytes</TD><TD>(DIR)</TD></TR>)"
            R"(<TR><TD BGCOLOR="#DDDDDD">3 items</TD>)"),
        std::string::npos)
        << page;

    // The machine itself has one drive, C:, and its root lists neither "." nor "..".
    EXPECT_EQ(RowNames(test::WithDateNormalised(BuildListing(ListingRequest{}, options_).text)),
              std::vector<std::string>{"C:/"});
    ListingRequest driveRoot;
    // A drive root is mapped with an empty served folder.
    driveRoot.path = MapServedPath("", "/C:/");
    const std::vector<std::string> root = RowNames(BuildListing(driveRoot, options_).text);
    // The drive root is listed from the real file system, with its real folders.
    EXPECT_NE(std::find(root.begin(), root.end(), "tmp/"), root.end());
    EXPECT_EQ(std::find(root.begin(), root.end(), "./"), root.end());
    EXPECT_EQ(std::find(root.begin(), root.end(), "../"), root.end());
}

TEST_F(ListingTest, RowBufferFailureEndsTheListing) {
    sandbox_.WriteFile("a.txt", "a");
    int calls = 0;
    // rowMemory takes a block and a size, as realloc does. Returning null fails the very first
    // buffer.
    machine_.rowMemory = [&](void*, size_t) -> void* {
        ++calls;
        return nullptr;
    };
    std::string composed;
    ListingRequest request = RequestFor("/");
    request.headComposed = [&](std::string_view code) { composed = code; };
    Response response = List(request);
    EXPECT_TRUE(response.allocationFailed);
    EXPECT_TRUE(response.text.empty());
    // The head is composed before the row buffer is asked for, so the code is reported even though
    // no page follows.
    EXPECT_EQ(composed, "200 OK");
    // One refusal ends the listing; the request is not retried.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ListingAllocationStatus(UiLanguage::English), "Allocation Error");
    EXPECT_EQ(ListingAllocationStatus(UiLanguage::German), "Verteilung Störung");
    // The status and notice texts report the failure in the chosen language.
    Notice notice = ListingAllocationNotice(UiLanguage::English);
    EXPECT_EQ(notice.title, "Error");
    EXPECT_EQ(notice.text,
              "Error, unable to allocate the memory necessary to serve folder content "
              "information.");
    EXPECT_EQ(notice.icon, NoticeIcon::Error);
}

// A client that goes while its listing is made: the listing ends at the next look, with no
// page; the row already shows the code.
TEST_F(ListingTest, ClientGoneEndsTheListingEarly) {
    // 2000 files give 2002 rows, enough for the listing to look at the client many times.
    for (int i = 0; i < 2000; ++i) {
        sandbox_.WriteFile("file-" + std::to_string(i), "");
    }
    for (int goneAtLook : {1, 2, 5, 100}) {
        SCOPED_TRACE(goneAtLook);
        int looks = 0;
        std::string composed;
        ListingRequest request = RequestFor("/");
        request.headComposed = [&](std::string_view code) { composed = code; };
        // The client counts as gone from the goneAtLook-th look on.
        request.clientGone = [&] { return ++looks >= goneAtLook; };
        Response response = List(request);
        // At look 100 the client is never seen gone, because the listing looks at most 20 times
        // (the bound below checks this), so the page comes out whole.
        EXPECT_EQ(response.clientGone, goneAtLook < 100);
        EXPECT_EQ(response.text.empty(), goneAtLook < 100);
        EXPECT_EQ(composed, "200 OK");
        // Looking stops at the first look that finds the client gone.
        EXPECT_LE(looks, std::min(goneAtLook, 20));
    }
}

// Long queries make long folder rows; the rows outgrow the first megabyte.
TEST_F(ListingTest, RowBufferGrowsAndCanFailWhileGrowing) {
    // Rows of about 1.5 KB: a long name, and the longest query that links carry whole.
    for (int i = 0; i < 700; ++i) {
        // Each folder name is 204 characters: four digits and 200 f's.
        sandbox_.MakeFolder(std::to_string(1000 + i) + std::string(200, 'f'));
    }
    // Exactly kMaxLinkedQuery characters, the longest query a folder link carries whole, so every
    // folder row repeats it.
    const std::string query = "?N=A?pad=" + std::string(kMaxLinkedQuery - 9, 'p');
    std::vector<size_t> requested;
    machine_.rowMemory = [&](void* block, size_t bytes) {
        requested.push_back(bytes);
        // Each size asked for is recorded, then passed to realloc.
        return std::realloc(block, bytes);
    };
    Response complete = List(RequestFor("/", query));
    ASSERT_FALSE(complete.allocationFailed);
    EXPECT_EQ(RowNames(complete.text).size(), 702u);
    EXPECT_TRUE(complete.text.ends_with("</HTML>"));
    // For 702 rows the buffer starts at one step and is grown once, to two steps.
    EXPECT_EQ(requested, (std::vector<size_t>{RowBuffer::kStep, 2 * RowBuffer::kStep}));

    machine_.rowMemory = [](void* block, size_t bytes) {
        // Refusing anything past the first step makes the growth fail partway through, which
        // leaves the text empty as a failure of the first buffer does.
        return bytes > RowBuffer::kStep ? nullptr : std::realloc(block, bytes);
    };
    Response failed = List(RequestFor("/", query));
    EXPECT_TRUE(failed.allocationFailed);
    EXPECT_TRUE(failed.text.empty());
}

// Names, the query and the server name never reach the page raw.
TEST_F(ListingTest, EscapesNamesQueryAndServerName) {
    struct Case {
        const char* name;
        bool folder;
        const char* row;
    };
    // Link targets percent-encode space, #, ?, %, &, quotes, apostrophes, <, >, colon and each
    // non-ASCII byte, leaving parentheses and = as they are. Link text escapes <, > and & only.
    const Case cases[] = {
        {"<img src=x onerror=alert(1)>.txt", false,
         R"h(<A HREF="%3Cimg%20src=x%20onerror=alert(1)%3E.txt">&lt;img src=x onerror=alert(1)&gt;.txt</A>)h"},
        {"a#b.txt", false, R"(<A HREF="a%23b.txt">a#b.txt</A>)"},
        {"what?.txt", false, R"(<A HREF="what%3F.txt">what?.txt</A>)"},
        {"100%.txt", false, R"(<A HREF="100%25.txt">100%.txt</A>)"},
        {"x&y.txt", false, R"(<A HREF="x%26y.txt">x&amp;y.txt</A>)"},
        {"say \"hi\".txt", false, R"(<A HREF="say%20%22hi%22.txt">say "hi".txt</A>)"},
        {"it's.txt", false, R"(<A HREF="it%27s.txt">it's.txt</A>)"},
        {"with space.txt", false, R"(<A HREF="with%20space.txt">with space.txt</A>)"},
        {"caf\xC3\xA9.txt", false, "<A HREF=\"caf%C3%A9.txt\">caf\xC3\xA9.txt</A>"},
        {"javascript:alert(1)", false,
         R"h(<A HREF="javascript%3Aalert(1)">javascript:alert(1)</A>)h"},
        {"dir #1 & <2>", true,
         R"(<A HREF="dir%20%231%20%26%20%3C2%3E/?x=%22%3E%3Cscript%3E">dir #1 &amp; &lt;2&gt;/</A>)"},
    };
    for (const Case& c : cases) {
        if (c.folder) {
            sandbox_.MakeFolder(c.name);
        } else {
            sandbox_.WriteFile(c.name, "x");
        }
    }
    options_.serverName = "<script>alert('name')</script>";
    // With checking off, the quote-and-tag query and filter are not replaced, so what the page
    // shows rests on escaping alone.
    options_.noPathHacking = false;
    // The unknown ?x= part travels in folder links, percent-encoded.
    const std::string page = Page("/", "?x=\"><script>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(page.find(c.row), std::string::npos);
    }
    EXPECT_NE(page.find("<CENTER>&lt;script&gt;alert('name')&lt;/script&gt;<BR></CENTER>"),
              std::string::npos);
    // No raw tag from any name, the query or the server name appears.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);

    // A filter that closes the link's quote is encoded in all three column links.
    const std::string filtered = Page("/", "?Filter=\"><script>");
    EXPECT_NE(filtered.find(R"(<A HREF="?N=A?Filter=%22%3E%3Cscript%3E">)"), std::string::npos);
    EXPECT_NE(filtered.find(R"(<A HREF="?S=A?Filter=%22%3E%3Cscript%3E">)"), std::string::npos);
    EXPECT_NE(filtered.find(R"(<A HREF="?T=A?Filter=%22%3E%3Cscript%3E">)"), std::string::npos);
    EXPECT_EQ(filtered.find("<script>"), std::string::npos);
}

TEST_F(ListingTest, EscapesTheDisplayedPath) {
    sandbox_.WriteFile("<b>&/file.txt", "x");
    // A folder named with HTML characters shows escaped in both the title and the heading.
    const std::string page = Page("/<b>&/", "");
    EXPECT_NE(page.find("<TITLE>Listing of /&lt;b&gt;&amp;</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("directory listing of<BR>/&lt;b&gt;&amp;</FONT>"), std::string::npos);
}

}  // namespace
}  // namespace lf
