// Feeds arbitrary bytes as a request whose Range header is read against file sizes of every
// kind. Checks that a part always lies inside the file and is never empty, and that an
// unsatisfiable answer comes only where no byte could be given. Its If-Range value names a
// version only when it is that version's entity tag, or its date while the file is old enough.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "server/http/byte_range.h"
#include "server/http/request.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first eight bytes choose the file size, the rest is the request text.
    uint64_t fileSize = 0;
    if (size >= sizeof fileSize) {
        std::memcpy(&fileSize, data, sizeof fileSize);
        data += sizeof fileSize;
        size -= sizeof fileSize;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const lf::Request request = lf::ParseRequest(text, 0);
    std::string_view value = request.range ? std::string_view(*request.range) : text;
    Require(value.find_first_of("\r\n") == std::string_view::npos || value == text);
    for (uint64_t file : {fileSize, fileSize % 4096, uint64_t{0}}) {
        lf::RangeChoice choice = lf::ChooseRange(value, file);
        switch (choice.kind) {
            case lf::RangeChoice::Kind::Part:
                Require(choice.length > 0);
                Require(choice.first < file);
                Require(choice.length <= file - choice.first);
                break;
            case lf::RangeChoice::Kind::Unsatisfiable:
            case lf::RangeChoice::Kind::Whole:
                Require(choice.first == 0 && choice.length == 0);
                break;
        }
    }
    const std::string_view ifRange = request.ifRange ? std::string_view(*request.ifRange) : text;
    constexpr std::string_view kTag = "\"1-2-3-4.5\"";
    constexpr std::string_view kDate = "Sun, 06 Nov 1994 08:49:37 GMT";
    for (int64_t age : {int64_t{0}, int64_t{999'999'999}, int64_t{1'000'000'000}}) {
        const bool named = lf::IfRangeNamesVersion(ifRange, {kTag, kDate, age});
        Require(!named || ifRange == kTag || (ifRange == kDate && age >= 1'000'000'000));
    }
    return 0;
}
