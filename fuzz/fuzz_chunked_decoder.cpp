// Feeds arbitrary bytes to the chunked body decoder, whole and split at a position the input
// chooses. Checks that the decoder never gives more bytes than it took, that where the input is
// split changes nothing, and that a first size followed by blanks is taken only when an
// extension or the line's end comes next ("5 6" is no size).

#include <cctype>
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

// The first size line's digits, then blanks, then something else than ";", a blank or CR.
bool BlanksLeadNowhere(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    const size_t digits = at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    return digits > 0 && digits <= 16 && at > digits && at < text.size() && text[at] != ';' &&
           text[at] != '\r';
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
    Require(!BlanksLeadNowhere(text) || wholeOutcome == lf::ChunkedDecoder::Outcome::Malformed);

    lf::ChunkedDecoder pieces;
    std::string piecesBody;
    pieces.Feed(text.substr(0, at), piecesBody);
    const lf::ChunkedDecoder::Outcome piecesOutcome = pieces.Feed(text.substr(at), piecesBody);
    Require(piecesOutcome == wholeOutcome);
    Require(piecesBody == wholeBody);
    return 0;
}
