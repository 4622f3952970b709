/*
 * Checks BuildFileResponse, which turns a FileRequest into a Response holding the head text, the
 * status and the head's length. For GET it also holds the opened file with its size. RequestFor
 * writes one file under the served folder and fixes its last write time so Last-Modified is always
 * the same. It then maps the relative path into the request. Tests change the relative part, the
 * HEAD flag or the authentication line, or pass a FileOpener as third argument to replace the
 * opening step, so a file that vanishes or whose size is unknown after mapping can be tried.
 */
#include "server/files/file_response.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

using test::kSunday1994;

// A fatal assertion in a helper returns only from the helper, so the test goes on even if the time
// could not be set.
void SetLastWrite(const std::string& path, int64_t seconds) {
    ASSERT_TRUE(test::SetLastWrite(path, seconds));
}

std::string ReadAll(int fd) {
    std::string contents;
    char block[4096];
    // Reads from the descriptor's current offset until read returns 0 at the end or -1 on error,
    // so a descriptor already moved would give only the rest.
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        contents.append(block, static_cast<size_t>(got));
    }
    return contents;
}

std::string Header(const std::string& length, const std::string& type,
                   const std::string& authenticationLine = "") {
    // The expected 200 head: the optional authentication line after Date, a fixed Last-Modified
    // after Server, then the given length and type text.
    return test::GoldenHead("200 OK",
                            {.afterDate = authenticationLine,
                             .afterServer = "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT",
                             .contentLength = length,
                             .contentType = type});
}

class FileResponseTest : public ::testing::Test {
protected:
    // A served folder holding one file, as the path mapping hands it on.
    FileRequest RequestFor(const std::string& relative, const std::string& contents,
                           bool isHead = false) {
        SetLastWrite(sandbox_.WriteFile("www/" + relative, contents), kSunday1994);
        FileRequest request;
        // The served root ends in a slash and the relative part has none at its start.
        request.path = MapServedPath(sandbox_.path() + "/www/", relative);
        request.isHead = isHead;
        return request;
    }

    test::TempFolder sandbox_;
};

TEST_F(FileResponseTest, GetCarriesHeaderAndTheOpenFile) {
    Response response =
        BuildFileResponse(RequestFor("page.html", "<p>hello</p>"), UiLanguage::German);
    // German gives the same head as English for a 200, which carries no language-dependent text.
    EXPECT_EQ(test::WithDateNormalised(response.text), Header("12", "text/html"));
    EXPECT_EQ(response.responseCode, "200 OK");
    EXPECT_EQ(response.headLength, static_cast<int64_t>(response.text.size()));
    ASSERT_GE(response.body.file.Descriptor(), 0);
    EXPECT_EQ(response.body.size, 12u);
    // The whole file is read back, so the descriptor is handed on at offset 0.
    EXPECT_EQ(ReadAll(response.body.file.Descriptor()), "<p>hello</p>");
    // The descriptor is opened close-on-exec, so a program started by exec does not inherit it.
    EXPECT_TRUE(::fcntl(response.body.file.Descriptor(), F_GETFD) & FD_CLOEXEC);
    test::CloseFile(response);
}

TEST_F(FileResponseTest, HeadGetsTheSameHeaderAndNoFile) {
    Response response =
        BuildFileResponse(RequestFor("docs/notes.txt", "some notes", true), UiLanguage::English);
    EXPECT_EQ(test::WithDateNormalised(response.text), Header("10", "text/plain"));
    EXPECT_EQ(response.responseCode, "200 OK");
    // HEAD still states the file's length of 10 but opens no file.
    EXPECT_EQ(response.body.file.Descriptor(), -1);
    EXPECT_EQ(response.headLength, static_cast<int64_t>(response.text.size()));
}

TEST_F(FileResponseTest, EmptyFileHasLengthZero) {
    Response response = BuildFileResponse(RequestFor("empty.txt", ""), UiLanguage::English);
    EXPECT_EQ(test::WithDateNormalised(response.text), Header("0", "text/plain"));
    EXPECT_EQ(response.body.size, 0u);
    test::CloseFile(response);
}

