// Feeds arbitrary bytes to the chunked body decoder, whole and split at a position the input
// chooses. Checks that the decoder never gives more bytes than it took and that where the
// input is split changes nothing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/http/chunked_decoder.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t split = data[0] % size;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t at = std::min(split, text.size());

    lf::ChunkedDecoder whole;
    std::string wholeBody;
    const lf::ChunkedDecoder::Outcome wholeOutcome = whole.Feed(text, wholeBody);
    Require(wholeBody.size() <= text.size());

    lf::ChunkedDecoder pieces;
    std::string piecesBody;
    pieces.Feed(text.substr(0, at), piecesBody);
    const lf::ChunkedDecoder::Outcome piecesOutcome = pieces.Feed(text.substr(at), piecesBody);
    Require(piecesOutcome == wholeOutcome);
    Require(piecesBody == wholeBody);
    return 0;
}
