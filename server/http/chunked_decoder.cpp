/*
 * Decodes chunked framing one byte at a time; the phase survives between calls to Feed, so a size
 * line, its CRLF or a chunk may be split anywhere across pieces. Data bytes are copied to the
 * caller's body in runs, while size lines, extensions and the trailer are checked and dropped.
 * Fail and the end of the trailer both move to Over. After that the loop takes no byte, and Feed
 * keeps returning the same outcome.
 */
#include "server/http/chunked_decoder.h"

#include <algorithm>

#include "platform/ascii.h"

namespace lf {
namespace {

// More than 16 hex digits overflow 64 bits; a size line's extension or the trailer over 8 KiB
// is no honest client's.
constexpr unsigned kMaxSizeDigits = 16;
constexpr size_t kMaxLineBytes = 8192;

}  // namespace

ChunkedDecoder::Outcome ChunkedDecoder::Fail() {
    phase_ = Phase::Over;
    outcome_ = Outcome::Malformed;
    return outcome_;
}

ChunkedDecoder::Outcome ChunkedDecoder::Feed(std::string_view bytes, std::string& body) {
    size_t at = 0;
    while (at < bytes.size() && phase_ != Phase::Over) {
        const char c = bytes[at];
        switch (phase_) {
            case Phase::Size: {
                const int digit = HexDigitValue(c);
                if (digit >= 0) {
                    // Sixteen hex digits fill 64 bits exactly, so left_ * 16 cannot overflow;
                    // leading zeros count toward the limit too.
                    if (++digits_ > kMaxSizeDigits) {
                        return Fail();
                    }
                    left_ = left_ * 16 + static_cast<uint64_t>(digit);
                } else if (digits_ == 0) {
                    // A size line must begin with a digit, so a blank, ";" or CR before any digit
                    // is malformed.
                    return Fail();
                } else if (c == '\r') {
                    phase_ = Phase::SizeEnd;
                } else if (c == ';') {
                    lineBytes_ = 0;
                    phase_ = Phase::Extension;
                } else if (IsBlankChar(c)) {
                    lineBytes_ = 0;
                    phase_ = Phase::SizeBlanks;
                } else {
                    return Fail();
                }
                ++at;
                break;
            }
            case Phase::SizeBlanks:
                // Blanks may only lead to an extension or the line end: "5 6" is no size.
                if (c == ';') {
                    phase_ = Phase::Extension;
                } else if (c == '\r') {
                    phase_ = Phase::SizeEnd;
                } else if (!IsBlankChar(c) || ++lineBytes_ > kMaxLineBytes) {
                    return Fail();
                }
                ++at;
                break;
            case Phase::Extension:
                if (c == '\r') {
                    phase_ = Phase::SizeEnd;
                } else if (c == '\n' || ++lineBytes_ > kMaxLineBytes) {
                    return Fail();
                }
                ++at;
                break;
            case Phase::SizeEnd:
                if (c != '\n') {
                    return Fail();
                }
                ++at;
                digits_ = 0;
                // digits_ is cleared for the next size line; a size of zero marks the last chunk,
                // while "1a\r\n" would instead expect 26 data bytes.
                if (left_ == 0) {
                    lineBytes_ = 0;
                    lineEmpty_ = true;
                    phase_ = Phase::Trailer;
                } else {
                    phase_ = Phase::Data;
                }
                break;
            case Phase::Data: {
                // The take is bounded by the bytes left in this piece, so the cast to size_t
                // cannot cut it; a chunk spanning several Feed calls is copied piece by piece.
                const size_t take =
                    static_cast<size_t>(std::min<uint64_t>(left_, bytes.size() - at));
                body.append(bytes.substr(at, take));
                at += take;
                left_ -= take;
                if (left_ == 0) {
                    phase_ = Phase::DataCr;
                }
                break;
            }
            // Every chunk's data must be followed by exactly CRLF before the next size line.
            case Phase::DataCr:
                if (c != '\r') {
                    return Fail();
                }
                ++at;
                phase_ = Phase::DataLf;
                break;
            case Phase::DataLf:
                if (c != '\n') {
                    return Fail();
                }
                ++at;
                phase_ = Phase::Size;
                break;
            case Phase::Trailer:
                // Trailer lines are read over and dropped, up to the empty one.
                if (c == '\r') {
                    phase_ = Phase::TrailerEnd;
                } else if (c == '\n' || ++lineBytes_ > kMaxLineBytes) {
                    return Fail();
                } else {
                    lineEmpty_ = false;
                }
                ++at;
                break;
            case Phase::TrailerEnd:
                if (c != '\n') {
                    return Fail();
                }
                ++at;
                // A CRLF after an empty line ends the body; after a trailer line with content, the
                // next line is read afresh.
                if (lineEmpty_) {
                    phase_ = Phase::Over;
                    outcome_ = Outcome::Done;
                } else {
                    lineEmpty_ = true;
                    phase_ = Phase::Trailer;
                }
                break;
            case Phase::Over:
                break;
        }
    }
    return outcome_;
}

}  // namespace lf
