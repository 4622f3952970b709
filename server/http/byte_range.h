#pragma once
// What a request's Range header asks of one file: the whole file, one part of it, or nothing
// it holds. Only a single "bytes" range is honoured; anything else gets the whole file.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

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

// A strong entity tag for one version of a file: its identity, size and modification time to
// the nanosecond, in hexadecimal ("\"803-1a2b-400-5f5e1000.3b9ac9ff\""). Any thread.
std::string StrongEntityTag(const platform::FileStatus& status);

// What the current version of a file is known by, for If-Range.
struct FileValidators {
    std::string_view entityTag;     // StrongEntityTag of the file
    std::string_view lastModified;  // its Last-Modified date
    // How long ago the file was last written, in nanoseconds (negative: in the future).
    int64_t ageNanoseconds = 0;
};

// Whether an If-Range value names the current version, so that its Range may be honoured
// (RFC 9110 13.1.5). An entity tag must match strongly (never a weak one). A date must equal
// Last-Modified and be a strong validator (8.8.2.2): it counts only when the file was last
// written at least a second ago, so that no other version can share its second; a client may
// send a date only for a copy it got at least a second after that date, which is then the last
// version of that second too. Any thread.
bool IfRangeNamesVersion(std::string_view ifRangeValue, const FileValidators& current);

}  // namespace lf
