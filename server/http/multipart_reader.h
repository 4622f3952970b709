#pragma once
// Reads a multipart/form-data body as it arrives, in pieces of any size, handing each part's
// bytes on as soon as they cannot be the start of a boundary. It keeps at most one part's head
// and a boundary's length of bytes, whatever the body's size.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lf {

// What a body's parts become. Any false stops the reading (Outcome::Stopped).
class MultipartParts {
public:
    virtual ~MultipartParts() = default;
    // A part begins: its form field's name and, for a file, the file name the client gave
    // (possibly empty when no file was chosen).
    virtual bool PartBegins(std::string_view fieldName,
                            std::optional<std::string_view> fileName) = 0;
    virtual bool PartData(std::string_view bytes) = 0;
    // The part is whole: the delimiter after it and that delimiter's line end (or the closing
    // "--") have arrived.
    virtual bool PartEnds() = 0;
};

// The boundary a Content-Type value names ("multipart/form-data; boundary=..."), quoted or not;
// nothing for another type or a boundary that is empty or longer than 70 characters.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

class MultipartReader {
public:
    enum class Outcome {
        NeedMore,   // every byte so far is taken; the body goes on
        Done,       // the closing boundary was read (bytes after it are ignored)
        Malformed,  // not a multipart body, or a part's head over 8 KiB
        Stopped,    // a MultipartParts call said false
    };

    explicit MultipartReader(std::string boundary);

    // Takes the next bytes of the body. After Done, Malformed or Stopped it takes nothing more.
    Outcome Feed(std::string_view bytes, MultipartParts& parts);

private:
    enum class Phase { Preamble, AfterDelimiter, PartHead, PartBody };
    // One step on from the pending bytes; false when they are not enough for one.
    bool Step(MultipartParts& parts);
    bool SkipPreamble();
    bool ReadDelimiterEnd(MultipartParts& parts);
    bool EndPart(MultipartParts& parts);
    bool ReadPartHead(MultipartParts& parts);
    bool ReadPartBody(MultipartParts& parts);

    std::string delimiter_;  // "\r\n--" + boundary
    std::string pending_;    // bytes not yet handed on: a head, or a possible delimiter's start
    Phase phase_ = Phase::Preamble;
    bool partOpen_ = false;  // its data is over, its delimiter's line not yet
    Outcome outcome_ = Outcome::NeedMore;
};

}  // namespace lf
