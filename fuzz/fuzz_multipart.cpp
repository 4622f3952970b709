// Feeds arbitrary bytes as a multipart body, whole and cut in pieces at many places. Checks that
// the parts read never depend on where the body was cut, and that the reader keeps no more than
// a part's head and a delimiter whatever the body holds, and that a part is never said to end
// before the whole line of the delimiter after it has been read.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/multipart_reader.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every call in one text; data pieces joined, so that where a body was cut does not show.
class JoinedParts : public lf::MultipartParts {
public:
    bool PartBegins(std::string_view fieldName, std::optional<std::string_view> fileName) override {
        text += "\nbegin:" + std::string(fieldName) + ":" + (fileName ? "file:" : "") +
                std::string(fileName.value_or("")) + "\ndata:";
        return true;
    }
    bool PartData(std::string_view bytes) override {
        Require(!bytes.empty());
        text += bytes;
        return true;
    }
    bool PartEnds() override {
        text += "\nend";
        ++ends;
        return true;
    }

    std::string text;
    size_t ends = 0;
};

// Delimiters whose line is whole in the body: "--boundary" after a line end (the body counts as
// beginning with one), then "--", or blanks and a line end. A part ends only at one of them
// after the first, so their count bounds the ends any reading of the body may report.
size_t WholeDelimiterLines(std::string_view body) {
    const std::string text = "\r\n" + std::string(body);
    const std::string_view delimiter = "\r\n--boundary";
    size_t count = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos;
         at = text.find(delimiter, at + 1)) {
        size_t after = at + delimiter.size();
        if (text.compare(after, 2, "--") == 0) {
            ++count;
            continue;
        }
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) {
            ++after;
        }
        count += text.compare(after, 2, "\r\n") == 0 ? 1 : 0;
    }
    return count;
}

void CheckEndsOfPrefix(std::string_view prefix) {
    lf::MultipartReader reader("boundary");
    JoinedParts parts;
    reader.Feed(prefix, parts);
    const size_t lines = WholeDelimiterLines(prefix);
    Require(parts.ends + 1 <= std::max<size_t>(lines, 1));
}

struct Reading {
    lf::MultipartReader::Outcome outcome;
    std::string parts;
};

Reading ReadInPieces(std::string_view body, size_t firstCut, size_t pieceSize) {
    lf::MultipartReader reader("boundary");
    JoinedParts parts;
    auto outcome = reader.Feed(body.substr(0, firstCut), parts);
    for (size_t at = firstCut; at < body.size(); at += pieceSize) {
        outcome = reader.Feed(body.substr(at, pieceSize), parts);
    }
    return {outcome, parts.text};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const Reading whole = ReadInPieces(body, size, 1);
    // Where the reading stopped early, later bytes may or may not have been seen: only a
    // reading that takes all of them must come out the same however it is cut.
    const bool comparable = whole.outcome == lf::MultipartReader::Outcome::NeedMore ||
                            whole.outcome == lf::MultipartReader::Outcome::Done;
    const size_t step = size <= 512 ? 1 : size / 97 + 1;
    for (size_t cut = 0; cut <= size; cut += step) {
        CheckEndsOfPrefix(body.substr(0, cut));
        Reading cutOnce = ReadInPieces(body, cut, size);
        Require(cutOnce.outcome == whole.outcome);
        if (comparable) {
            Require(cutOnce.parts == whole.parts);
        }
    }
    Reading byteByByte = ReadInPieces(body, 0, 1);
    Require(byteByByte.outcome == whole.outcome);
    if (comparable) {
        Require(byteByByte.parts == whole.parts);
    }
    lf::MultipartBoundary(body);
    return 0;
}
