// File types with this computer's list in use, and the same files with it off.

#include <gtest/gtest.h>

#include <string>

#include "server/common/file_type_list.h"
#include "server/files/file_response.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

// As Debian's list has them, .mov among them, and nothing for the built-in table's .it.
const FileTypeList& MachineList() {
    // The text is parsed once into a static, so the pointer handed to each request stays valid;
    // each line is a type followed by its extensions, separated by tabs and spaces.
    static const FileTypeList list = FileTypeList::Parse(
        "application/pdf\t\tpdf\n"
        "application/json\t\tjson\n"
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document\tdocx\n"
        "audio/mp4\t\tm4a\n"
        "image/heic\t\theic\n"
        "image/svg+xml\t\tsvg svgz\n"
        "image/webp\t\twebp\n"
        "text/html\t\thtml htm shtml\n"
        "text/plain\t\ttxt text pot brf srt\n"
        "video/mp4\t\tmp4 mpg4 m4v\n"
        "video/quicktime\t\tqt mov\n");
    return list;
}

TEST(SystemFileTypesTest, TheComputersListFirstThenTheBuiltInTable) {
    struct Case {
        const char* relativePath;
        const char* on;   // the computer's list in use
        const char* off;  // the built-in table alone
    };
    // The list's type wins where it has the extension, as .mov shows against the table's
    // video/mov; extensions it lacks, such as .it and .jpg, fall back to the table. Upper-case MP4
    // and HEIC match the list's lower-case entries, and data.xyz has a type in neither.
    const Case cases[] = {
        {"paper.pdf", "application/pdf", ""},
        {"clip.MP4", "video/mp4", ""},
        {"photo.webp", "image/webp", ""},
        {"drawing.svg", "image/svg+xml", ""},
        {"data.json", "application/json", ""},
        {"IMG_0001.HEIC", "image/heic", ""},
        {"voice.m4a", "audio/mp4", ""},
        {"letter.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         ""},
        {"movie.mov", "video/quicktime", "video/mov"},
        {"page.html", "text/html", "text/html"},
        {"tune.it", "audio/it", "audio/it"},        // the list lacks it
        {"photo.jpg", "image/jpeg", "image/jpeg"},  // the list lacks it
        {"README", "text/plain", "text/plain"},     // no dot: ".txt"
        {"drawing.svg.gz", "image/svg+xml", ""},    // the type before the encoding
        {"data.xyz", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relativePath);
        // Passing the list pointer puts the list in use; without it the table alone answers, and
        // it has no type for pdf, webp, json and several others here.
        EXPECT_EQ(ContentTypeFor(c.relativePath, &MachineList()).contentType, c.on);
        EXPECT_EQ(ContentTypeFor(c.relativePath).contentType, c.off);
    }
}

// With a peek of N bytes, cutAtPeek holds the ä at bytes 0 and 1 and the euro sign at N-2 to N, so
// one whole UTF-8 character lies inside the peek beside the cut one.
TEST(SystemFileTypesTest, PlainTextSaysUtf8WhereItsFirstBlockIsUtf8) {
    // A euro sign whose last byte lies past the peek.
    const std::string cutAtPeek = "\xC3\xA4" + std::string(kPlainTextPeekBytes - 4, 'a') +
                                  "\xE2\x82\xAC" + std::string(10, 'b');
    // Here the ä's first byte is at N-1 and its second at N, so the only non-ASCII character is
    // cut and nothing whole is seen.
    const std::string onlyCutAtPeek =
        std::string(kPlainTextPeekBytes - 1, 'a') + "\xC3\xA4" + std::string(10, 'b');
    struct Case {
        const char* what;
        std::string relativePath;
        std::string contents;
        bool listInUse;
        const char* type;
    };
    // The charset is added where the peeked part holds a whole UTF-8 character and no byte that is
    // not UTF-8. The lone Latin-1 byte, a character cut at the file's end, plain ASCII and UTF-8
    // found only past the peek all stay text/plain. Without the list option there is no charset,
    // and HTML stays text/html.
    const Case cases[] = {
        {"UTF-8", "notes.txt", "K\xC3\xA4se\n", true, "text/plain; charset=utf-8"},
        {"UTF-8 without the list", "notes.txt", "K\xC3\xA4se\n", false, "text/plain"},
        {"ASCII needs none", "notes.txt", "cheese\n", true, "text/plain"},
        {"Latin-1", "notes.txt", "K\xE4se\n", true, "text/plain"},
        {"cut at the file's end", "notes.txt", "K\xC3\xA4se \xE2\x82", true, "text/plain"},
        {"cut at the peek's end", "long.txt", cutAtPeek, true, "text/plain; charset=utf-8"},
        {"nothing whole before the cut", "cut.txt", onlyCutAtPeek, true, "text/plain"},
        {"UTF-8 past the peek only", "late.txt", std::string(kPlainTextPeekBytes, 'a') + "\xC3\xA4",
         true, "text/plain"},
        {"empty", "empty.txt", "", true, "text/plain"},
        {"no dot", "README",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         true, "text/plain; charset=utf-8"},
        {"HTML keeps its own meta tag", "page.html", "K\xC3\xA4se", true, "text/html"},
    };
    // One folder serves every case; each case writes its own file before the response is built.
    test::TempFolder sandbox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.WriteFile("www/" + c.relativePath, c.contents);
        FileRequest request;
        request.path = MapServedPath(sandbox.path() + "/www/", c.relativePath);
        request.systemFileTypes = c.listInUse;
        // The list is handed on only with the option, matching listInUse.
        request.systemFileTypeList = c.listInUse ? &MachineList() : nullptr;
        // HEAD must carry the same charset as GET, so the file's first block matters for both.
        for (bool isHead : {false, true}) {
            request.isHead = isHead;
            const Response response = BuildFileResponse(request, UiLanguage::English);
            EXPECT_NE(response.text.find("\r\nContent-Type: " + std::string(c.type) + "\r\n"),
                      std::string::npos)
                << response.text;
        }
    }
}

// A computer without a list: the option still tells UTF-8 text, and types come from the table.
TEST(SystemFileTypesTest, WithoutTheComputersListTheTableAlone) {
    test::TempFolder sandbox;
    sandbox.WriteFile("www/notes.txt", "K\xC3\xA4se");
    sandbox.WriteFile("www/movie.mov", "x");
    FileRequest request;
    // The option is on but no list is set, as on a computer without one.
    request.systemFileTypes = true;
    request.path = MapServedPath(sandbox.path() + "/www/", "notes.txt");
    EXPECT_NE(BuildFileResponse(request, UiLanguage::English)
                  .text.find("\r\nContent-Type: text/plain; charset=utf-8\r\n"),
              std::string::npos);
    request.path = MapServedPath(sandbox.path() + "/www/", "movie.mov");
    // .mov then takes its type from the built-in table.
    EXPECT_NE(BuildFileResponse(request, UiLanguage::English)
                  .text.find("\r\nContent-Type: video/mov\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace lf
