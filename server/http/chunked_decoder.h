#pragma once
// Reads a body sent with "Transfer-Encoding: chunked" as it arrives, in pieces of any size. It
// keeps a few counters and no bytes of its own: whatever the sender does, its memory is fixed.

#include <cstdint>
#include <string>
#include <string_view>

namespace lf {

class ChunkedDecoder {
public:
    enum class Outcome {
        NeedMore,   // every byte so far is taken; the body goes on
        Done,       // the last chunk and the trailer were read (bytes after them are ignored)
        Malformed,  // not chunked framing: a bad size, a missing line end, an overlong line
    };

    // Takes the next bytes as received and appends the body's bytes among them to `body`
    // (never more than it was given). After Done or Malformed it takes nothing more.
    Outcome Feed(std::string_view bytes, std::string& body);

private:
    enum class Phase {
        Size,
        SizeBlanks,
        Extension,
        SizeEnd,
        Data,
        DataCr,
        DataLf,
        Trailer,
        TrailerEnd,
        Over
    };
    Outcome Fail();

    Phase phase_ = Phase::Size;
    Outcome outcome_ = Outcome::NeedMore;
    uint64_t left_ = 0;      // size being read, then the chunk's bytes still to come
    unsigned digits_ = 0;    // of the size
    size_t lineBytes_ = 0;   // of an extension or the trailer, bounded
    bool lineEmpty_ = true;  // the trailer line read so far is empty
};

}  // namespace lf
