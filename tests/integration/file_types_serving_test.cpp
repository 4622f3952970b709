// Files over loopback with this computer's list of file types in use, and with it off.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "integration/server_fixture.h"
#include "server/common/file_type_list.h"

namespace lf::test {
namespace {

// Returns the header line that starts after the first CRLF-prefixed "Content-Type:", up to the
// next CRLF, or "(none)" when there is none; the substring starts at at + 2 to skip that CRLF.
std::string ContentTypeLine(const std::string& answer) {
    const size_t at = answer.find("\r\nContent-Type:");
    return at == std::string::npos ? "(none)"
                                   : answer.substr(at + 2, answer.find("\r\n", at + 2) - at - 2);
}

class FileTypesServingTest : public ServerFixture {};

TEST_F(FileTypesServingTest, TheComputersListAndUtf8TextOnlyWhileTheOptionIsOn) {
    folder.WriteFile("paper.pdf", "%PDF-1.4");
    folder.WriteFile("movie.mov", "moov");
    folder.WriteFile("notes.txt", "K\xC3\xA4se");
    folder.WriteFile("plain.txt", "cheese");
    struct Case {
        const char* target;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {"/paper.pdf", "Content-Type: application/pdf", "Content-Type: "},
        {"/movie.mov", "Content-Type: video/quicktime", "Content-Type: video/mov"},
        {"/notes.txt", "Content-Type: text/plain; charset=utf-8", "Content-Type: text/plain"},
        {"/plain.txt", "Content-Type: text/plain", "Content-Type: text/plain"},
    };
    ServingOptions options = DefaultOptions();
    // Serving starts with the defaults; the type list is set on the local copy afterwards, so it
    // takes effect only when published in the loop.
    StartServing(options);
    options.systemFileTypes = true;
    // With this list, notes.txt, whose bytes are non-ASCII UTF-8, gains a charset, while
    // ASCII-only plain.txt keeps bare text/plain in both modes.
    options.systemFileTypeList = std::make_shared<const FileTypeList>(
        FileTypeList::Parse("application/pdf pdf\nvideo/quicktime qt mov\ntext/plain txt\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // From the second case on, the off check follows an on, so switching the option off must
        // also take effect at once.
        controls.Publish(DefaultOptions());
        EXPECT_EQ(ContentTypeLine(Get(c.target)), c.off);
        controls.Publish(options);
        EXPECT_EQ(ContentTypeLine(Get(c.target)), c.on);
    }
}

}  // namespace
}  // namespace lf::test
