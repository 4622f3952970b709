// File responses with byte ranges on and off, byte for byte: the head, and the part of the file
// the body sends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>

#include "server/auth/digest_auth.h"
#include "server/dispatch/request_dispatch.h"
#include "server/http/byte_range.h"
#include "support/response_text.h"
#include "support/test_support.h"

namespace lf {
namespace {

constexpr int64_t kSunday1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
// The Last-Modified value every expected head carries; the fixture sets both files to this time.
constexpr const char* kLastModified = "Sun, 06 Nov 1994 08:49:37 GMT";

// The entity tag of the test's digits.txt, which the fixture sets.
std::string digitsTag;

// A file's head as the option gives it: "Accept-Ranges: bytes" and the entity tag while it is
// on, and the Content-Range line after Content-Length when one is given.
std::string FileHead(const std::string& status, const std::string& length, bool rangesOn,
                     const std::string& contentRange = "", const std::string& tag = digitsTag) {
    // Last-Modified is always present; the ETag follows it only with ranges on.
    std::string validators = std::string("Last-Modified: ") + kLastModified;
    if (rangesOn) {
        validators += "\r\nETag: " + tag;
    }
    std::string head = test::GoldenHead(
        status, {.afterServer = validators, .contentLength = length, .contentType = "text/plain"});
    if (rangesOn) {
        // 19 is the length of "Accept-Ranges: none", so exactly that text is swapped for the on
        // value.
        head.replace(head.find("Accept-Ranges: none"), 19, "Accept-Ranges: bytes");
    }
    if (!contentRange.empty()) {
        // Inserted just before the Content-Type line, which is where the expected heads put it.
        head.insert(head.find("Content-Type: "), "Content-Range: " + contentRange + "\r\n");
    }
    return head;
}

// The bytes the body would send, read from its open file.
std::string BodyBytes(const Response& response) {
    const FileBody& body = response.body;
    // HEAD and 416 responses open no file, and this marker lets the cases compare them as text.
    if (!body.file.IsOpen()) {
        return "<no body>";
    }
    std::string bytes(body.size, '\0');
    // pread reads size bytes from start without moving the descriptor's offset; for bytes=2-5 that
    // is start 2 and size 4, giving "2345".
    ssize_t got =
        ::pread(body.file.Descriptor(), bytes.data(), bytes.size(), static_cast<off_t>(body.start));
    // A short read means the file ended before the range the response promised.
    EXPECT_EQ(got, static_cast<ssize_t>(body.size));
    return bytes;
}

class ByteRangeResponseTest : public ::testing::Test {
protected:
    ByteRangeResponseTest() {
        for (const char* name : {"digits.txt", "empty.txt"}) {
            // digits.txt holds the ten bytes 0 to 9 and empty.txt holds nothing.
            const std::string path = sandbox_.WriteFile(
                std::string("www/") + name, name == std::string("digits.txt") ? "0123456789" : "");
            // Access and modification times are both set, so Last-Modified is the same on every
            // run.
            timespec times[2] = {{kSunday1994, 0}, {kSunday1994, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            // Taken after the times are set, from the same file the requests will open.
            tags_[name] = StrongEntityTag(platform::OpenRegularFile(path).status);
        }
        // FileHead's default tag argument reads this global, and default arguments are evaluated
        // at each call, so heads built inside a test see the fixture's tag.
        digitsTag = tags_["digits.txt"];
        // Served as a listing target in OnlyFilesHonourRanges.
        sandbox_.MakeFolder("www/folder");
        options_.servedFolder = sandbox_.path() + "/www";
    }

    Response Prepare(const std::string& target, const std::string& headers,
                     const std::string& method = "GET") const {
        // Each header passed in must end with CRLF; the final CRLF ends the head.
        const std::string text = method + " " + target + " HTTP/1.1\r\n" + headers + "\r\n";
        return Decide(ParseRequest(text, 0x7F000001), options_, authenticator_).response;
    }

    test::TempFolder sandbox_;
    std::map<std::string, std::string> tags_;
    ServingOptions options_;
    DigestAuthenticator authenticator_;
};

TEST_F(ByteRangeResponseTest, RangesOnAnswerOneRangeExactly) {
    options_.byteRanges = true;
    struct Case {
        std::string headers;
        std::string head;
        const char* body;
        const char* responseCode;
    };
    const std::string partial = "206 Partial Content";
    const Case cases[] = {
        {"", FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"Range: bytes=2-5\r\n", FileHead(partial, "4", true, "bytes 2-5/10"), "2345",
         "206 Partial Content"},
        {"Range: bytes=7-\r\n", FileHead(partial, "3", true, "bytes 7-9/10"), "789",
         "206 Partial Content"},
        {"Range: bytes=-3\r\n", FileHead(partial, "3", true, "bytes 7-9/10"), "789",
         "206 Partial Content"},
        {"Range: bytes=5-100\r\n", FileHead(partial, "5", true, "bytes 5-9/10"), "56789",
         "206 Partial Content"},
        {"range:   BYTES = 1-1 \r\n", FileHead(partial, "1", true, "bytes 1-1/10"), "1",
         "206 Partial Content"},
        {"Range: bytes=10-\r\n", FileHead("416 Range Not Satisfiable", "0", true, "bytes */10"),
         "<no body>", "416 Range Not Satisfiable"},
        {"Range: bytes=0-1,4-5\r\n", FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"Range: bytes=x-\r\n", FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"Range: items=0-1\r\n", FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"X-Range: bytes=0-1\r\n", FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"If-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\nRange: bytes=0-1\r\n",
         FileHead(partial, "2", true, "bytes 0-1/10"), "01", "206 Partial Content"},
        {"If-Range: Mon, 07 Nov 1994 08:49:37 GMT\r\nRange: bytes=0-1\r\n",
         FileHead("200 OK", "10", true), "0123456789", "200 OK"},
        {"If-Range: \"an-entity-tag\"\r\nRange: bytes=0-1\r\n", FileHead("200 OK", "10", true),
         "0123456789", "200 OK"},
        {"If-Range: " + digitsTag + "\r\nRange: bytes=0-1\r\n",
         FileHead(partial, "2", true, "bytes 0-1/10"), "01", "206 Partial Content"},
        {"If-Range: W/" + digitsTag + "\r\nRange: bytes=0-1\r\n", FileHead("200 OK", "10", true),
         "0123456789", "200 OK"},
        {"Range: bytes=30000000000000000000-20000000000000000000\r\n",
         FileHead("200 OK", "10", true), "0123456789", "200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        Response response = Prepare("/digits.txt", c.headers);
        EXPECT_EQ(test::WithDateNormalised(response.text), c.head);
        // The text holds only the head, so headLength covers all of it.
        EXPECT_EQ(response.headLength, static_cast<int64_t>(response.text.size()));
        EXPECT_EQ(BodyBytes(response), c.body);
        EXPECT_EQ(response.responseCode, c.responseCode);
        // HEAD is GET without the body.
        Response head = Prepare("/digits.txt", c.headers, "HEAD");
        EXPECT_EQ(test::WithDateNormalised(head.text), c.head);
        EXPECT_FALSE(head.body.file.IsOpen());
    }
    Response empty = Prepare("/empty.txt", "Range: bytes=0-\r\n");
    const std::string emptyTag = tags_["empty.txt"];
    EXPECT_EQ(test::WithDateNormalised(empty.text),
              FileHead("416 Range Not Satisfiable", "0", true, "bytes */0", emptyTag));
    // Without a range the empty file is a plain 200 of length 0, still with the ETag and
    // Accept-Ranges: bytes that the option adds.
    EXPECT_EQ(test::WithDateNormalised(Prepare("/empty.txt", "").text),
              FileHead("200 OK", "0", true, "", emptyTag));
}

// With the option off every byte is as without it, whatever the request asks.
TEST_F(ByteRangeResponseTest, RangesOffKeepEveryByte) {
    // The second and third requests would get 206 and 416 with the option on; with it off both get
    // the whole file.
    for (const char* headers :
         {"", "Range: bytes=2-5\r\n", "Range: bytes=10-\r\n",
          "If-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\nRange: bytes=0-1\r\n"}) {
        SCOPED_TRACE(headers);
        Response response = Prepare("/digits.txt", headers);
        // The expected head has no ETag and keeps Accept-Ranges: none.
        EXPECT_EQ(test::WithDateNormalised(response.text), FileHead("200 OK", "10", false));
        EXPECT_EQ(BodyBytes(response), "0123456789");
        EXPECT_EQ(response.responseCode, "200 OK");
    }
    Response empty = Prepare("/empty.txt", "Range: bytes=0-\r\n");
    // Even the empty file's unsatisfiable range is answered 200 with length 0.
    EXPECT_EQ(test::WithDateNormalised(empty.text), FileHead("200 OK", "0", false));
}

// A listing says how long it took, which differs between two runs on a slow machine.
std::string WithListTimeNormalised(const std::string& text) {
    // Matches up to the next tag's '<', and is static so it is compiled once.
    static const std::regex kTime("List created in [^<]* milliseconds");
    return std::regex_replace(text, kTime, "List created in <time> milliseconds");
}

// Listings, generated pages and the password's challenge do not change with the option; the
// range is looked at only after authentication.
TEST_F(ByteRangeResponseTest, OnlyFilesHonourRanges) {
    // No password is set yet; the second half of the test sets one.
    options_.passwordDigest = "";
    // A listing, a folder without its slash, a missing file and a target that climbs out of the
    // served folder; Host is sent so the redirect can be built.
    const char* targets[] = {"/folder/", "/folder", "/missing.txt", "/../x"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        options_.byteRanges = false;
        // Date and listing time are normalised, so any other difference between the two texts
        // fails the comparison.
        const std::string off = WithListTimeNormalised(
            test::WithDateNormalised(Prepare(target, "Host: h\r\nRange: bytes=0-1\r\n").text));
        options_.byteRanges = true;
        const std::string on = WithListTimeNormalised(
            test::WithDateNormalised(Prepare(target, "Host: h\r\nRange: bytes=0-1\r\n").text));
        EXPECT_EQ(on, off);
        // None of these answers advertises byte ranges, even with the option on.
        EXPECT_EQ(on.find("Accept-Ranges: bytes"), std::string::npos);
    }
    options_.serverName = "realm";
    // Once a password is required, a request without credentials gets 401 whether ranges are on or
    // off, and no file is opened for it.
    options_.passwordDigest = MakePasswordDigest("realm", "secret");
    for (bool ranges : {false, true}) {
        options_.byteRanges = ranges;
        Response refused = Prepare("/digits.txt", "Range: bytes=0-1\r\n");
        EXPECT_TRUE(refused.text.starts_with("HTTP/1.1 401 ")) << refused.text;
        EXPECT_FALSE(refused.body.file.IsOpen());
    }
}

}  // namespace
}  // namespace lf
