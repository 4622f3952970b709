#include "server/files/request_mapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "server/files/listing.h"
#include "server/http/request.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

using Kind = MappedPath::Kind;

const char* const kNotFoundPage =
    "<HTML><HEAD><TITLE>404 - Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The path "
    "requested was not found by the server.</BODY></HTML>";

std::string GeneratedHeader(const std::string& status) {
    return test::GoldenHead(status);
}

std::string RedirectHead(const std::string& location) {
    return test::GoldenHead("301 Moved Permanently",
                            {.afterServer = "Location: " + location, .acceptRanges = false});
}

std::string RedirectText(const std::string& location, const std::string& pageLocation) {
    return RedirectHead(location) +
           "<HTML><HEAD><TITLE>301 Moved "
           "Permanently</TITLE></HEAD><BODY><H1>Moved Permanently</H1>The document has moved <A "
           "HREF=\"" +
           pageLocation + "\">here</A>.<P></BODY></HTML>";
}

// Runs a test with the process's current folder moved, as virtual-root look-ups of relative
// paths depend on it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

class PathMappingTest : public ::testing::Test {
protected:
    PathMappingTest() {
        sandbox_.WriteFile("secret.txt", "outside");
        sandbox_.WriteFile("www/file.txt", "file");
        sandbox_.WriteFile("www/docs/a.txt", "a");
        sandbox_.MakeFolder("www/docs/sub");
        sandbox_.MakeFolder("www/my docs");
        sandbox_.MakeFolder("www/\xC3\xA4");
        sandbox_.MakeFolder(
            "www/a\x01"
            "b");
        sandbox_.WriteFile("www/docs/what?.txt", "question");
        sandbox_.WriteFile("www/docs/50%25.txt", "percent");
        sandbox_.WriteFile("www/withindex/Index.HTML", "index");
        sandbox_.WriteFile("www/both/Default.asp", "asp");
        sandbox_.WriteFile("www/both/index.html", "html");
        sandbox_.MakeFolder("www/decoy/index.html");
        sandbox_.WriteFile("www/decoy/index.htm", "htm");
        options_.servedFolder = www();
    }

    std::string www() const { return sandbox_.path() + "/www"; }

    MappedPath Map(std::string_view target, std::string_view host = "example.test",
                   bool isHead = false) const {
        return MapRequestPath(DecodeTarget(target), host, isHead, options_);
    }

    test::TempFolder sandbox_;
    ServingOptions options_;
};

