/*
 * Drives the multipart form reader with recording callbacks and checks the calls it makes for each
 * part's field name, file name and data, wherever the body is split between Feed calls.
 * RecordedParts turns PartBegins, PartData and PartEnds into lines of text. It can answer false on
 * a chosen call, which the reader then reports as Stopped and keeps reporting. MultipartBoundary
 * is checked on its own, as the step that takes the boundary from a Content-Type value before a
 * reader is made with it.
 */
#include "server/http/multipart_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lf {
namespace {

using Outcome = MultipartReader::Outcome;

// Every call as one line of text, the data of a part joined into one.
class RecordedParts : public MultipartParts {
public:
    // Calls of all three kinds are counted from 1; the default of -1 is never matched, because the
    // count only rises from 1.
    explicit RecordedParts(int stopAtCall = -1) : stopAtCall_(stopAtCall) {}

    bool PartBegins(std::string_view fieldName, std::optional<std::string_view> fileName) override {
        calls.push_back("begin " + std::string(fieldName) +
                        (fileName ? " file=" + std::string(*fileName) : std::string()));
        // A "data " line is opened at once, so every later PartData appends to it and a part
        // without data still shows "data ".
        calls.push_back("data ");
        return Next();
    }
    bool PartData(std::string_view bytes) override {
        // Data is joined into the last line, so however the reader splits one part's bytes, the
        // record is the same.
        calls.back().append(bytes);
        return Next();
    }
    bool PartEnds() override {
        calls.push_back("end");
        return Next();
    }

    std::vector<std::string> calls;

private:
    // Returns false on exactly the stopAtCall-th callback, of whichever kind, and true on every
    // other.
    bool Next() { return ++callCount_ != stopAtCall_; }

    int stopAtCall_;
    int callCount_ = 0;
};

// The first part's data holds look-alikes that must stay data: --XyZ without a line break before
// it, --XyQ, --Xy and "-- nor this". The second file name holds an escaped quote and a semicolon.
// The second part's data holds blank lines, a 0 byte and a lone CR before the CRLF that belongs to
// the closing delimiter.
constexpr char kTwoFilesText[] =
    "preamble to ignore\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"files\"; filename=\"a.txt\"\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "first--XyZ\r\n--XyQ\r\n--Xy\r\n-- nor this\r\n"
    "--XyZ\r\n"
    "content-disposition: form-data; name=\"files\"; filename=\"b;\\\"q\\\".bin\"\r\n"
    "\r\n"
    "\r\n\r\nsecond\0\r"
    "\r\n--XyZ--\r\n"
    "epilogue to ignore";
// Taking sizeof minus 1 keeps the embedded 0 byte, which a constructor from a plain C string would
// stop at.
const std::string kTwoFiles(kTwoFilesText, sizeof kTwoFilesText - 1);
constexpr char kSecondData[] = "data \r\n\r\nsecond\0\r";

// The file names come out unquoted and unescaped, and each part's data comes out without the CRLF
// that precedes the next delimiter.
const std::vector<std::string> kTwoFilesCalls = {
    "begin files file=a.txt",       "data first--XyZ\r\n--XyQ\r\n--Xy\r\n-- nor this", "end",
    "begin files file=b;\"q\".bin", std::string(kSecondData, sizeof kSecondData - 1),  "end",
};

TEST(MultipartReaderTest, ReadsPartsWhereverTheBodyIsCut) {
    const std::string& body = kTwoFiles;
    // Every cut from 0 to the full length, including an empty first or second piece, puts the
    // split inside delimiters, header lines and data alike.
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        SCOPED_TRACE(cut);
        MultipartReader reader("XyZ");
        RecordedParts parts;
        Outcome first = reader.Feed(std::string_view(body).substr(0, cut), parts);
        // Done is expected here even when the first piece already finished the body, so input
        // after the closing delimiter is taken as epilogue and does not change the outcome.
        EXPECT_EQ(reader.Feed(std::string_view(body).substr(cut), parts), Outcome::Done);
        // The first piece may already finish the body when the cut falls after the closing
        // delimiter line.
        EXPECT_TRUE(first == Outcome::NeedMore || first == Outcome::Done);
        EXPECT_EQ(parts.calls, kTwoFilesCalls);
    }
    MultipartReader reader("XyZ");
    RecordedParts parts;
    // Feeding byte by byte checks only the recorded calls, not the outcome of each Feed.
    for (char c : body) {
        reader.Feed(std::string_view(&c, 1), parts);
    }
    EXPECT_EQ(parts.calls, kTwoFilesCalls);
}

