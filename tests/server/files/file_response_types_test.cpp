/*
 * Checks the built-in table. ContentTypeFor takes the extension after the last dot of the whole
 * relative path, folder names included, once a trailing .gz or .z has become the Content-Encoding
 * line. ContentTypeOfExtension matches its dotted argument exactly.
 */
#include "server/files/file_response.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(MimeTableTest, ChoosesByTheExtensionOfTheWholePath) {
    struct Case {
        const char* relativePath;
        const char* contentType;
        const char* encodingLine;
    };
    // notes.gz loses .gz and leaves notes with no dot, which is text/plain like README;
    // archive.tar.gz leaves .tar, which has no type.
    const Case cases[] = {
        {"index.html", "text/html", ""},
        {"photo.JPG", "image/jpeg", ""},
        {"README", "text/plain", ""},
        {"data.xyz", "", ""},
        {"archive.tar.gz", "", "\r\nContent-Encoding: x-gzip"},
        {"page.htm.z", "text/html", "\r\nContent-Encoding: x-compress"},
        {"PAGE.HTML.GZ", "text/html", "\r\nContent-Encoding: x-gzip"},
        {"notes.gz", "text/plain", "\r\nContent-Encoding: x-gzip"},
        {"docs\\default.asp", "text/plain", ""},
        {"release.old\\README", "", ""},
        {"scripts\\app.js", "application/x-javascript", ""},
        {"trailing.", "", ""},
        {"song.mp3", "audio/mpeg", ""},
        {"tune.s3m", "audio/s3m", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relativePath);
        ContentTypeChoice choice = ContentTypeFor(c.relativePath);
        EXPECT_EQ(choice.contentType, c.contentType);
        EXPECT_EQ(choice.encodingLine, c.encodingLine);
    }
}

TEST(MimeTableTest, ExtensionsAreMatchedExactly) {
    EXPECT_EQ(ContentTypeOfExtension(".midi"), "audio/midi");
    EXPECT_EQ(ContentTypeOfExtension(".mid"), "audio/midi");
    // Case matters here, so ContentTypeFor folds case itself, since photo.JPG still finds
    // image/jpeg; .h does not match as a prefix of .htm.
    EXPECT_EQ(ContentTypeOfExtension(".HTML"), "");
    EXPECT_EQ(ContentTypeOfExtension("html"), "");
    EXPECT_EQ(ContentTypeOfExtension(".h"), "");
}

}  // namespace
}  // namespace lf