TEST_F(PathMappingTest, MapsFilesAndFolders) {
    struct Case {
        const char* target;
        Kind kind;
        const char* relative;
        const char* queryText;
    };
    const Case cases[] = {
        {"/file.txt", Kind::File, "file.txt", ""},
        {"/file.txt/", Kind::File, "file.txt", ""},
        {"/", Kind::Folder, "", ""},
        {"/docs/", Kind::Folder, "docs", ""},
        {"//docs//sub//", Kind::Folder, "docs//sub", ""},
        {"\\docs\\a.txt", Kind::File, "docs/a.txt", ""},
        {"/docs/?N=A", Kind::Folder, "docs", "?N=A"},
        {"/docs/what%3F.txt", Kind::File, "docs/what?.txt", ""},
        {"/docs/50%2525.txt", Kind::File, "docs/50%25.txt", ""},
        {"/docs/a.txt?x=1?y", Kind::File, "docs/a.txt", "?x=1?y"},
        {"/?Filter=*.txt", Kind::Folder, "", "?Filter=*.txt"},
        {"/my%20docs/", Kind::Folder, "my docs", ""},
        {"/docs/a%2Etxt", Kind::File, "docs/a.txt", ""},
        {"/withindex/", Kind::File, "withindex/Index.HTML", ""},
        {"/decoy/", Kind::File, "decoy/index.htm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MappedPath mapped = Map(c.target);
        EXPECT_EQ(mapped.kind, c.kind);
        EXPECT_EQ(mapped.path.isFolder, c.kind == Kind::Folder);
        EXPECT_EQ(mapped.path.relative, c.relative);
        EXPECT_EQ(mapped.queryText, c.queryText);
        EXPECT_EQ(mapped.path.root, www() + "/");
    }
}

// A file is opened and stat-ed once, by the look-up; folders and default documents are not.
TEST_F(PathMappingTest, LookUpKeepsTheFileItOpened) {
    MappedPath file = Map("/docs/a.txt");
    EXPECT_EQ(file.lookedUpFile.outcome, platform::OpenedFile::Outcome::Opened);
    EXPECT_TRUE(file.lookedUpFile.file.IsOpen());
    EXPECT_EQ(file.lookedUpFile.status.size, 1u);
    struct stat opened {};
    struct stat named {};
    ASSERT_EQ(::fstat(file.lookedUpFile.file.Descriptor(), &opened), 0);
    ASSERT_EQ(::stat((www() + "/docs/a.txt").c_str(), &named), 0);
    EXPECT_EQ(opened.st_ino, named.st_ino);
    for (const char* target : {"/docs/", "/withindex/", "/missing.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(Map(target).lookedUpFile.file.IsOpen());
    }
}

// Of several default documents, the first in the enumeration order is served.
TEST_F(PathMappingTest, DefaultDocumentIsTheFirstInTheEnumerationOrder) {
    sandbox_.WriteFile("www/prefix/index.html", "html");
    sandbox_.WriteFile("www/prefix/INDEX.HTM", "htm");
    sandbox_.WriteFile("www/cases/index.html", "lower");
    sandbox_.WriteFile("www/cases/Index.html", "title");
    sandbox_.WriteFile("www/cases/INDEX.HTML", "upper");
    sandbox_.WriteFile("www/cases/aaa.txt", "not a document");
    struct Case {
        const char* target;
        const char* served;
    };
    const Case cases[] = {
        {"/both/", "both/Default.asp"},    // "DEFAULT.ASP" before "INDEX.HTML"
        {"/prefix/", "prefix/INDEX.HTM"},  // a name before the longer one it begins
        {"/cases/", "cases/INDEX.HTML"},   // upper-cased alike: by their bytes
        {"/decoy/", "decoy/index.htm"},    // a folder is no document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MappedPath mapped = Map(c.target);
        EXPECT_EQ(mapped.kind, Kind::File);
        EXPECT_EQ(mapped.path.relative, c.served);
        EXPECT_FALSE(mapped.folderEntries);
    }
}

TEST_F(PathMappingTest, MissingPathsAreNotFound) {
    const std::string targets[] = {"/missing.txt", "/missing/", "/docs/missing/", "/docs/a.txt/x",
                                   std::string("/file.txt\0.html", 15)};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        MappedPath mapped = Map(target);
        ASSERT_EQ(mapped.kind, Kind::Answered);
        EXPECT_EQ(test::WithDateNormalised(mapped.answer.text),
                  GeneratedHeader("404 Not Found") + kNotFoundPage);
        EXPECT_EQ(mapped.answer.responseCode, "404 Not Found");
    }
    options_.language = UiLanguage::German;
    MappedPath german = Map("/missing.txt", "example.test", true);
    EXPECT_EQ(test::WithDateNormalised(german.answer.text), GeneratedHeader("404 Nicht gefunden"));
    EXPECT_EQ(german.answer.responseCode, "404 Nicht gefunden");
}

// The listing takes the folder as the default-document search read it: a file made after that
// read is not listed, one removed after it is left out (as a read that cannot stat it does), and
// a filter naming another folder reads that one.
TEST_F(PathMappingTest, TheListingTakesTheFolderTheSearchRead) {
    options_.noPathHacking = false;
    MappedPath mapped = Map("/docs/");
    ASSERT_EQ(mapped.kind, Kind::Folder);
    ASSERT_TRUE(mapped.folderEntries);
    sandbox_.WriteFile("www/docs/late.txt", "late");
    ASSERT_EQ(std::remove((www() + "/docs/a.txt").c_str()), 0);
    struct Case {
        const char* query;
        bool late, what;
    };
    const Case cases[] = {
        {"", false, true},
        {"?Filter=*.txt", false, true},
        {"?Filter=..\\docs\\l*", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ListingRequest listing{mapped.path, c.query, false, "", {}, {}, mapped.folderEntries};
        const std::string page = BuildListing(listing, options_).text;
        EXPECT_EQ(page.find(">late.txt<") != std::string::npos, c.late);
        EXPECT_EQ(page.find(">what?.txt<") != std::string::npos, c.what);
        EXPECT_EQ(page.find(">a.txt<"), std::string::npos);
    }
}

TEST(PathCheckTest, RefusesClimbingAndReservedCharacters) {
    struct Case {
        const char* path;
        bool refused;
    };
    const Case cases[] = {
        {"/docs/a.txt", false},  {"/", false},        {"", false},
        {"/C:/Windows/", false}, {"/a:", false},      {"\\back\\slash with space~", false},
        {"/.hidden/.a.", false}, {"/..", true},       {"/docs/../../etc", true},
        {"/...", true},          {"/docs/x:y", true}, {"/C::", true},
        {"/ab:", true},          {"/*.txt", true},    {"/\"quoted\"", true},
        {"/<b>", true},          {"/a>b", true},      {"/a|b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsRefusedPath(c.path), c.refused);
    }
}

TEST_F(PathMappingTest, RefusedPathsGetTheirOwnPage) {
    const std::string english =
        GeneratedHeader("403 Forbidden") +
        "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">You are not "
        "authorized to access above or out of the root serve directory.</BODY></HTML>";
    for (const char* target : {"/../secret.txt", "/%2e%2E/secret.txt", "/docs/a.txt|x", "/xy:z"}) {
        SCOPED_TRACE(target);
        MappedPath mapped = Map(target);
        ASSERT_EQ(mapped.kind, Kind::Answered);
        EXPECT_EQ(test::WithDateNormalised(mapped.answer.text), english);
        EXPECT_EQ(mapped.answer.responseCode, "403 Forbidden");
    }
}

TEST_F(PathMappingTest, QueryIsNotPathChecked) {
    EXPECT_EQ(Map("/file.txt?q=..:*").kind, Kind::File);
}

TEST_F(PathMappingTest, WithoutPathChecksDotsClimbOut) {
    options_.noPathHacking = false;
    MappedPath mapped = Map("/../secret.txt");
    EXPECT_EQ(mapped.kind, Kind::File);
    EXPECT_EQ(mapped.path.relative, "../secret.txt");
}

TEST_F(PathMappingTest, FolderWithoutSlashIsRedirected) {
    struct Case {
        const char* why;
        const char* target;
        const char* host;
        const char* location;
    };
    const Case cases[] = {
        {"folder", "/docs", "example.test", "http://example.test/docs/"},
        {"subfolder", "/docs/sub", "example.test:8080", "http://example.test:8080/docs/sub/"},
        {"query dropped", "/docs?N=A", "example.test", "http://example.test/docs/"},
        {"no Host header", "/docs", "", "http:///docs/"},
        {"empty target", "", "example.test", "http://example.test/"},
        {"encoded space", "/my%20docs", "example.test", "http://example.test/my%20docs/"},
        {"UTF-8 name", "/%C3%A4", "example.test", "http://example.test/%C3%A4/"},
        {"control character in the name", "/a%01b", "h", "http://h/a%01b/"},
        {"controls in the host", "/docs", "evil\tname\x7F", "http://evil%09name%7F/docs/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MappedPath mapped = Map(c.target, c.host);
        ASSERT_EQ(mapped.kind, Kind::Answered);
        EXPECT_EQ(test::WithDateNormalised(mapped.answer.text),
                  RedirectText(c.location, c.location));
        EXPECT_EQ(mapped.answer.responseCode, "301 Moved Permanently");
    }
}

TEST_F(PathMappingTest, RedirectPageEscapesTheLocation) {
    MappedPath mapped = Map("/docs", "x\"><b>&");
    EXPECT_EQ(test::WithDateNormalised(mapped.answer.text),
              RedirectText("http://x\"><b>&/docs/", "http://x&quot;&gt;&lt;b&gt;&amp;/docs/"));
}

TEST_F(PathMappingTest, HeadRedirectHasNoPage) {
    MappedPath mapped = Map("/docs", "example.test", true);
    EXPECT_EQ(test::WithDateNormalised(mapped.answer.text),
              RedirectHead("http://example.test/docs/"));
}

TEST_F(PathMappingTest, FolderContentsCanBeRefused) {
    options_.noFolderContents = true;
    EXPECT_EQ(Map("/withindex/").kind, Kind::File);
    const std::string english =
        GeneratedHeader("403 Forbidden") +
        "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>You are not authorized to view "
        "folder contents.</BODY></HTML>";
    MappedPath mapped = Map("/docs/");
    ASSERT_EQ(mapped.kind, Kind::Answered);
    EXPECT_EQ(test::WithDateNormalised(mapped.answer.text), english);

    options_.language = UiLanguage::German;
    mapped = Map("/");
    EXPECT_EQ(test::WithDateNormalised(mapped.answer.text),
              GeneratedHeader("403 Verboten") +
                  "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Sie werden nicht "
                  "autorisiert, Heftinhalt zu sehen.</BODY></HTML>");
    EXPECT_EQ(mapped.answer.responseCode, "403 Verboten");
}

TEST_F(PathMappingTest, TrailingSlashesOfTheServedFolderDoNotMatter) {
    options_.servedFolder = www() + "///";
    MappedPath mapped = Map("/docs/");
    EXPECT_EQ(mapped.kind, Kind::Folder);
    EXPECT_EQ(mapped.path.root, www() + "/");
    EXPECT_EQ(Map("/").path.relative, "");
}

// A relative path of blanks names an entry inside the served folder, never one beside it.
TEST_F(PathMappingTest, BlankNameIsLookedUpInsideTheServedFolder) {
    sandbox_.MakeFolder("www ");
    EXPECT_EQ(Map("/%20").answer.responseCode, "404 Not Found");
    sandbox_.WriteFile("www/ ", "blank");
    MappedPath mapped = Map("/%20");
    EXPECT_EQ(mapped.kind, Kind::File);
    EXPECT_EQ(mapped.path.Native(), www() + "/ ");
    EXPECT_TRUE(mapped.lookedUpFile.file.IsOpen());
}

TEST_F(PathMappingTest, VirtualRootMapsDrivePaths) {
    options_.servedFolder = "";
    CurrentFolder current(www() + "/docs");
    // "C:\\srv\\www" for "/srv/www": a drive path as a client may send it.
    auto withDrive = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return "C:" + path;
    };
    struct Case {
        std::string target;
        Kind kind;
        std::string relative;
    };
    const Case cases[] = {
        {"/", Kind::Folder, ""},
        {"/C:/", Kind::Folder, "C:"},
        {"/c:/", Kind::Folder, "c:"},
        {"/D:/", Kind::Folder, "D:"},
        {"/" + withDrive(www()) + "/", Kind::Folder, "C:" + www()},
        {"/C:" + www() + "/withindex/", Kind::File, "C:" + www() + "/withindex/Index.HTML"},
        {"/" + withDrive(www() + "/file.txt"), Kind::File, "C:" + www() + "/file.txt"},
        // Without a drive the path is relative to the current folder.
        {"/a.txt", Kind::File, "a.txt"},
        {"/sub/", Kind::Folder, "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MappedPath mapped = Map(c.target);
        EXPECT_EQ(mapped.kind, c.kind);
        EXPECT_EQ(mapped.path.relative, c.relative);
        EXPECT_EQ(mapped.path.under, ServedPath::Under::VirtualRoot);
    }
    MappedPath redirect = Map("/C:");
    EXPECT_EQ(test::WithDateNormalised(redirect.answer.text),
              RedirectText("http://example.test/C:/", "http://example.test/C:/"));
}

TEST_F(PathMappingTest, VirtualRootTopLooksForDefaultDocumentInCurrentFolder) {
    options_.servedFolder = "";
    CurrentFolder current(www() + "/withindex");
    MappedPath mapped = Map("/");
    EXPECT_EQ(mapped.kind, Kind::File);
    EXPECT_EQ(mapped.path.relative, "Index.HTML");
}

TEST_F(PathMappingTest, ServedDriveRootIsAFolder) {
    options_.servedFolder = "/";
    std::string docs = www() + "/docs/";
    MappedPath mapped = Map(docs);
    EXPECT_EQ(mapped.kind, Kind::Folder);
    EXPECT_EQ(mapped.path.root, "/");
    EXPECT_EQ(mapped.path.relative, www().substr(1) + "/docs");
    if (!std::filesystem::exists("/index.html") && !std::filesystem::exists("/index.htm") &&
        !std::filesystem::exists("/default.asp")) {
        EXPECT_EQ(Map("/").kind, Kind::Folder);
        EXPECT_EQ(Map("/").path.relative, "");
    }
}

}  // namespace
}  // namespace lf