TEST(MultipartReaderTest, ReadsFormsAsBrowsersAndToolsSendThem) {
    struct Case {
        const char* name;
        std::string body;
        Outcome outcome;
        std::vector<std::string> calls;
    };
    // A part with no head lines begins with an empty field name and no file name. Blanks and tabs
    // may follow a delimiter before its CRLF. Text with no delimiter yet keeps waiting, since it
    // may still be preamble.
    const Case cases[] = {
        {"no file chosen",
         "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n\r\n--b--\r\n",
         Outcome::Done,
         {"begin f file=", "data ", "end"}},
        {"a field and an empty file",
         "--b\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
         "--b\r\nContent-Disposition: form-data; filename=\"e\"; name=\"f\"\r\n\r\n\r\n--b--",
         Outcome::Done,
         {"begin note", "data hello", "end", "begin f file=e", "data ", "end"}},
        {"padding after a delimiter",
         "--b  \t\r\n\r\nx\r\n--b-- \r\n",
         Outcome::Done,
         {"begin ", "data x", "end"}},
        {"empty form", "--b--\r\n", Outcome::Done, {}},
        {"cut short", "--b\r\n\r\nsome", Outcome::NeedMore, {"begin ", "data "}},
        // A part ends only with the whole line of the delimiter after it.
        {"cut in the delimiter", "--b\r\n\r\nx\r\n--b", Outcome::NeedMore, {"begin ", "data x"}},
        {"cut in the closing delimiter",
         "--b\r\n\r\nx\r\n--b-",
         Outcome::NeedMore,
         {"begin ", "data x"}},
        {"cut in the padding", "--b\r\n\r\nx\r\n--b  ", Outcome::NeedMore, {"begin ", "data x"}},
        {"garbage after a part's delimiter",
         "--b\r\n\r\nx\r\n--bX\r\n",
         Outcome::Malformed,
         {"begin ", "data x"}},
        {"no delimiter at all", "just text", Outcome::NeedMore, {}},
        {"garbage after a delimiter", "--bX\r\n\r\n", Outcome::Malformed, {}},
        {"a part's head too long", "--b\r\n" + std::string(9000, 'h'), Outcome::Malformed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boundary is given without the two leading dashes that the body's delimiter lines
        // carry.
        MultipartReader reader("b");
        RecordedParts parts;
        EXPECT_EQ(reader.Feed(c.body, parts), c.outcome);
        EXPECT_EQ(parts.calls, c.calls);
    }
}

TEST(MultipartReaderTest, StopsWhenToldAndTakesNothingAfter) {
    // The test expects Stopped for each stopAt from 1 to 6, so the full body makes at least six
    // callbacks.
    for (int stopAt = 1; stopAt <= 6; ++stopAt) {
        SCOPED_TRACE(stopAt);
        MultipartReader reader("XyZ");
        RecordedParts parts(stopAt);
        EXPECT_EQ(reader.Feed(kTwoFiles, parts), Outcome::Stopped);
        size_t callsWhenStopped = parts.calls.size();
        // If read, this text would begin a new part; an unchanged count shows that a stopped
        // reader makes no further callback.
        EXPECT_EQ(reader.Feed("\r\n--XyZ\r\n\r\nmore", parts), Outcome::Stopped);
        EXPECT_EQ(parts.calls.size(), callsWhenStopped);
    }
}

TEST(MultipartReaderTest, FindsTheBoundaryInTheContentType) {
    struct Case {
        const char* contentType;
        std::optional<std::string> boundary;
    };
    // Parameter names match in any case, a quoted value may hold a semicolon, and only
    // multipart/form-data yields a boundary. An empty value, bare or quoted, yields none.
    const Case cases[] = {
        {"multipart/form-data; boundary=----WebKitFormBoundaryab12", "----WebKitFormBoundaryab12"},
        {"Multipart/Form-Data;boundary=\"quoted; with semicolon\"", "quoted; with semicolon"},
        {"multipart/form-data; charset=utf-8; BOUNDARY=x", "x"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=\"\"", std::nullopt},
        {"multipart/mixed; boundary=x", std::nullopt},
        {"application/x-www-form-urlencoded", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(MultipartBoundary(c.contentType), c.boundary);
    }
    // A 70-character boundary is accepted and a 71-character one is refused.
    EXPECT_TRUE(MultipartBoundary("multipart/form-data; boundary=" + std::string(70, 'b')));
    EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'b')));
}

}  // namespace
}  // namespace lf