TEST_F(FileResponseTest, ContentTypeAndEncodingFollowTheName) {
    struct Case {
        const char* relative;
        const char* typeText;
    };
    const Case cases[] = {
        {"photo.JPG", "image/jpeg"},
        {"README", "text/plain"},
        {"data.xyz", ""},
        {"archive.tar.gz", "\r\nContent-Encoding: x-gzip"},
        {"page.htm.z", "text/html\r\nContent-Encoding: x-compress"},
        {"default.asp", "text/plain"},
        {"release.old/README", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        Response response =
            BuildFileResponse(RequestFor(c.relative, "abc", true), UiLanguage::English);
        // typeText follows "Content-Type: ", so a text starting with CRLF leaves the type empty
        // and adds only the encoding line, as for .tar.gz. The dot in release.old makes the
        // extension start in the folder name, so that README gets no type.
        EXPECT_EQ(test::WithDateNormalised(response.text), Header("3", c.typeText));
    }
}

TEST_F(FileResponseTest, AuthenticatedResponseCarriesAuthenticationInfo) {
    FileRequest request = RequestFor("a.txt", "x");
    // The line goes into the head unchanged, just after Date.
    request.authenticationInfo = "Authentication-Info: qop=auth, rspauth=\"00\"";
    Response response = BuildFileResponse(request, UiLanguage::English);
    EXPECT_EQ(test::WithDateNormalised(response.text),
              Header("1", "text/plain", "Authentication-Info: qop=auth, rspauth=\"00\""));
    test::CloseFile(response);
}

TEST_F(FileResponseTest, WhatCannotBeOpenedAsAFileIsNotFound) {
    FileRequest request = RequestFor("present.txt", "x");
    // A folder and a named pipe under .txt names are not regular files.
    sandbox_.MakeFolder("www/folder.txt");
    ASSERT_EQ(::mkfifo((sandbox_.path() + "/www/pipe.txt").c_str(), 0600), 0);
    const std::string english =
        test::GoldenHead("404 Not Found") +
        "<HTML><HEAD><TITLE>404 - Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The path "
        "requested was not found by the server.</BODY></HTML>";
    // "present.txt\0b" is 13 bytes: the 11 of the name, a NUL and b. It names no file even though
    // its text up to the NUL does.
    const std::string relatives[] = {"missing.txt", "folder.txt", "pipe.txt",
                                     std::string("present.txt\0b", 13)};
    for (const std::string& relative : relatives) {
        SCOPED_TRACE(relative);
        // Only the relative part changes; the rest of the mapping made for present.txt is kept.
        request.path.relative = relative;
        Response response = BuildFileResponse(request, UiLanguage::English);
        EXPECT_EQ(test::WithDateNormalised(response.text), english);
        EXPECT_EQ(response.responseCode, "404 Not Found");
        EXPECT_EQ(response.body.file.Descriptor(), -1);
    }
}

TEST_F(FileResponseTest, FileGoneBetweenLookUpAndOpenIsAnsweredWhole) {
    FileRequest request = RequestFor("fleeting.txt", "soon gone");
    const std::string native = sandbox_.path() + "/www/fleeting.txt";
    // Removed after the path mapping found it, just before it is opened.
    FileOpener vanishFirst = [](const std::string& path) {
        ::unlink(path.c_str());
        return platform::OpenRegularFile(path);
    };
    // The third argument replaces the opening step, here removing the file first.
    Response gone = BuildFileResponse(request, UiLanguage::English, vanishFirst);
    EXPECT_EQ(gone.responseCode, "404 Not Found");
    EXPECT_TRUE(gone.text.starts_with("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_FALSE(gone.body.file.IsOpen());
    // The file is really gone, so the 404 came from opening and not from the mapping.
    EXPECT_NE(::access(native.c_str(), F_OK), 0);

    // Opened, but its size cannot be had: 500 with the English page in both languages.
    FileOpener sizeUnknown = [](const std::string&) {
        platform::OpenedFile opened;
        opened.outcome = platform::OpenedFile::Outcome::SizeUnknown;
        return opened;
    };
    const std::string page =
        "<HTML><HEAD><TITLE>500 - Internal Server Error</TITLE></HEAD><BODY>The server was unable "
        "to determine the size of the requested file and therefore was unable to complete the "
        "request.</BODY></HTML>";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        for (bool isHead : {false, true}) {
            SCOPED_TRACE(isHead ? "HEAD" : "GET");
            request.isHead = isHead;
            Response response = BuildFileResponse(request, language, sizeUnknown);
            // HEAD gets the 500 head alone; GET adds the page, the same English text in both
            // languages.
            EXPECT_EQ(test::WithDateNormalised(response.text),
                      test::GoldenHead("500 Internal Server Error") + (isHead ? "" : page));
            EXPECT_EQ(response.responseCode, "500 Internal Server Error");
            // headLength stays 0 for this answer, whereas the 200 answers set it to the text's
            // length.
            EXPECT_EQ(response.headLength, 0);
            EXPECT_FALSE(response.body.file.IsOpen());
        }
    }
}

TEST_F(FileResponseTest, NotFoundInGermanAndWithoutPageForHead) {
    FileRequest request = RequestFor("present.txt", "x", true);
    // The relative part is swapped after the file was written, so the mapping holds a name that
    // does not exist.
    request.path.relative = "missing.txt";
    Response response = BuildFileResponse(request, UiLanguage::German);
    // A HEAD 404 is the German head with no page.
    EXPECT_EQ(test::WithDateNormalised(response.text), test::GoldenHead("404 Nicht gefunden"));
    EXPECT_EQ(response.responseCode, "404 Nicht gefunden");
}

}  // namespace
}  // namespace lf
