#include "server/files/received_files.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf {
namespace {

// The type is judged as the content type is chosen, so that nothing served as a page escapes.
TEST(ReceivedFilesTest, ScriptingTypesAreSandboxedEveryFileUnsniffed) {
    constexpr std::string_view kNoSniff = "X-Content-Type-Options: nosniff";
    constexpr std::string_view kSandboxed =
        "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox";
    const struct {
        const char* path;
        std::string_view lines;
    } cases[] = {
        {"inbox/index.html", kSandboxed},
        {"inbox/INDEX.HTM", kSandboxed},
        {"inbox/pic.svg", kSandboxed},
        {"inbox/page.xhtml", kSandboxed},
        {"inbox/feed.xml", kSandboxed},
        {"inbox/page.html.gz", kSandboxed},  // served as text/html with an encoding
        {"inbox/PAGE.XHT.GZ", kSandboxed},
        {"inbox/photo.jpg", kNoSniff},
        {"inbox/report.pdf", kNoSniff},
        {"inbox/script.js", kNoSniff},
        {"inbox/noextension", kNoSniff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReceivedFileLines(c.path), c.lines);
    }
}

TEST(ReceivedFilesTest, TheReceiveFolderIsKnownHoweverItIsSpelled) {
    test::TempFolder folder;
    const std::string inbox = folder.MakeFolder("inbox");
    const std::string other = folder.MakeFolder("other");
    EXPECT_TRUE(IsReceiveFolder(inbox, inbox));
    EXPECT_TRUE(IsReceiveFolder(inbox, inbox + "/"));
    EXPECT_TRUE(IsReceiveFolder(inbox + "/", folder.path() + "/other/../inbox/"));
    EXPECT_FALSE(IsReceiveFolder(inbox, other));
    EXPECT_FALSE(IsReceiveFolder(inbox, folder.path()));
    EXPECT_FALSE(IsReceiveFolder("", inbox));
    EXPECT_FALSE(IsReceiveFolder(inbox, folder.path() + "/missing/"));
}

}  // namespace
}  // namespace lf
