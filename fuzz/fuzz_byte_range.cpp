// Feeds arbitrary bytes as a request whose Range header is read against file sizes of every
// kind. Checks that a part always lies inside the file and is never empty, and that an
// unsatisfiable answer comes only where no byte could be given.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "server/byte_range.h"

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
    std::string_view value = lf::HeaderLineValue(text, "range").value_or(text);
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
    return 0;
}
