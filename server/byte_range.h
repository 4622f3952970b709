#pragma once
// What a request's Range header asks of one file: the whole file, one part of it, or nothing
// it holds. Only a single "bytes" range is honoured; anything else gets the whole file.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lf {

struct RangeChoice {
    enum class Kind {
        Whole,          // no usable Range header: a 200 with every byte
        Part,           // a 206 with `length` bytes from `first`
        Unsatisfiable,  // a 416: the range starts at or after the end
    };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t length = 0;
};

// Reads a Range value ("bytes=a-b", "bytes=a-", "bytes=-n"; the unit in any case, blanks
// around "=" and the range) against a file of `size` bytes. Several ranges, another unit, and
// anything malformed give Whole; a range that ends past the file is cut at its end. Any thread.
RangeChoice ChooseRange(std::string_view rangeValue, uint64_t size);

// The value of the header line named `lowerName` ("range"), in any case, at the start of a
// line after the request line; nothing when no such line exists. Unlike the other headers'
// look-up, "If-Range:" never counts for "Range:". Any thread.
std::optional<std::string_view> HeaderLineValue(std::string_view requestText,
                                                std::string_view lowerName);

}  // namespace lf
